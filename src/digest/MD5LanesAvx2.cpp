// MD5 in AVX2 registers, eight lanes to a register. One group of eight lanes waits on the
// latency of each step; the wider kernel interleaves the steps of two independent groups.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LanePiecesAvx2.h"
#include "digest/MD5Steps.h"

namespace ostrel::digest_internal {

namespace {

#define OSTREL_AVX2 OSTREL_LANES_AVX2

using namespace lanes_avx2;

// Each step adds what does not wait for b (a, the message word, the constant and any part
// of the round function without b) before the part that does.
template <int Shift>
OSTREL_AVX2 inline __m256i StepF(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x, uint32_t t) {
  const __m256i f = _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d)));
  return _mm256_add_epi32(b, Rotl<Shift>(_mm256_add_epi32(Settled(Early(a, x, t)), f)));
}

// (b & d) | (c & ~d), as the sum of its two disjoint halves.
template <int Shift>
OSTREL_AVX2 inline __m256i StepG(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x, uint32_t t) {
  const __m256i early = Settled(_mm256_add_epi32(Early(a, x, t), _mm256_andnot_si256(d, c)));
  return _mm256_add_epi32(b, Rotl<Shift>(_mm256_add_epi32(early, _mm256_and_si256(b, d))));
}

template <int Shift>
OSTREL_AVX2 inline __m256i StepH(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x, uint32_t t) {
  const __m256i f = _mm256_xor_si256(b, _mm256_xor_si256(c, d));
  return _mm256_add_epi32(b, Rotl<Shift>(_mm256_add_epi32(Settled(Early(a, x, t)), f)));
}

template <int Shift>
OSTREL_AVX2 inline __m256i StepI(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x, uint32_t t) {
  const __m256i f = _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, _mm256_set1_epi32(-1))));
  return _mm256_add_epi32(b, Rotl<Shift>(_mm256_add_epi32(Settled(Early(a, x, t)), f)));
}

struct TMD5Rounds {
  static constexpr uint32_t StateWords = 4;

  template <uint32_t Groups>
  OSTREL_AVX2 OSTREL_ALWAYS_INLINE static void Block(__m256i (&s)[4][Groups], __m256i (*w)[16],
                                                     TPieceLoads<Groups>& loads) {
    OSTREL_MD5_LANE_BLOCK(__m256i)
  }
};

#undef OSTREL_AVX2

}  // namespace

const TLanesKernel<uint32_t> MD5LanesAvx2x8{"avx2-8", 8, &RunLanes<TMD5Rounds, 1>};
const TLanesKernel<uint32_t> MD5LanesAvx2x16{"avx2-16", 16, &RunLanes<TMD5Rounds, 2>};

}  // namespace ostrel::digest_internal

#endif
