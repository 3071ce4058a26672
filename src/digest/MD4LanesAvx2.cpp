// MD4 in AVX2 registers, eight lanes to a register. A step waits on the one before, so the
// wider kernel interleaves the steps of two independent groups; the loads and the loop over
// the blocks are the MD5 kernel's (LanePiecesAvx2.h).
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LanePiecesAvx2.h"
#include "digest/MD4Steps.h"

namespace ostrel::digest_internal {

namespace {

#define OSTREL_AVX2 OSTREL_LANES_AVX2

using namespace lanes_avx2;

// Each step adds what does not wait for b (a, the message word, the constant and any part
// of the round function without b) before the part that does.
template <int Shift>
OSTREL_AVX2 inline __m256i StepF(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x) {
  const __m256i f = _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d)));
  return Rotl<Shift>(_mm256_add_epi32(Settled(_mm256_add_epi32(a, x)), f));
}

// The majority of b, c and d as (c & d) + (b & (c ^ d)), two disjoint halves.
template <int Shift>
OSTREL_AVX2 inline __m256i StepG(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x) {
  const __m256i early = Settled(_mm256_add_epi32(Early(a, x, 0x5a827999), _mm256_and_si256(c, d)));
  return Rotl<Shift>(_mm256_add_epi32(early, _mm256_and_si256(b, _mm256_xor_si256(c, d))));
}

template <int Shift>
OSTREL_AVX2 inline __m256i StepH(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x) {
  const __m256i f = _mm256_xor_si256(b, _mm256_xor_si256(c, d));
  return Rotl<Shift>(_mm256_add_epi32(Settled(Early(a, x, 0x6ed9eba1)), f));
}

struct TMD4Rounds {
  static constexpr uint32_t StateWords = 4;

  template <uint32_t Groups>
  OSTREL_AVX2 OSTREL_ALWAYS_INLINE static void Block(__m256i (&s)[4][Groups], __m256i (*w)[16],
                                                     TPieceLoads<Groups>& loads) {
    OSTREL_MD4_LANE_BLOCK(__m256i)
  }
};

#undef OSTREL_AVX2

}  // namespace

const TLanesKernel<uint32_t> MD4LanesAvx2x8{"avx2-8", 8, &RunLanes<TMD4Rounds, 1>};
const TLanesKernel<uint32_t> MD4LanesAvx2x16{"avx2-16", 16, &RunLanes<TMD4Rounds, 2>};

}  // namespace ostrel::digest_internal

#endif
