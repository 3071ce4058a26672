#pragma once
// The crypt families, as the system's libxcrypt makes and checks them: md5crypt, sha256crypt,
// sha512crypt, bcrypt, scrypt, yescrypt, descrypt. The setting (method, cost, salt) comes
// from crypt_gensalt_rn; a salt the user fixed takes the place of the random one in it.
#include <memory>
#include <regex>
#include <string>

#include "digest/PasswordFormat.h"

struct crypt_data;

namespace ostrel {

class TCryptFormat : public TPasswordFormat {
 public:
  // Prefix: crypt_gensalt's name of the method ("$6$"; "" for descrypt). SaltAt: where the salt
  // starts in a setting; npos: after its last '$'. Shape: the whole string, as a regular
  // expression.
  TCryptFormat(const TPasswordFormatInfo& Info, const TPasswordParams& Params, const char* Prefix, size_t SaltAt,
               const char* Shape);
  ~TCryptFormat() override;

  std::string Hash(std::string_view Password, std::string_view Salt) override;
  bool Verify(std::string_view Encoded, std::string_view Password) override;
  bool Recognises(std::string_view Text) const override;

  // The setting crypt_rn is given: the method, the cost and Salt (a random one when empty).
  std::string Setting(std::string_view Salt) const;

 private:
  // crypt_rn of Password under Setting; raises EPasswordFormatError when the library refuses.
  std::string Crypt(std::string_view Password, const std::string& Setting);

  const char* FPrefix;
  size_t FSaltAt;
  std::regex FShape;
  std::unique_ptr<crypt_data> FData;  // 32 KiB of the library's work space
  std::string FPassword;              // NUL-terminated for the library; wiped after each use
};

}  // namespace ostrel
