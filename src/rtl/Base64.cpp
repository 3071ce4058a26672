#include "rtl/Base64.h"

#include <cstdint>

namespace ostrel {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

int32_t Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

char* Base64EncodeTo(const uint8_t* Bytes, size_t Size, char* To, bool Padded, bool UrlAlphabet) {
  const char* alphabet = UrlAlphabet ? kUrlAlphabet : kAlphabet;
  size_t i = 0;
  for (; i + 3 <= Size; i += 3) {
    const uint32_t v = (uint32_t{Bytes[i]} << 16) | (uint32_t{Bytes[i + 1]} << 8) | Bytes[i + 2];
    *To++ = alphabet[v >> 18];
    *To++ = alphabet[(v >> 12) & 63];
    *To++ = alphabet[(v >> 6) & 63];
    *To++ = alphabet[v & 63];
  }
  if (const size_t rest = Size - i) {
    uint32_t v = uint32_t{Bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{Bytes[i + 1]} << 8;
    *To++ = alphabet[v >> 18];
    *To++ = alphabet[(v >> 12) & 63];
    if (rest == 2) *To++ = alphabet[(v >> 6) & 63];
    if (Padded)
      for (size_t k = rest; k < 3; ++k) *To++ = '=';
  }
  return To;
}

std::string Base64Encode(std::string_view Bytes, bool Padded) {
  std::string out((Bytes.size() + 2) / 3 * 4, '\0');
  char* end = Base64EncodeTo(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), out.data(), Padded);
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

bool Base64Decode(std::string_view Text, bool Padded, std::string& Bytes) {
  Bytes.clear();
  if (Padded) {
    if (Text.size() % 4 != 0) return false;
    size_t pad = 0;
    while (pad < 2 && pad < Text.size() && Text[Text.size() - 1 - pad] == '=') ++pad;
    Text.remove_suffix(pad);
    // The padding stands for exactly the bytes the last group lacks.
    if (Text.size() % 4 != (pad == 0 ? 0u : 4 - pad)) return false;
  }
  if (Text.size() % 4 == 1) return false;  // six bits make no byte
  uint32_t v = 0;
  int32_t bits = 0;
  for (const char c : Text) {
    const int32_t d = Base64Value(c);
    if (d < 0) return false;
    v = (v << 6) | static_cast<uint32_t>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      Bytes += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  // The bits after the last byte must be zero, so that one text stands for one string of bytes.
  return (v & ((1u << bits) - 1)) == 0;
}

}  // namespace ostrel
