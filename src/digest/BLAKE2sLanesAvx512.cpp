// BLAKE2s of several independent messages at once, sixteen to an AVX-512 register, with a
// vector rotate for every rotation of G. The working vectors and the message words all fit
// the thirty-two registers.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/BLAKE2Lanes.h"
#include "digest/Lanes32X86.h"

namespace ostrel::digest_internal {

OSTREL_AVX512_CODE_BEGIN

namespace {

#define V_ADD(x, y) _mm512_add_epi32(x, y)
#define V_XOR(x, y) _mm512_xor_si512(x, y)
#define V_SET(x) _mm512_set1_epi32(static_cast<int>(x))
#define V_ROR1(x) _mm512_ror_epi32(x, 16)
#define V_ROR2(x) _mm512_ror_epi32(x, 12)
#define V_ROR3(x) _mm512_ror_epi32(x, 8)
#define V_ROR4(x) _mm512_ror_epi32(x, 7)
// Lanes whose message has ended keep their chain.
#define BLAKE2_AVX512_UPDATE(k, x, y) h[k] = _mm512_mask_ternarylogic_epi32(h[k], active, x, y, 0x96);

OSTREL_TARGET("avx512f") void BLAKE2sLanesAvx512Run(uint32_t* States, const TLaneMessage* Messages) {
  const uint32_t steps = BLAKE2LaneSteps(Messages, 16);
  if (steps == 0) return;
  const TBLAKE2LaneCounts<uint32_t, 16> counts(Messages);
  const __m512i last = _mm512_load_si512(counts.Last);
  const __m512i bytes = _mm512_load_si512(counts.Bytes);
  __m512i h[8];
  LoadStates16<8>(States, h);
  for (uint32_t step = 0; step < steps; ++step) {
    __m512i m[16];
    for (int lane = 0; lane < 16; ++lane) m[lane] = _mm512_loadu_si512(BLAKE2LaneBlock<64>(Messages[lane], step));
    Transpose16x16(m);
    const __mmask16 isLast = _mm512_cmpeq_epi32_mask(last, _mm512_set1_epi32(static_cast<int>(step)));
    const __mmask16 active = _mm512_cmpgt_epi32_mask(last, _mm512_set1_epi32(static_cast<int>(step) - 1));
    const __m512i t = _mm512_mask_blend_epi32(isLast, V_SET(64 * (step + 1)), bytes);
    const __m512i f = _mm512_maskz_mov_epi32(isLast, _mm512_set1_epi32(-1));
    BLAKE2_COMPRESS(__m512i, BLAKE2sIV, 10, t, _mm512_setzero_si512(), f, BLAKE2_AVX512_UPDATE)
  }
  StoreStates16<8>(States, h);
}


}  // namespace

const TLanesKernel<uint32_t> BLAKE2sLanesAvx512{"avx512", 16, &BLAKE2sLanesAvx512Run};

OSTREL_AVX512_CODE_END

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
