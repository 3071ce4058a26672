/*
 * Converts between UTF-8 and UTF-16, replacing malformed input or, in strict decoding, reporting
 * it. DecodeOne holds the rules for multi-byte sequences, and the three UTF-8 walkers all step
 * through it, so converted text, its computed length and the recorded replacement positions agree
 * as long as their loops stay alike. The raw converters write to memory the caller has sized; the
 * string functions at the end do that sizing. Runs of ASCII are handled in blocks for speed.
 */
#include "rtl/Unicode.h"

#include <cstring>

namespace ostrel {

namespace {

// Tests the top bit of eight bytes at once. memcpy permits an unaligned p, and the mask is the
// same in every byte, so byte order does not matter.
inline bool AllAscii8(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & 0x8080808080808080ULL) == 0;
}

// The same test for four UTF-16 units: any bit above the low seven means not ASCII.
inline bool AllAscii4(const Char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & 0xFF80FF80FF80FF80ULL) == 0;
}

inline bool IsCont(uint8_t b) { return (b & 0xC0) == 0x80; }

// Decodes one non-ASCII sequence at p[0..n). On success sets `cp` and returns its length.
// On failure returns the negated length of the maximal invalid subpart (at least 1).
inline int DecodeOne(const uint8_t* p, size_t n, uint32_t& cp) {
  const uint8_t b0 = p[0];
  int len;
  // Narrowing the second byte after some lead bytes shuts out overlong forms (E0, F0), encoded
  // surrogates (ED) and values above U+10FFFF (F4). Lead bytes C0, C1 and F5 upward, and stray
  // continuation bytes, fail at once.
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  if (n < 2 || p[1] < lo || p[1] > hi) return -1;
  cp = (cp << 6) | (p[1] & 0x3F);
  for (int i = 2; i < len; ++i) {
    // The i bytes before the bad one were a valid beginning and are dropped together. E2 82 41
    // returns -2, so the caller writes one replacement and goes on at 41.
    if (static_cast<size_t>(i) >= n || !IsCont(p[i])) return -i;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  return len;
}

}  // namespace

// dst needs room for at most n units, since no sequence yields more units than it has bytes. In
// strict mode the first error returns -1, with the units before it already written.
ptrdiff_t Utf8ToUtf16(const uint8_t* src, size_t n, Char* dst, bool strict) {
  Char* out = dst;
  size_t i = 0;
  while (i < n) {
    while (i + 8 <= n && AllAscii8(src + i)) {
      for (int k = 0; k < 8; ++k) out[k] = src[i + k];
      out += 8;
      i += 8;
    }
    if (i >= n) break;
    const uint8_t b = src[i];
    if (b < 0x80) {
      *out++ = b;
      ++i;
      continue;
    }
    uint32_t cp;
    const int len = DecodeOne(src + i, n - i, cp);
    if (len < 0) {
      if (strict) return -1;
      *out++ = kReplacementChar;
      i += static_cast<size_t>(-len);
    } else if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves F600, whose upper bits give D83D and lower
      // ten bits DE00.
      cp -= 0x10000;
      *out++ = static_cast<Char>(0xD800 + (cp >> 10));
      *out++ = static_cast<Char>(0xDC00 + (cp & 0x3FF));
      i += static_cast<size_t>(len);
    } else {
      *out++ = static_cast<Char>(cp);
      i += static_cast<size_t>(len);
    }
  }
  return out - dst;
}

// Appends to At the position, in UTF-16 units of the decoded text, of each replacement that
// Utf8ToUtf16 would write when not strict. Bytes 41 FF 42 add 1. A replacement character properly
// encoded in the source is not recorded.
void FindUtf8Replacements(const uint8_t* src, size_t n, std::vector<int32_t>& At) {
  int32_t unit = 0;
  size_t i = 0;
  while (i < n) {
    while (i + 8 <= n && AllAscii8(src + i)) {
      unit += 8;
      i += 8;
    }
    if (i >= n) break;
    if (src[i] < 0x80) {
      ++unit;
      ++i;
      continue;
    }
    uint32_t cp;
    const int len = DecodeOne(src + i, n - i, cp);
    if (len < 0) {
      At.push_back(unit++);
      i += static_cast<size_t>(-len);
    } else {
      unit += cp >= 0x10000 ? 2 : 1;
      i += static_cast<size_t>(len);
    }
  }
}

