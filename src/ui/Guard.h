#pragma once
// Keeps exceptions out of the Qt event loop: every handler connected to a signal runs
// inside Guarded, which hands an escaping exception to the application's handler.
#include <exception>
#include <functional>
#include <utility>

namespace ostrel {

// Shows the exception through the application object (an error box); the program goes on.
void HandleGuardedException(std::exception_ptr E) noexcept;

template <typename F>
auto Guarded(F Handler) {
  return [Handler = std::move(Handler)](auto&&... Args) {
    try {
      Handler(std::forward<decltype(Args)>(Args)...);
    } catch (...) {
      HandleGuardedException(std::current_exception());
    }
  };
}

}  // namespace ostrel
