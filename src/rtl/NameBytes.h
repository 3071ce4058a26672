#pragma once
// File names are bytes on POSIX, most but not all of them UTF-8. A name's bytes that are not
// UTF-8 are kept in a String as lone low surrogates, byte 0x80 to 0xFF as U+DC80 to U+DCFF
// (no valid UTF-8 decodes to a lone surrogate), and go back to the same bytes: every name
// the system hands out comes back to it unchanged.
#include <string>
#include <string_view>

#include "rtl/Types.h"

namespace ostrel {

// The bytes of Name: UTF-8, with each U+DC80 to U+DCFF that stands alone turned back into
// its byte. Any other lone surrogate becomes U+FFFD (EF BF BD), as in Utf8Encode.
std::string NameToBytes(StringView Name);
// Bytes to a name: UTF-8 decoded, each byte that begins no valid sequence kept as U+DC00 + byte.
String NameFromBytes(std::string_view Bytes);
// An argument that is text, not a name, read as Utf8Decode reads its bytes: what is not
// UTF-8 becomes U+FFFD.
String NameAsText(StringView Name);
// Name for a message: each kept byte written as \xHH (upper-case hex), the rest unchanged.
String DisplayName(StringView Name);

}  // namespace ostrel
