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

struct TRIPEMD160Rounds {
  static constexpr uint32_t StateWords = 5;

  template <uint32_t Groups>
  OSTREL_AVX2 OSTREL_ALWAYS_INLINE static void Block(__m256i (&s)[5][Groups], __m256i (*w)[16],
                                                     TPieceLoads<Groups>& loads) {
    __m256i al[Groups], bl[Groups], cl[Groups], dl[Groups], el[Groups];
    __m256i ar[Groups], br[Groups], cr[Groups], dr[Groups], er[Groups];
    for (uint32_t g = 0; g < Groups; ++g) {
      al[g] = ar[g] = s[0][g];
      bl[g] = br[g] = s[1][g];
      cl[g] = cr[g] = s[2][g];
      dl[g] = dr[g] = s[3][g];
      el[g] = er[g] = s[4][g];
    }

    // a + x + K does not wait for the step before; F, one add, the rotate and the add of e do.
#define STEP(F, a, b, c, d, e, k, s, K)                                                                 \
  for (uint32_t g = 0; g < Groups; ++g) {                                                               \
    const __m256i early =                                                                               \
        Settled(_mm256_add_epi32(_mm256_add_epi32(a[g], w[g][k]), _mm256_set1_epi32(static_cast<int>(K)))); \
    a[g] = _mm256_add_epi32(Rotl<s>(_mm256_add_epi32(early, F(b[g], c[g], d[g]))), e[g]);               \
    c[g] = Rotl<10>(c[g]);                                                                              \
  }
    // The right line reads the last half of the block from its first steps: the first
    // block's last pieces load before them.
    loads.Rest(2);
    loads.Rest(3);
    OSTREL_RIPEMD160_ROUND1(STEP)
    loads.Next(0);
    OSTREL_RIPEMD160_ROUND2(STEP)
    loads.Next(1);
    OSTREL_RIPEMD160_ROUND3(STEP)
    loads.Next(2);
    OSTREL_RIPEMD160_ROUND4(STEP)
    loads.Next(3);
    OSTREL_RIPEMD160_ROUND5(STEP)
#undef STEP

    // Lanes whose message has ended keep their state.
    for (uint32_t g = 0; g < Groups; ++g) {
      __m256i n0 = s[0][g], n1 = s[1][g], n2 = s[2][g], n3 = s[3][g], n4 = s[4][g];
      OSTREL_RIPEMD160_FINISH(Add3, n0, n1, n2, n3, n4, [g])
      const __m256i active = loads.Active(g);
      s[0][g] = _mm256_blendv_epi8(s[0][g], n0, active);
      s[1][g] = _mm256_blendv_epi8(s[1][g], n1, active);
      s[2][g] = _mm256_blendv_epi8(s[2][g], n2, active);
      s[3][g] = _mm256_blendv_epi8(s[3][g], n3, active);
      s[4][g] = _mm256_blendv_epi8(s[4][g], n4, active);
    }
  }
};

#undef OSTREL_AVX2

}  // namespace

const TLanesKernel<uint32_t> RIPEMD160LanesAvx2x8{"avx2-8", 8, &RunLanes<TRIPEMD160Rounds, 1>};
const TLanesKernel<uint32_t> RIPEMD160LanesAvx2x16{"avx2-16", 16, &RunLanes<TRIPEMD160Rounds, 2>};

}  // namespace ostrel::digest_internal

#endif
