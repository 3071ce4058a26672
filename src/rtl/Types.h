#pragma once
// Basic types of the run-time layer: UTF-16 strings and byte arrays.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

using Char = char16_t;
using String = std::u16string;
using StringView = std::u16string_view;
using RawByteString = std::string;
using TBytes = std::vector<uint8_t>;
using TDateTime = double;  // days since 1899-12-30 00:00, fraction = time of day
using Pointer = void*;

}  // namespace ostrel
