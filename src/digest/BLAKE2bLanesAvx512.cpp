// BLAKE2b of several independent messages at once, eight to an AVX-512 register, with a
// vector rotate for every rotation of G.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/BLAKE2Lanes.h"
#include "digest/Lanes64X86.h"

namespace ostrel::digest_internal {

OSTREL_AVX512_CODE_BEGIN

namespace {

#define V_ADD(x, y) _mm512_add_epi64(x, y)
#define V_XOR(x, y) _mm512_xor_si512(x, y)
#define V_SET(x) _mm512_set1_epi64(static_cast<long long>(x))
#define V_ROR1(x) _mm512_ror_epi64(x, 32)
#define V_ROR2(x) _mm512_ror_epi64(x, 24)
#define V_ROR3(x) _mm512_ror_epi64(x, 16)
#define V_ROR4(x) _mm512_ror_epi64(x, 63)
// Lanes whose message has ended keep their chain.
#define BLAKE2_AVX512_UPDATE(k, x, y) h[k] = _mm512_mask_ternarylogic_epi64(h[k], active, x, y, 0x96);

OSTREL_TARGET("avx512f") void BLAKE2bLanesAvx512Run(uint64_t* States, const TLaneMessage* Messages) {
  const uint32_t steps = BLAKE2LaneSteps(Messages, 8);
  if (steps == 0) return;
  const TBLAKE2LaneCounts<uint64_t, 8> counts(Messages);
  const __m512i last = _mm512_load_si512(counts.Last);
  const __m512i bytes = _mm512_load_si512(counts.Bytes);
  __m512i h[8];
  for (int lane = 0; lane < 8; ++lane) h[lane] = _mm512_loadu_si512(States + 8 * lane);
  Transpose8x8(h);  // h[k] now holds chain word k of every lane
  for (uint32_t step = 0; step < steps; ++step) {
    __m512i m[16];
    for (int half = 0; half < 2; ++half) {
      __m512i* rows = m + 8 * half;
      for (int lane = 0; lane < 8; ++lane)
        rows[lane] = _mm512_loadu_si512(BLAKE2LaneBlock<128>(Messages[lane], step) + 64 * half);
      Transpose8x8(rows);
    }
    const __mmask8 isLast = _mm512_cmpeq_epi64_mask(last, _mm512_set1_epi64(step));
    const __mmask8 active = _mm512_cmpgt_epi64_mask(last, _mm512_set1_epi64(int64_t{step} - 1));
    const __m512i t = _mm512_mask_blend_epi64(isLast, V_SET(uint64_t{128} * (step + 1)), bytes);
    const __m512i f = _mm512_maskz_mov_epi64(isLast, _mm512_set1_epi64(-1));
    BLAKE2_COMPRESS(__m512i, BLAKE2bIV, 12, t, _mm512_setzero_si512(), f, BLAKE2_AVX512_UPDATE)
  }
  Transpose8x8(h);  // h[lane] now holds that lane's chain
  for (int lane = 0; lane < 8; ++lane) _mm512_storeu_si512(States + 8 * lane, h[lane]);
}


}  // namespace

const TLanesKernel<uint64_t> BLAKE2bLanesAvx512{"avx512", 8, &BLAKE2bLanesAvx512Run};

OSTREL_AVX512_CODE_END

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
