#pragma once
// Code pages by the names people give them: "latin1", "ISO-8859-1", "cp1252", "windows-1252",
// "utf-8" ... as numbers that TMBCSEncoding takes.
#include <cstdint>

#include "rtl/Types.h"

namespace ostrel {

// The code page Name stands for, compared without case; 0 when the name is not one of ours.
int32_t CodePageOfName(StringView Name);

// The names CodePageOfName knows, for a message.
const char16_t* CodePageNamesHelp();

}  // namespace ostrel
