#pragma once
// Argon2id, Argon2i and Argon2d (RFC 9106) through the system's libargon2, written in the
// encoded form "$argon2id$v=19$m=65536,t=3,p=4$SALT$HASH" (Base64 without padding).
#include <regex>
#include <string>

#include "digest/PasswordFormat.h"

namespace ostrel {

enum class TArgon2Type : uint8_t { D = 0, I = 1, ID = 2 };

// The raw tag of RFC 9106 (version 0x13) with its optional secret and associated data. One
// thread works through the lanes: a list runs its lines on every core instead.
std::string Argon2Tag(TArgon2Type Type, std::string_view Password, std::string_view Salt, std::string_view Secret,
                      std::string_view AssociatedData, uint32_t Passes, uint32_t MemoryKiB, uint32_t Lanes,
                      size_t TagSize);

class TArgon2Format : public TPasswordFormat {
 public:
  TArgon2Format(const TPasswordFormatInfo& Info, const TPasswordParams& Params, TArgon2Type Type);

  std::string Hash(std::string_view Password, std::string_view Salt) override;
  // Checked by libargon2's own argon2_verify, which reads the string itself.
  bool Verify(std::string_view Encoded, std::string_view Password) override;
  bool Recognises(std::string_view Text) const override;

 private:
  TArgon2Type FType;
  std::regex FShape;
};

}  // namespace ostrel
