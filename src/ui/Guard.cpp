#include "ui/Guard.h"

#include <cstdio>

#include "rtl/Unicode.h"
#include "ui/Application.h"

namespace ostrel {

void HandleGuardedException(std::exception_ptr E) noexcept {
  try {
    if (Application != nullptr) {
      Application->HandleException(E);
      return;
    }
    std::fprintf(stderr, "%s\n", Utf8Encode(ExceptionMessage(E)).c_str());
  } catch (...) {
    // The error box itself failed; nothing sensible is left to tell the user.
  }
}

}  // namespace ostrel
