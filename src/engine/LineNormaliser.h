#pragma once
// A line's text made ready before it is salted and digested: outer white space trimmed,
// lower-cased and composed (NFC), each on request. The case mapping and the normal form are
// the platform's Unicode library's: ICU elsewhere, the system's own calls on Windows.
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Types.h"

namespace ostrel {

struct TNormalisation {
  bool Trim = false;   // leading and trailing characters with the Unicode White_Space property
  bool Lower = false;  // full lower-casing in the root locale (one character may become two)
  bool Nfc = false;    // canonical composition
  bool Any() const { return Trim || Lower || Nfc; }
  bool operator==(const TNormalisation&) const = default;
};

// The e-mail addresses that advertising platforms match are trimmed and lower-cased before
// they are digested: their published rules ask for exactly that.
constexpr TNormalisation EmailNormalisation{true, true, false};

// Whether the code point has the Unicode White_Space property.
bool IsUnicodeWhiteSpace(uint32_t CodePoint);

// One per thread: the results live in the normaliser's own buffers.
class TLineNormaliser {
 public:
  explicit TLineNormaliser(const TNormalisation& Normalisation) : FNormalisation(Normalisation) {}

  // S made ready: trimmed, then lower-cased, then composed. Valid until the next call; may be
  // a part of S itself.
  StringView Normalise(StringView S);
  // The same for text in UTF-8 (well-formed), with the result in UTF-8.
  std::string_view NormaliseUtf8(std::string_view S);

 private:
  TNormalisation FNormalisation;
  String FLower, FComposed, FDecoded;
  std::string FBytes;
};

}  // namespace ostrel
