/*
 * Converts file names between system bytes and UTF-16 so that bytes which aren't UTF-8 survive the
 * round trip. NameFromBytes stores such a byte as a lone low surrogate, and NameToBytes and
 * DisplayName recognize it by the same test, turning it back into the byte or into hex text.
 */
#include "rtl/NameBytes.h"

#include "rtl/Unicode.h"

namespace ostrel {

namespace {

constexpr Char kEscapeBase = 0xDC00;

bool IsEscape(Char c) { return c >= 0xDC80 && c <= 0xDCFF; }
bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }

// The length a UTF-8 sequence that starts with Lead has; 0 when Lead starts none.
size_t SequenceLength(uint8_t Lead) {
  if (Lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and leads above F4 would pass U+10FFFF.
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
  if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string NameToBytes(StringView Name) {
  std::string out;
  out.reserve(Name.size());
  size_t start = 0;  // the text since the last escape goes through the ordinary encoder
  for (size_t i = 0; i < Name.size(); ++i) {
    // A low surrogate right after a high one is half of an ordinary character: D83D DC80 is
    // U+1F480, not a kept byte 80.
    if (!IsEscape(Name[i]) || (i > 0 && IsHighSurrogate(Name[i - 1]))) continue;
    Utf8EncodeAppend(Name.substr(start, i - start), out);
    out.push_back(static_cast<char>(Name[i] - kEscapeBase));
    start = i + 1;
  }
  Utf8EncodeAppend(Name.substr(start), out);
  return out;
}

String NameFromBytes(std::string_view Bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(Bytes.data());
  const size_t n = Bytes.size();
  String out(n, u'\0');
  // Names that are valid throughout finish here. UTF-16 never needs more units than UTF-8 has
  // bytes, so n units are enough.
  const ptrdiff_t whole = Utf8ToUtf16(p, n, out.data(), true);
  if (whole >= 0) {
    out.resize(static_cast<size_t>(whole));
    return out;
  }
  out.clear();
  Char units[2];
  size_t i = 0;
  while (i < n) {
    const size_t len = SequenceLength(p[i]);
    const ptrdiff_t got = len > 0 && i + len <= n ? Utf8ToUtf16(p + i, len, units, true) : -1;
    if (got > 0) {
      out.append(units, static_cast<size_t>(got));
      i += len;
    } else {
      // Only one byte is kept before decoding resumes: in 41 E9 42, E9 asks for three bytes but
      // two remain, so it becomes U+DCE9 and 42 is still read as "B".
      out.push_back(static_cast<Char>(kEscapeBase + p[i]));
      ++i;
    }
  }
  return out;
}

String NameAsText(StringView Name) { return Utf8Decode(NameToBytes(Name)); }

String DisplayName(StringView Name) {
  static const char kHex[] = "0123456789ABCDEF";
  String out;
  out.reserve(Name.size());
  for (size_t i = 0; i < Name.size(); ++i) {
    const Char c = Name[i];
    if (!IsEscape(c) || (i > 0 && IsHighSurrogate(Name[i - 1]))) {
      out.push_back(c);
      continue;
    }
    const unsigned b = c - kEscapeBase;
    out += u"\\x";
    out.push_back(static_cast<Char>(kHex[b >> 4]));
    out.push_back(static_cast<Char>(kHex[b & 15]));
  }
  return out;
}

}  // namespace ostrel
