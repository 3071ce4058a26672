#include "digest/MySQL41Format.h"

#include "digest/SHA1Digest.h"
#include "rtl/SecureZero.h"

namespace ostrel {

std::string TMySQL41Format::Hash(std::string_view Password, std::string_view Salt) {
  if (!Salt.empty()) throw EPasswordFormatError(u"mysql41 has no salt");
  TSHA1Digest sha1;
  uint8_t digest[20];
  sha1.Init();
  sha1.Update(Password.data(), static_cast<uint32_t>(Password.size()));
  sha1.Final(digest);
  sha1.Init();
  sha1.Update(digest, sizeof digest);
  sha1.Final(digest);
  constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "*";
  for (const uint8_t b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  SecureZero(digest, sizeof digest);
  return out;
}

bool TMySQL41Format::Verify(std::string_view Encoded, std::string_view Password) {
  if (!Recognises(Encoded)) return false;
  std::string upper(Encoded);
  for (char& c : upper)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return SameHashString(Hash(Password, {}), upper);
}

bool TMySQL41Format::Recognises(std::string_view Text) const {
  if (Text.size() != 41 || Text[0] != '*') return false;
  for (const char c : Text.substr(1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace ostrel
