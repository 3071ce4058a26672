#pragma once
// MySQL 4.1 and later (mysql_native_password): "*" and the upper-case hexadecimal of
// SHA-1(SHA-1(password)), over our own SHA-1. It has neither salt nor cost.
#include <string>

#include "digest/PasswordFormat.h"

namespace ostrel {

class TMySQL41Format : public TPasswordFormat {
 public:
  using TPasswordFormat::TPasswordFormat;

  // Salt must be empty: the format has none.
  std::string Hash(std::string_view Password, std::string_view Salt) override;
  // Either case of the hexadecimal digits is accepted.
  bool Verify(std::string_view Encoded, std::string_view Password) override;
  bool Recognises(std::string_view Text) const override;
};

}  // namespace ostrel
