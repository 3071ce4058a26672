#pragma once
// phpass's portable hashes ($P$, and the same as $H$ in phpBB): MD5 of salt and password,
// then 2^cost times MD5 of the last digest and the password, over our own MD5.
#include <string>

#include "digest/PasswordFormat.h"

namespace ostrel {

class TPhpassFormat : public TPasswordFormat {
 public:
  TPhpassFormat(const TPasswordFormatInfo& Info, const TPasswordParams& Params);

  std::string Hash(std::string_view Password, std::string_view Salt) override;
  bool Verify(std::string_view Encoded, std::string_view Password) override;
  bool Recognises(std::string_view Text) const override;

 private:
  // "$P$", the cost's letter, the 8 salt characters and the 22 of the digest.
  static std::string Encode(char Marker, int32_t Cost, std::string_view Salt, std::string_view Password);
};

}  // namespace ostrel
