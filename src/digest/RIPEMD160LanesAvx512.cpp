// RIPEMD-160 in AVX-512 registers, sixteen lanes to a register: each boolean function is one
// ternary-logic instruction and each rotate one instruction. The two lines of a block keep
// two chains of steps going; the wider kernel interleaves two groups. The loads and the loop
// over the blocks are the MD5 kernel's (LanePiecesAvx512.h).
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LanePiecesAvx512.h"
#include "digest/RIPEMD160Rounds.h"

namespace ostrel::digest_internal {

OSTREL_AVX512_CODE_BEGIN

namespace {

#define OSTREL_AVX512 OSTREL_LANES_AVX512

using namespace lanes_avx512;

// The ternary-logic tables of the five boolean functions of x, y and z.
constexpr int kFunctionF1 = 0x96;  // x ^ y ^ z
constexpr int kFunctionF2 = 0xca;  // (x & y) | (~x & z)
constexpr int kFunctionF3 = 0x59;  // (x | ~y) ^ z
constexpr int kFunctionF4 = 0xe4;  // (x & z) | (y & ~z)
constexpr int kFunctionF5 = 0x2d;  // x ^ (y | ~z)

OSTREL_AVX512 inline __m512i Add3(__m512i x, __m512i y, __m512i z) {
  return _mm512_add_epi32(_mm512_add_epi32(x, y), z);
}

struct TRIPEMD160Rounds {
  static constexpr uint32_t StateWords = 5;

  template <uint32_t Groups>
  OSTREL_AVX512 OSTREL_ALWAYS_INLINE static void Block(__m512i (&s)[5][Groups], __m512i (*w)[16],
                                                       TPieceLoads<Groups>& loads) {
    __m512i al[Groups], bl[Groups], cl[Groups], dl[Groups], el[Groups];
    __m512i ar[Groups], br[Groups], cr[Groups], dr[Groups], er[Groups];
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
    const __m512i early =                                                                               \
        Settled(_mm512_add_epi32(_mm512_add_epi32(a[g], w[g][k]), _mm512_set1_epi32(static_cast<int>(K)))); \
    const __m512i f = _mm512_ternarylogic_epi32(b[g], c[g], d[g], kFunction##F);                                \
    a[g] = _mm512_add_epi32(_mm512_rol_epi32(_mm512_add_epi32(early, f), s), e[g]);                     \
    c[g] = _mm512_rol_epi32(c[g], 10);                                                                  \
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
      __m512i n0 = s[0][g], n1 = s[1][g], n2 = s[2][g], n3 = s[3][g], n4 = s[4][g];
      OSTREL_RIPEMD160_FINISH(Add3, n0, n1, n2, n3, n4, [g])
      const __mmask16 active = loads.Active(g);
      s[0][g] = _mm512_mask_mov_epi32(s[0][g], active, n0);
      s[1][g] = _mm512_mask_mov_epi32(s[1][g], active, n1);
      s[2][g] = _mm512_mask_mov_epi32(s[2][g], active, n2);
      s[3][g] = _mm512_mask_mov_epi32(s[3][g], active, n3);
      s[4][g] = _mm512_mask_mov_epi32(s[4][g], active, n4);
    }
  }
};

#undef OSTREL_AVX512

}  // namespace

OSTREL_AVX512_CODE_END

const TLanesKernel<uint32_t> RIPEMD160LanesAvx512x16{"avx512-16", 16, &RunLanes<TRIPEMD160Rounds, 1>};
const TLanesKernel<uint32_t> RIPEMD160LanesAvx512x32{"avx512-32", 32, &RunLanes<TRIPEMD160Rounds, 2>};

}  // namespace ostrel::digest_internal

#endif
