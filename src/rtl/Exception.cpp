#include "rtl/Exception.h"

#include "rtl/NameBytes.h"
#include "rtl/Unicode.h"

namespace ostrel {

// what() is for a person: a file name's bytes that are not UTF-8 show as \xHH.
Exception::Exception(String message) : FMessage(std::move(message)), FWhat(Utf8Encode(DisplayName(FMessage))) {}

}  // namespace ostrel
