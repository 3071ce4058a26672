// RIPEMD-160 in AVX2 registers, eight lanes to a register. The two lines of a block are
// independent until its end, so even one group keeps two chains of steps going; the wider
// kernel interleaves two groups. The loads and the loop over the blocks are the MD5 kernel's
// (LanePiecesAvx2.h).
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LanePiecesAvx2.h"
#include "digest/RIPEMD160Rounds.h"

namespace ostrel::digest_internal {

namespace {

#define OSTREL_AVX2 OSTREL_LANES_AVX2

using namespace lanes_avx2;

OSTREL_AVX2 inline __m256i Not(__m256i v) { return _mm256_xor_si256(v, _mm256_set1_epi32(-1)); }

// The five boolean functions of x, y and z.
OSTREL_AVX2 inline __m256i F1(__m256i x, __m256i y, __m256i z) { return _mm256_xor_si256(_mm256_xor_si256(x, y), z); }
OSTREL_AVX2 inline __m256i F2(__m256i x, __m256i y, __m256i z) {
  return _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(y, z), x), z);
}
OSTREL_AVX2 inline __m256i F3(__m256i x, __m256i y, __m256i z) {
  return _mm256_xor_si256(_mm256_or_si256(x, Not(y)), z);
}
OSTREL_AVX2 inline __m256i F4(__m256i x, __m256i y, __m256i z) {
  return _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(x, y), z), y);
}
OSTREL_AVX2 inline __m256i F5(__m256i x, __m256i y, __m256i z) {
  return _mm256_xor_si256(x, _mm256_or_si256(y, Not(z)));
}

OSTREL_AVX2 inline __m256i Add3(__m256i x, __m256i y, __m256i z) {
  return _mm256_add_epi32(_mm256_add_epi32(x, y), z);
}

OSTREL_AVX2 inline __m256i Select(__m256i Old, __m256i New, __m256i Mask) { return _mm256_blendv_epi8(Old, New, Mask); }

// a + x + K does not wait for the step before; F, one add, the rotate and the add of e do.
template <__m256i (*F)(__m256i, __m256i, __m256i), int Shift, uint32_t K>
OSTREL_AVX2 inline __m256i Step(__m256i a, __m256i b, __m256i c, __m256i d, __m256i e, __m256i x) {
  return _mm256_add_epi32(Rotl<Shift>(_mm256_add_epi32(Settled(Early(a, x, K)), F(b, c, d))), e);
}

struct TRIPEMD160Rounds {
  static constexpr uint32_t StateWords = 5;

  template <uint32_t Groups>
  OSTREL_AVX2 OSTREL_ALWAYS_INLINE static void Block(__m256i (&s)[5][Groups], __m256i (*w)[16],
                                                     TPieceLoads<Groups>& loads) {
    OSTREL_RIPEMD160_LANE_BLOCK(__m256i)
  }
};

#undef OSTREL_AVX2

}  // namespace

const TLanesKernel<uint32_t> RIPEMD160LanesAvx2x8{"avx2-8", 8, &RunLanes<TRIPEMD160Rounds, 1>};
const TLanesKernel<uint32_t> RIPEMD160LanesAvx2x16{"avx2-16", 16, &RunLanes<TRIPEMD160Rounds, 2>};

}  // namespace ostrel::digest_internal

#endif
