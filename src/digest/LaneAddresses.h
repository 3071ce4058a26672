#pragma once
// Where the 64-byte blocks of a kernel's lanes are, block step by block step, for the x86
// kernels that load each step's blocks while the steps before run.
#include <cstdint>

#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/Lanes32X86.h"

// For code the compiler would rather call from a kernel: every vector register is lost across
// a call.
#if defined(__GNUC__)
#define OSTREL_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define OSTREL_ALWAYS_INLINE __forceinline
#endif

namespace ostrel::digest_internal {

// The addresses LaneBlock gives, worked out four lanes to a register: a few instructions a
// step in place of a branch or two per lane.
template <uint32_t Lanes>
class TLaneAddresses {
 public:
  // Starts at block 0, whose addresses come straight from the messages.
  explicit TLaneAddresses(const TLaneMessage* Messages) : FMessages(Messages) {
    for (uint32_t lane = 0; lane < Lanes; ++lane) {
      const TLaneMessage& m = Messages[lane];
      FNow[lane] = reinterpret_cast<uintptr_t>(LaneBlock(m, 0));
      const uint32_t blocks = m.BodyBlocks + m.TailBlocks;
      FMost = blocks > FMost ? blocks : FMost;
    }
  }

  // The blocks of the longest message.
  uint32_t Most() const { return FMost; }

  // Where Lane's block is at the current step.
  const uint8_t* operator[](uint32_t Lane) const { return reinterpret_cast<const uint8_t*>(FNow[Lane]); }

  // Moves to block step Block (1, 2, ... in turn). The tables the vector code reads are made
  // on the first move only, and so not at all for the many calls with one block.
  OSTREL_TARGET("avx2") OSTREL_ALWAYS_INLINE void Find(uint32_t Block) {
    if (Block == 1)
      for (uint32_t lane = 0; lane < Lanes; ++lane) {
        const TLaneMessage& m = FMessages[lane];
        FBody[lane] = reinterpret_cast<uintptr_t>(m.Body);
        FTail[lane] = reinterpret_cast<uintptr_t>(m.Tail) - uint64_t{64} * m.BodyBlocks;
        FBodyBlocks[lane] = m.BodyBlocks;
        FBlocks[lane] = uint64_t{m.BodyBlocks} + m.TailBlocks;
      }
    const __m256i n = _mm256_set1_epi64x(Block), offset = _mm256_set1_epi64x(int64_t{64} * Block);
    const __m256i idle = _mm256_set1_epi64x(static_cast<int64_t>(reinterpret_cast<uintptr_t>(LaneIdleBlock)));
    for (uint32_t i = 0; i < Lanes; i += 4) {
      const __m256i inTail = _mm256_cmpgt_epi64(Load(FBlocks + i), n);
      const __m256i inBody = _mm256_cmpgt_epi64(Load(FBodyBlocks + i), n);
      __m256i now = _mm256_blendv_epi8(idle, _mm256_add_epi64(Load(FTail + i), offset), inTail);
      now = _mm256_blendv_epi8(now, _mm256_add_epi64(Load(FBody + i), offset), inBody);
      _mm256_store_si256(reinterpret_cast<__m256i*>(FNow + i), now);
    }
  }

 private:
  OSTREL_TARGET("avx2") OSTREL_ALWAYS_INLINE static __m256i Load(const uint64_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  }

  const TLaneMessage* FMessages;
  uint32_t FMost = 0;
  alignas(32) uint64_t FNow[Lanes];
  alignas(32) uint64_t FBody[Lanes];
  alignas(32) uint64_t FTail[Lanes];  // less BodyBlocks blocks, so that block n is at Tail + 64 n too
  alignas(32) uint64_t FBodyBlocks[Lanes];
  alignas(32) uint64_t FBlocks[Lanes];
};

}  // namespace ostrel::digest_internal

#endif
