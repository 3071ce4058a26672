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

// The five boolean functions of x, y and z, as the rounds name them: ternary-logic tables.
constexpr int F1 = 0x96;  // x ^ y ^ z
constexpr int F2 = 0xca;  // (x & y) | (~x & z)
constexpr int F3 = 0x59;  // (x | ~y) ^ z
constexpr int F4 = 0xe4;  // (x & z) | (y & ~z)
constexpr int F5 = 0x2d;  // x ^ (y | ~z)

OSTREL_AVX512 inline __m512i Add3(__m512i x, __m512i y, __m512i z) {
  return _mm512_add_epi32(_mm512_add_epi32(x, y), z);
}

OSTREL_AVX512 inline __m512i Select(__m512i Old, __m512i New, __mmask16 Mask) {
  return _mm512_mask_mov_epi32(Old, Mask, New);
}

template <int Shift>
OSTREL_AVX512 inline __m512i Rotl(__m512i v) {
  return _mm512_rol_epi32(v, Shift);
}

// a + x + K does not wait for the step before; F, one add, the rotate and the add of e do.
template <int F, int Shift, uint32_t K>
OSTREL_AVX512 inline __m512i Step(__m512i a, __m512i b, __m512i c, __m512i d, __m512i e, __m512i x) {
  const __m512i early = Settled(_mm512_add_epi32(_mm512_add_epi32(a, x), _mm512_set1_epi32(static_cast<int>(K))));
  const __m512i f = _mm512_ternarylogic_epi32(b, c, d, F);
  return _mm512_add_epi32(_mm512_rol_epi32(_mm512_add_epi32(early, f), Shift), e);
}

struct TRIPEMD160Rounds {
  static constexpr uint32_t StateWords = 5;

  template <uint32_t Groups>
  OSTREL_AVX512 OSTREL_ALWAYS_INLINE static void Block(__m512i (&s)[5][Groups], __m512i (*w)[16],
                                                       TPieceLoads<Groups>& loads) {
    OSTREL_RIPEMD160_LANE_BLOCK(__m512i)
  }
};

#undef OSTREL_AVX512

}  // namespace

OSTREL_AVX512_CODE_END

const TLanesKernel<uint32_t> RIPEMD160LanesAvx512x16{"avx512-16", 16, &RunLanes<TRIPEMD160Rounds, 1>};
const TLanesKernel<uint32_t> RIPEMD160LanesAvx512x32{"avx512-32", 32, &RunLanes<TRIPEMD160Rounds, 2>};

}  // namespace ostrel::digest_internal

#endif
