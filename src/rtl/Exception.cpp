#include "rtl/Exception.h"

#include "rtl/Unicode.h"

namespace ostrel {

Exception::Exception(String message) : FMessage(std::move(message)), FWhat(Utf8Encode(FMessage)) {}

}  // namespace ostrel
