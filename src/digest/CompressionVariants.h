#pragma once
// Compression functions that have versions for particular x86 instructions, and the choice
// among them. The choice is made once, on the first block, from cpuid; tests and the benchmark
// may put any version this CPU can run in force, to run them all over the same messages.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "digest/LanesKernel.h"

#if defined(__x86_64__) || defined(_M_X64)
#define OSTREL_DIGEST_X86 1
#if defined(_MSC_VER) && !defined(__clang__)
#define OSTREL_TARGET(features)  // MSVC compiles intrinsics without per-function flags
#else
#define OSTREL_TARGET(features) __attribute__((target(features)))
#endif
#endif

// GCC 12 takes the deliberately undefined pass-through operand of the plain 512-bit
// intrinsics for an uninitialised variable once they are inlined; code that uses them sits
// between these two.
#if defined(__GNUC__) && !defined(__clang__)
#define OSTREL_AVX512_CODE_BEGIN                                \
  _Pragma("GCC diagnostic push")                                \
  _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")         \
  _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define OSTREL_AVX512_CODE_END _Pragma("GCC diagnostic pop")
#else
#define OSTREL_AVX512_CODE_BEGIN
#define OSTREL_AVX512_CODE_END
#endif

namespace ostrel::digest_internal {

using TBlockFunction32 = void (*)(uint32_t* State, const uint8_t* Blocks, size_t Count);
using TBlockFunction64 = void (*)(uint64_t* State, const uint8_t* Blocks, size_t Count);
using TKeccakFunction = void (*)(uint64_t* State, const uint8_t* Blocks, size_t Count, uint32_t RateWords);

// Portable versions, beside each digest class.
void SHA1BlocksPortable(uint32_t* State, const uint8_t* Blocks, size_t Count);
void SHA256BlocksPortable(uint32_t* State, const uint8_t* Blocks, size_t Count);
void SHA512BlocksPortable(uint64_t* State, const uint8_t* Blocks, size_t Count);
void KeccakAbsorbPortable(uint64_t* State, const uint8_t* Blocks, size_t Count, uint32_t RateWords);
extern const TLanesKernel<uint32_t> MD5LanesPortable;
extern const TLanesKernel<uint32_t> MD4LanesPortable;
extern const TLanesKernel<uint32_t> RIPEMD160LanesPortable;

#ifdef OSTREL_DIGEST_X86
// Versions for instruction-set extensions, called only when the CPU has them.
void SHA1BlocksShaNi(uint32_t* State, const uint8_t* Blocks, size_t Count);    // SHA, SSE4.1
void SHA256BlocksShaNi(uint32_t* State, const uint8_t* Blocks, size_t Count);  // SHA, SSE4.1
void SHA512BlocksAvx(uint64_t* State, const uint8_t* Blocks, size_t Count);    // AVX, BMI1, BMI2
void SHA512BlocksAvx2(uint64_t* State, const uint8_t* Blocks, size_t Count);   // and AVX2
void SHA512BlocksAvx512(uint64_t* State, const uint8_t* Blocks, size_t Count); // and AVX-512 VL
void KeccakAbsorbBmi(uint64_t* State, const uint8_t* Blocks, size_t Count, uint32_t RateWords);  // BMI1, BMI2
extern const TLanesKernel<uint64_t> SHA512LanesAvx2;                           // AVX2
extern const TLanesKernel<uint64_t> SHA512LanesAvx512;                         // AVX-512 F, AVX2
extern const TLanesKernel<uint32_t> SHA1LanesAvx2;                             // AVX2
extern const TLanesKernel<uint32_t> SHA1LanesAvx512;                           // AVX-512 F, VL, BW
extern const TLanesKernel<uint32_t> SHA256LanesAvx2;                           // AVX2
extern const TLanesKernel<uint32_t> SHA256LanesAvx512;                         // AVX-512 F, VL, BW
extern const TLanesKernel<uint32_t> MD5LanesAvx2x8;                            // AVX2
extern const TLanesKernel<uint32_t> MD5LanesAvx2x16;                           // AVX2
extern const TLanesKernel<uint32_t> MD5LanesAvx512x16;                         // AVX2, AVX-512 F
extern const TLanesKernel<uint32_t> MD5LanesAvx512x32;                         // AVX2, AVX-512 F
extern const TLanesKernel<uint32_t> MD4LanesAvx2x8;                            // AVX2
extern const TLanesKernel<uint32_t> MD4LanesAvx2x16;                           // AVX2
extern const TLanesKernel<uint32_t> MD4LanesAvx512x16;                         // AVX2, AVX-512 F
extern const TLanesKernel<uint32_t> MD4LanesAvx512x32;                         // AVX2, AVX-512 F
extern const TLanesKernel<uint32_t> RIPEMD160LanesAvx2x8;                      // AVX2
extern const TLanesKernel<uint32_t> RIPEMD160LanesAvx2x16;                     // AVX2
extern const TLanesKernel<uint32_t> RIPEMD160LanesAvx512x16;                   // AVX2, AVX-512 F
extern const TLanesKernel<uint32_t> RIPEMD160LanesAvx512x32;                   // AVX2, AVX-512 F
extern const TKeccakLanesKernel KeccakLanesAvx2;                               // AVX2
extern const TKeccakLanesKernel KeccakLanesAvx512;                             // AVX-512 F
extern const TLanesKernel<uint32_t> BLAKE2sLanesAvx2;                          // AVX2
extern const TLanesKernel<uint32_t> BLAKE2sLanesAvx512;                        // AVX-512 F
extern const TLanesKernel<uint64_t> BLAKE2bLanesAvx2;                          // AVX2
extern const TLanesKernel<uint64_t> BLAKE2bLanesAvx512;                        // AVX-512 F
#endif

// What the digest classes call.
extern std::atomic<TBlockFunction32> SHA1Blocks;
extern std::atomic<TBlockFunction32> SHA256Blocks;
extern std::atomic<TBlockFunction64> SHA512Blocks;
extern std::atomic<TKeccakFunction> KeccakBlocks;
// Puts the default choice back in force for every algorithm.
void SelectDefaultCompression();

// The multi-buffer kernels in force; nil until the first use chooses (see ChosenLanes).
extern std::atomic<const TLanesKernel<uint32_t>*> MD5Lanes;
extern std::atomic<const TLanesKernel<uint32_t>*> SHA1Lanes;
extern std::atomic<const TLanesKernel<uint32_t>*> SHA256Lanes;
extern std::atomic<const TLanesKernel<uint64_t>*> SHA512Lanes;
extern std::atomic<const TLanesKernel<uint32_t>*> MD4Lanes;  // MD4 and NTLM
extern std::atomic<const TLanesKernel<uint32_t>*> RIPEMD160Lanes;
extern std::atomic<const TKeccakLanesKernel*> KeccakLanes;
extern std::atomic<const TLanesKernel<uint32_t>*> BLAKE2sLanes;
extern std::atomic<const TLanesKernel<uint64_t>*> BLAKE2bLanes;

// The kernel in force, choosing the defaults first when nothing was chosen yet.
template <typename TKernel>
const TKernel& ChosenLanes(std::atomic<const TKernel*>& Kernel) {
  const TKernel* k = Kernel.load(std::memory_order_relaxed);
  if (k == nullptr) {
    SelectDefaultCompression();
    k = Kernel.load(std::memory_order_relaxed);
  }
  return *k;
}

// The compression functions with versions to choose among: one message's blocks (SHA1 to
// Keccak) or several messages at once (the lanes kernels).
enum class TCompressionFamily {
  SHA1,
  SHA256,
  SHA512,
  Keccak,
  MD5Lanes,
  SHA1Lanes,
  SHA256Lanes,
  SHA512Lanes,
  MD4Lanes,
  RIPEMD160Lanes,
  KeccakLanes,
  BLAKE2sLanes,
  BLAKE2bLanes,
};

inline constexpr TCompressionFamily AllCompressionFamilies[] = {
    TCompressionFamily::SHA1,
    TCompressionFamily::SHA256,
    TCompressionFamily::SHA512,
    TCompressionFamily::Keccak,
    TCompressionFamily::MD5Lanes,
    TCompressionFamily::SHA1Lanes,
    TCompressionFamily::SHA256Lanes,
    TCompressionFamily::SHA512Lanes,
    TCompressionFamily::MD4Lanes,
    TCompressionFamily::RIPEMD160Lanes,
    TCompressionFamily::KeccakLanes,
    TCompressionFamily::BLAKE2sLanes,
    TCompressionFamily::BLAKE2bLanes,
};

// The family's name for reports: "SHA1" ... "Keccak", "MD5 lanes" ... "BLAKE2b lanes".
const char* CompressionFamilyName(TCompressionFamily Family);

struct TCompressionVariant {
  const char* Name;
  void (*Select)();  // puts this version in force
};

// The versions of Family that this CPU can run, portable (or one message at a time) first
// unless it is the default, and the one chosen by default last.
std::vector<TCompressionVariant> CompressionVariants(TCompressionFamily Family);

}  // namespace ostrel::digest_internal
