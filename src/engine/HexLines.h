#pragma once
// The $HEX[...] form of the password-cracking tools: a line of bytes that are not plain text
// written as their hexadecimal digits, e.g. $HEX[636166e9] for the Latin-1 bytes of "café".
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/HashListOptions.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

enum class THexLineKind {
  Text,       // does not start with "$HEX["
  Hex,        // "$HEX[" an even number of hex digits (either case) "]", nothing around it
  Malformed,  // starts with "$HEX[" but is not of that form
};

// Decodes a line given as bytes (ASCII-compatible) or as text; Bytes holds the decoded bytes
// when the result is Hex.
THexLineKind DecodeHexLine(std::string_view Line, std::string& Bytes);
THexLineKind DecodeHexLine(StringView Line, std::string& Bytes);

// Appends "$HEX[" the bytes in lower-case hex "]".
void AppendHexLine(std::string_view Bytes, std::string& Out);
void AppendHexLine(std::string_view Bytes, String& Out);

// Whether a source line must be written as $HEX[...] to be read back as it was: it holds the
// delimiter (an empty one never matches), a control character (below U+0020, or U+007F) or,
// as bytes, something that is not UTF-8; as text, an unpaired surrogate. A line that starts
// with "$HEX[" needs it too, unless HexInput read it as the bytes it spells (then written as
// it is, it reads back as what was hashed).
bool NeedsHexLine(std::string_view Line, std::string_view Delimiter, THexInput HexInput = THexInput::Off);
bool NeedsHexLine(StringView Line, StringView Delimiter, THexInput HexInput = THexInput::Off);

// A malformed $HEX[ line in a strict run; Line is 1-based, counted as the output counts lines.
class EMalformedHexLine : public Exception {
 public:
  explicit EMalformedHexLine(int64_t Line);
  int64_t Line() const { return FLine; }

 private:
  int64_t FLine;
};

}  // namespace ostrel
