/*
 * Fills the caller's buffer from the system generator in one call on Windows and in a loop
 * elsewhere, throwing on failure.
 */
#include "rtl/SystemRandom.h"

#include <cerrno>
#include <cstdint>

#include "rtl/SysUtils.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace ostrel {

void SystemRandomBytes(void* Buffer, size_t Size) {
  auto* p = static_cast<uint8_t*>(Buffer);
#ifdef _WIN32
  if (BCryptGenRandom(nullptr, p, static_cast<ULONG>(Size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    throw EOSError(u"The system's random number generator failed", 0);
#else
  // getrandom may deliver fewer bytes than asked, so the loop advances past what arrived; a call
  // interrupted by a signal is repeated.
  while (Size != 0) {
    const ssize_t n = ::getrandom(p, Size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EOSError(u"The system's random number generator failed: " + SysErrorMessage(errno), errno);
    }
    p += n;
    Size -= static_cast<size_t>(n);
  }
#endif
}

}  // namespace ostrel
