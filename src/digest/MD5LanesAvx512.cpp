// MD5 in AVX-512 registers, sixteen lanes to a register. A step is four dependent
// instructions (ternary logic, add, rotate, add), so one group of sixteen lanes leaves the
// vector units idle most of the time; the wider kernel interleaves the steps of two
// independent groups.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LanePiecesAvx512.h"
#include "digest/MD5Steps.h"

namespace ostrel::digest_internal {

OSTREL_AVX512_CODE_BEGIN

namespace {

#define OSTREL_AVX512 OSTREL_LANES_AVX512

using namespace lanes_avx512;

// The ternary-logic tables of the round functions of b, c and d.
constexpr int kRoundF = 0xca;  // (b & c) | (~b & d)
constexpr int kRoundG = 0xe4;  // (b & d) | (c & ~d)
constexpr int kRoundH = 0x96;  // b ^ c ^ d
constexpr int kRoundI = 0x39;  // c ^ (b | ~d)

// a + x + t does not wait for the previous step; the round function, one add, the rotate
// and the add of b do.
template <int Function, int Shift>
OSTREL_AVX512 inline __m512i Step(__m512i a, __m512i b, __m512i c, __m512i d, __m512i x, uint32_t t) {
  const __m512i early = Settled(_mm512_add_epi32(_mm512_add_epi32(a, x), _mm512_set1_epi32(static_cast<int>(t))));
  const __m512i f = _mm512_ternarylogic_epi32(b, c, d, Function);
  return _mm512_add_epi32(b, _mm512_rol_epi32(_mm512_add_epi32(early, f), Shift));
}

#define OSTREL_MD5_NAMED_STEP(f)                                                                         \
  template <int Shift>                                                                                   \
  OSTREL_AVX512 inline __m512i Step##f(__m512i a, __m512i b, __m512i c, __m512i d, __m512i x, uint32_t t) { \
    return Step<kRound##f, Shift>(a, b, c, d, x, t);                                                     \
  }
OSTREL_MD5_NAMED_STEP(F)
OSTREL_MD5_NAMED_STEP(G)
OSTREL_MD5_NAMED_STEP(H)
OSTREL_MD5_NAMED_STEP(I)
#undef OSTREL_MD5_NAMED_STEP

struct TMD5Rounds {
  static constexpr uint32_t StateWords = 4;

  template <uint32_t Groups>
  OSTREL_AVX512 OSTREL_ALWAYS_INLINE static void Block(__m512i (&s)[4][Groups], __m512i (*w)[16],
                                                       TPieceLoads<Groups>& loads) {
    OSTREL_MD5_LANE_BLOCK(__m512i)
  }
};

#undef OSTREL_AVX512

}  // namespace

OSTREL_AVX512_CODE_END

const TLanesKernel<uint32_t> MD5LanesAvx512x16{"avx512-16", 16, &RunLanes<TMD5Rounds, 1>};
const TLanesKernel<uint32_t> MD5LanesAvx512x32{"avx512-32", 32, &RunLanes<TMD5Rounds, 2>};

}  // namespace ostrel::digest_internal

#endif