// Counts the units Utf8ToUtf16 would write, or gives -1 in strict mode on the first error.
ptrdiff_t Utf16LengthOfUtf8(const uint8_t* src, size_t n, bool strict) {
  ptrdiff_t count = 0;
  size_t i = 0;
  while (i < n) {
    while (i + 8 <= n && AllAscii8(src + i)) {
      count += 8;
      i += 8;
    }
    if (i >= n) break;
    if (src[i] < 0x80) {
      ++count;
      ++i;
      continue;
    }
    uint32_t cp;
    const int len = DecodeOne(src + i, n - i, cp);
    if (len < 0) {
      if (strict) return -1;
      ++count;
      i += static_cast<size_t>(-len);
    } else {
      count += cp >= 0x10000 ? 2 : 1;
      i += static_cast<size_t>(len);
    }
  }
  return count;
}

size_t Utf16ToUtf8(const Char* src, size_t n, uint8_t* dst) {
  uint8_t* out = dst;
  size_t i = 0;
  while (i < n) {
    while (i + 4 <= n && AllAscii4(src + i)) {
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(src[i + k]);
      out += 4;
      i += 4;
    }
    if (i >= n) break;
    const uint32_t c = src[i];
    if (c < 0x80) {
      *out++ = static_cast<uint8_t>(c);
      ++i;
    } else if (c < 0x800) {
      *out++ = static_cast<uint8_t>(0xC0 | (c >> 6));
      *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      // Reverses the split: D83D DE00 gives 10000 + F400 + 200, which is U+1F600.
      const uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      *out++ = static_cast<uint8_t>(0xF0 | (cp >> 18));
      *out++ = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      i += 2;
    } else {
      // A surrogate without its partner cannot be encoded in UTF-8, so it is replaced.
      const uint32_t cp = (c >= 0xD800 && c <= 0xDFFF) ? kReplacementChar : c;
      *out++ = static_cast<uint8_t>(0xE0 | (cp >> 12));
      *out++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      ++i;
    }
  }
  return static_cast<size_t>(out - dst);
}

// Its branches must match Utf16ToUtf8, as the result serves as the size of that output. An
// unpaired surrogate counts 3, the length of its replacement.
size_t Utf8LengthOfUtf16(const Char* src, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = src[i];
    if (c < 0x80) {
      count += 1;
    } else if (c < 0x800) {
      count += 2;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      count += 4;
      ++i;
    } else {
      count += 3;
    }
  }
  return count;
}

String Utf8Decode(std::string_view bytes) {
  String result;
  // One unit per byte is the worst case, so a single conversion is enough and the string is then
  // cut to the length written.
  result.resize(bytes.size());
  const ptrdiff_t len = Utf8ToUtf16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), result.data());
  result.resize(static_cast<size_t>(len));
  return result;
}

void Utf8EncodeAppend(StringView text, std::string& out) {
  const size_t start = out.size();
  // Three bytes per unit always suffice, as a surrogate pair takes four bytes for two units. Text
  // already in out is kept.
  out.resize(start + 3 * text.size());
  const size_t len = Utf16ToUtf8(text.data(), text.size(), reinterpret_cast<uint8_t*>(out.data() + start));
  out.resize(start + len);
}

std::string Utf8Encode(StringView text) {
  std::string out;
  Utf8EncodeAppend(text, out);
  return out;
}

String Str(std::string_view ascii_or_utf8) { return Utf8Decode(ascii_or_utf8); }

}  // namespace ostrel
