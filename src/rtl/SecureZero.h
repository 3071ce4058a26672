#pragma once
// Wiping secrets: keys, passwords, pass phrases and digest state are zeroed in a way the
// optimiser may not drop, also right before their memory is freed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ostrel {

// Keeps the writes to Data that came before from being dropped as dead, though nothing reads
// them afterwards. Data must point at one byte at least.
inline void KeepWritten(void* Data) {
#if defined(__GNUC__) || defined(__clang__)
  __asm__ __volatile__("" : : "r"(Data) : "memory");
#else
  volatile uint8_t Sink = *static_cast<volatile uint8_t*>(Data);
  (void)Sink;
#endif
}

// Inline: the digests wipe their state after every message.
inline void SecureZero(void* Data, size_t Size) {
  if (Size == 0) return;
  std::memset(Data, 0, Size);
  KeepWritten(Data);
}

// Zeroes a string's characters, then empties it: a password typed as text or passed on as
// bytes.
template <typename TChar>
void WipeString(std::basic_string<TChar>& S) {
  SecureZero(S.data(), S.size() * sizeof(TChar));
  S.clear();
}

}  // namespace ostrel
