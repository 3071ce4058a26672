// MD4 in AVX-512 registers, sixteen lanes to a register. A step is three dependent
// instructions (ternary logic, add, rotate); the wider kernel interleaves the steps of two
// independent groups. The loads and the loop over the blocks are the MD5 kernel's
// (LanePiecesAvx512.h).
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LanePiecesAvx512.h"
#include "digest/MD4Steps.h"

namespace ostrel::digest_internal {

OSTREL_AVX512_CODE_BEGIN

namespace {

#define OSTREL_AVX512 OSTREL_LANES_AVX512

using namespace lanes_avx512;

// The ternary-logic tables of the round functions of b, c and d, and the rounds' constants.
constexpr int kRoundF = 0xca;  // (b & c) | (~b & d)
constexpr int kRoundG = 0xe8;  // the majority of b, c and d
constexpr int kRoundH = 0x96;  // b ^ c ^ d
constexpr uint32_t kConstantF = 0, kConstantG = 0x5a827999, kConstantH = 0x6ed9eba1;

// a + x + constant does not wait for the previous step; the round function, one add and the
// rotate do.
template <int Function, uint32_t Constant, int Shift>
OSTREL_AVX512 inline __m512i Step(__m512i a, __m512i b, __m512i c, __m512i d, __m512i x) {
  __m512i early = _mm512_add_epi32(a, x);
  if constexpr (Constant != 0) early = _mm512_add_epi32(early, _mm512_set1_epi32(static_cast<int>(Constant)));
  const __m512i f = _mm512_ternarylogic_epi32(b, c, d, Function);
  return _mm512_rol_epi32(_mm512_add_epi32(Settled(early), f), Shift);
}

#define OSTREL_MD4_NAMED_STEP(f)                                                           \
  template <int Shift>                                                                     \
  OSTREL_AVX512 inline __m512i Step##f(__m512i a, __m512i b, __m512i c, __m512i d, __m512i x) { \
    return Step<kRound##f, kConstant##f, Shift>(a, b, c, d, x);                            \
  }
OSTREL_MD4_NAMED_STEP(F)
OSTREL_MD4_NAMED_STEP(G)
OSTREL_MD4_NAMED_STEP(H)
#undef OSTREL_MD4_NAMED_STEP

struct TMD4Rounds {
  static constexpr uint32_t StateWords = 4;

  template <uint32_t Groups>
  OSTREL_AVX512 OSTREL_ALWAYS_INLINE static void Block(__m512i (&s)[4][Groups], __m512i (*w)[16],
                                                       TPieceLoads<Groups>& loads) {
    OSTREL_MD4_LANE_BLOCK(__m512i)
  }
};

#undef OSTREL_AVX512

}  // namespace

OSTREL_AVX512_CODE_END

const TLanesKernel<uint32_t> MD4LanesAvx512x16{"avx512-16", 16, &RunLanes<TMD4Rounds, 1>};
const TLanesKernel<uint32_t> MD4LanesAvx512x32{"avx512-32", 32, &RunLanes<TMD4Rounds, 2>};

}  // namespace ostrel::digest_internal

#endif
