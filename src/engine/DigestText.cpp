#include "engine/DigestText.h"

#include "rtl/Base64.h"

namespace ostrel {

namespace {

bool IsHexDigit(uint8_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

}  // namespace

bool DigestEncodingOfName(StringView Name, TDigestEncoding& Encoding) {
  if (Name == u"hex") Encoding = TDigestEncoding::Hex;
  else if (Name == u"HEX") Encoding = TDigestEncoding::HexUpper;
  else if (Name == u"base64") Encoding = TDigestEncoding::Base64;
  else if (Name == u"base64url") Encoding = TDigestEncoding::Base64Url;
  else return false;
  return true;
}

const char16_t* DigestEncodingName(TDigestEncoding Encoding) {
  switch (Encoding) {
    case TDigestEncoding::Hex: return u"hex";
    case TDigestEncoding::HexUpper: return u"HEX";
    case TDigestEncoding::Base64: return u"base64";
    case TDigestEncoding::Base64Url: return u"base64url";
  }
  return u"hex";
}

size_t EncodedDigestSize(TDigestEncoding Encoding, size_t Size) {
  if (Encoding == TDigestEncoding::Hex || Encoding == TDigestEncoding::HexUpper) return 2 * Size;
  return 4 * ((Size + 2) / 3);
}

uint8_t* EncodeDigest(TDigestEncoding Encoding, const uint8_t* Digest, size_t Size, uint8_t* To) {
  if (Encoding == TDigestEncoding::Hex || Encoding == TDigestEncoding::HexUpper) {
    const char* digits = Encoding == TDigestEncoding::Hex ? "0123456789abcdef" : "0123456789ABCDEF";
    for (size_t i = 0; i < Size; ++i) {
      *To++ = static_cast<uint8_t>(digits[Digest[i] >> 4]);
      *To++ = static_cast<uint8_t>(digits[Digest[i] & 0x0F]);
    }
    return To;
  }
  char* end = Base64EncodeTo(Digest, Size, reinterpret_cast<char*>(To), true, Encoding == TDigestEncoding::Base64Url);
  return reinterpret_cast<uint8_t*>(end);
}

bool IsHexDigest(const uint8_t* Text, size_t TextSize, size_t Size) {
  if (TextSize != 2 * Size) return false;
  for (size_t i = 0; i < TextSize; ++i)
    if (!IsHexDigit(Text[i])) return false;
  return true;
}

}  // namespace ostrel
