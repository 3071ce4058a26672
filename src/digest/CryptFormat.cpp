#include "digest/CryptFormat.h"

#include <crypt.h>

#include <cerrno>
#include <cstring>

#include "rtl/SecureZero.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

// Random bytes handed to crypt_gensalt_rn: as many as its widest salt takes (128 bits).
constexpr size_t kRandomBytes = 16;

}  // namespace

TCryptFormat::TCryptFormat(const TPasswordFormatInfo& Info, const TPasswordParams& Params, const char* Prefix,
                           size_t SaltAt, const char* Shape)
    : TPasswordFormat(Info, Params),
      FPrefix(Prefix),
      FSaltAt(SaltAt),
      FShape(Shape, std::regex::ECMAScript | std::regex::optimize),
      FData(std::make_unique<crypt_data>()) {}

TCryptFormat::~TCryptFormat() {
  SecureZero(FData.get(), sizeof(crypt_data));
  WipeString(FPassword);
}

std::string TCryptFormat::Setting(std::string_view Salt) const {
  uint8_t random[kRandomBytes];
  RandomSaltBytes(random, sizeof random);
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  const unsigned long count = FInfo.Cost.Exists() ? static_cast<unsigned long>(FParams.Cost) : 0;
  if (crypt_gensalt_rn(FPrefix, count, reinterpret_cast<const char*>(random), sizeof random, setting, sizeof setting) ==
      nullptr)
    throw EPasswordFormatError(u"libxcrypt cannot make a " + String(FInfo.Name) + u" setting: " +
                               SysErrorMessage(errno));
  std::string result(setting);
  if (!Salt.empty()) {
    const size_t at = FSaltAt != std::string::npos ? FSaltAt : result.rfind('$') + 1;
    result.replace(at, std::string::npos, Salt);
  }
  return result;
}

std::string TCryptFormat::Crypt(std::string_view Password, const std::string& Setting) {
  if (Password.find('\0') != std::string_view::npos)
    throw EPasswordFormatError(String(FInfo.Name) + u" cannot hash a password that holds a NUL byte");
  FPassword.assign(Password);
  // FData was zeroed when made, which is all the library asks before the first call; it
  // wipes its own work space after each, so zeroing 32 KiB here again (a seventh of a
  // descrypt line) would buy nothing.
  const char* hash = crypt_rn(FPassword.c_str(), Setting.c_str(), FData.get(), sizeof(crypt_data));
  WipeString(FPassword);
  // The library answers a setting it refuses with nil or with a string starting with '*'.
  if (hash == nullptr || hash[0] == '*')
    throw EPasswordFormatError(String(FInfo.Name) + u" refuses the setting '" + Utf8Decode(Setting) + u"'");
  return hash;
}

std::string TCryptFormat::Hash(std::string_view Password, std::string_view Salt) {
  return Crypt(Password, Setting(Salt));
}

bool TCryptFormat::Verify(std::string_view Encoded, std::string_view Password) {
  if (!Recognises(Encoded)) return false;
  try {
    return SameHashString(Crypt(Password, std::string(Encoded)), Encoded);
  } catch (const EPasswordFormatError&) {
    return false;  // a string of the right shape whose parameters the library does not take
  }
}

bool TCryptFormat::Recognises(std::string_view Text) const {
  return std::regex_match(Text.begin(), Text.end(), FShape);
}

}  // namespace ostrel
