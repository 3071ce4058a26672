#include "engine/DigestText.h"

#include <cstring>

#include "rtl/Base64.h"

namespace ostrel {

namespace {

bool IsHexDigit(uint8_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// The two digits of every byte, so that a digest is written a byte at a time, not a nibble.
struct THexPairs {
  char Pairs[256][2];
  constexpr explicit THexPairs(const char* Digits) : Pairs() {
    for (int b = 0; b < 256; ++b) {
      Pairs[b][0] = Digits[b >> 4];
      Pairs[b][1] = Digits[b & 0x0F];
    }
  }
};
constexpr THexPairs kLowerPairs("0123456789abcdef"), kUpperPairs("0123456789ABCDEF");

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
    const THexPairs& pairs = Encoding == TDigestEncoding::Hex ? kLowerPairs : kUpperPairs;
    for (size_t i = 0; i < Size; ++i, To += 2) std::memcpy(To, pairs.Pairs[Digest[i]], 2);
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
