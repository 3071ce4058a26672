#pragma once
// SHA-1 and SHA-256 compression through the x86 SHA instructions, and the choice between them
// and the portable code. The choice is made once, on the first block, from cpuid.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ostrel::digest_internal {

using TBlockFunction32 = void (*)(uint32_t* State, const uint8_t* Blocks, size_t Count);

// Portable compression, defined beside each digest class.
void SHA1BlocksPortable(uint32_t* State, const uint8_t* Blocks, size_t Count);
void SHA256BlocksPortable(uint32_t* State, const uint8_t* Blocks, size_t Count);

// The instruction-set versions; nullptr where this build or this CPU has none.
TBlockFunction32 SHA1BlocksShaExtensions();
TBlockFunction32 SHA256BlocksShaExtensions();

// The compression that TSHA1Digest and TSHA256Digest call.
extern std::atomic<TBlockFunction32> SHA1Blocks;
extern std::atomic<TBlockFunction32> SHA256Blocks;

// Switches both digests between the portable code (false) and the SHA instructions (true,
// honoured only when the CPU has them). Answers whether the SHA instructions are now in use.
// For tests and benchmarks, which run both paths over the same messages.
bool UseShaExtensions(bool Enable);

}  // namespace ostrel::digest_internal
