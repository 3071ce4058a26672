#include "rtl/Base64.h"

#include <cstdint>

namespace ostrel {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int32_t ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::string_view Bytes, bool Padded) {
  std::string out;
  out.reserve((Bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= Bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{static_cast<uint8_t>(Bytes[i])} << 16) |
                       (uint32_t{static_cast<uint8_t>(Bytes[i + 1])} << 8) | static_cast<uint8_t>(Bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  if (const size_t rest = Bytes.size() - i) {
    uint32_t v = uint32_t{static_cast<uint8_t>(Bytes[i])} << 16;
    if (rest == 2) v |= uint32_t{static_cast<uint8_t>(Bytes[i + 1])} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    if (rest == 2) out += kAlphabet[(v >> 6) & 63];
    if (Padded) out.append(3 - rest, '=');
  }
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
    const int32_t d = ValueOf(c);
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
