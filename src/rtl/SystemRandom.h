#pragma once
// Random bytes from the operating system's generator, for salts that must not be guessed:
// getrandom on Linux, BCryptGenRandom on Windows. Not the seeded generator of Random.h.
#include <cstddef>

namespace ostrel {

// Fills Buffer with Size bytes; raises EOSError when the system cannot give them.
void SystemRandomBytes(void* Buffer, size_t Size);

}  // namespace ostrel
