#pragma once
// The encodings the File source page offers: "Automatic" first (a byte-order mark decides,
// UTF-8 without one), then the code pages ostrel-cli --encoding takes, by the names it takes.
#include <cstdint>
#include <vector>

#include "rtl/Types.h"

namespace ostrel {

extern const char16_t* const SAutomaticEncoding;

// "Automatic" and the code pages this system can decode.
std::vector<const char16_t*> SourceEncodingNames();
// The code page of an entry; 0 for "Automatic" (and for a name that is none).
int32_t SourceEncodingCodePage(const String& Name);

}  // namespace ostrel
