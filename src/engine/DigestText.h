#pragma once
// A digest written as text: hexadecimal in either case, or Base64 in the standard or the
// URL-safe alphabet (RFC 4648, sections 4 and 5, both with '=' padding).
#include <cstddef>
#include <cstdint>

#include "rtl/Types.h"

namespace ostrel {

enum class TDigestEncoding : uint8_t { Hex, HexUpper, Base64, Base64Url };

// "hex", "HEX", "base64", "base64url" (case matters only between hex and HEX); false for any other.
bool DigestEncodingOfName(StringView Name, TDigestEncoding& Encoding);
const char16_t* DigestEncodingName(TDigestEncoding Encoding);

// Characters the text of one digest (at most 64 bytes) takes at most, in any encoding.
constexpr size_t EncodedDigestSizeLimit = 128;

// Characters the text of Size digest bytes takes.
size_t EncodedDigestSize(TDigestEncoding Encoding, size_t Size);

// Writes the text of Digest[0, Size) at To (EncodedDigestSize bytes) and returns its end.
uint8_t* EncodeDigest(TDigestEncoding Encoding, const uint8_t* Digest, size_t Size, uint8_t* To);

// Whether Text is hexadecimal (either case) of exactly Size bytes.
bool IsHexDigest(const uint8_t* Text, size_t TextSize, size_t Size);

}  // namespace ostrel
