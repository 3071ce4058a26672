#pragma once
// UTF-8 <-> UTF-16 conversion. On the hot path of every run: ASCII runs are copied
// eight bytes at a time, the rest goes through a small state machine.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Types.h"

namespace ostrel {

constexpr Char kReplacementChar = 0xFFFD;

// Decodes UTF-8. Invalid or truncated sequences become U+FFFD (one per maximal invalid
// subpart) unless `strict`, in which case the result is -1 on the first invalid byte.
// `dst` must hold `n` code units. Returns the number of code units written.
ptrdiff_t Utf8ToUtf16(const uint8_t* src, size_t n, Char* dst, bool strict = false);

// Where Utf8ToUtf16 (not strict) puts a U+FFFD for bytes that are not UTF-8: the index of each
// such code unit in its output, appended to At in ascending order.
void FindUtf8Replacements(const uint8_t* src, size_t n, std::vector<int32_t>& At);

// Number of UTF-16 code units that Utf8ToUtf16 produces, or -1 when strict and invalid.
ptrdiff_t Utf16LengthOfUtf8(const uint8_t* src, size_t n, bool strict = false);

// Encodes UTF-16 as UTF-8; a lone surrogate becomes U+FFFD (EF BF BD).
// `dst` must hold 3 * n bytes. Returns the number of bytes written.
size_t Utf16ToUtf8(const Char* src, size_t n, uint8_t* dst);

// Number of bytes Utf16ToUtf8 produces.
size_t Utf8LengthOfUtf16(const Char* src, size_t n);

// Convenience forms. Utf8Decode never fails.
String Utf8Decode(std::string_view bytes);
std::string Utf8Encode(StringView text);
// Appends to `out` without clearing it; reuses its capacity.
void Utf8EncodeAppend(StringView text, std::string& out);

// Plain ASCII literal to String (for texts built in code).
String Str(std::string_view ascii_or_utf8);

}  // namespace ostrel
