#pragma once
// PBKDF2 (RFC 8018) over our own HMAC, and the strings the tools read it in: the cracking
// tools' "sha256:ITERATIONS:BASE64SALT:BASE64HASH" (also sha1 and sha512) and Django's
// "pbkdf2_sha256$ITERATIONS$SALT$BASE64HASH".
#include <memory>
#include <regex>
#include <string>

#include "digest/HashDigest.h"
#include "digest/PasswordFormat.h"

namespace ostrel {

// Writes Size bytes of PBKDF2-HMAC-Hash(Password, Salt, Iterations) to Out.
void PBKDF2(std::unique_ptr<THashDigest> Hash, std::string_view Password, std::string_view Salt, uint32_t Iterations,
            uint8_t* Out, size_t Size);

class TPBKDF2Format : public TPasswordFormat {
 public:
  enum class TForm : uint8_t {
    Tools,   // Name:ITERATIONS:Base64(salt):Base64(hash), padded
    Django,  // Name$ITERATIONS$salt$Base64(hash), padded; the salt is text
  };
  // Name: the string's first field ("sha256", "pbkdf2_sha256"); Digest: the hash's registry name.
  TPBKDF2Format(const TPasswordFormatInfo& Info, const TPasswordParams& Params, TForm Form, const char* Name,
                const char16_t* Digest);

  std::string Hash(std::string_view Password, std::string_view Salt) override;
  // Recomputes with the string's iterations, salt and hash length.
  bool Verify(std::string_view Encoded, std::string_view Password) override;
  bool Recognises(std::string_view Text) const override;

 private:
  std::string Encode(uint32_t Iterations, std::string_view SaltBytes, std::string_view Hash) const;
  std::string Derive(std::string_view Password, std::string_view SaltBytes, uint32_t Iterations, size_t Size) const;

  TForm FForm;
  std::string FName;
  const char16_t* FDigest;
  size_t FHashSize;  // bytes of a hash this form writes: the digest's size
  char FSeparator;
  std::regex FShape;
};

}  // namespace ostrel
