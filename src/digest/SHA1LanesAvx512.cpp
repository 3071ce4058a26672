// SHA-1 of several independent messages at once, sixteen to an AVX-512 register.
#include "digest/CompressionVariants.h"
#include "digest/SHA1Digest.h"

#ifdef OSTREL_DIGEST_X86

#include "digest/Lanes32X86.h"
#include "digest/SHA1LanesRounds.h"

namespace ostrel::digest_internal {

namespace {

// AVX-512 rotates in one instruction, and one ternary-logic instruction makes each round
// function.
#define V_ADD(x, y) _mm512_add_epi32(x, y)
#define V_K(k) _mm512_set1_epi32(static_cast<int>(k))
#define V_ROL(x, n) _mm512_rol_epi32(x, n)
// Ternary logic takes three inputs, so the fourth word needs a separate XOR.
#define V_XOR4(u, v, x, y) _mm512_xor_si512(_mm512_ternarylogic_epi32(u, v, x, 0x96), y)
// The immediate is a truth table indexed by the bits b, c, d, with b highest. Ch is 1 at indices
// 1, 3, 6 and 7, which gives 2 + 8 + 64 + 128 = 0xca.
#define V_CH(b, c, d) _mm512_ternarylogic_epi32(b, c, d, 0xca)
#define V_PARITY(b, c, d) _mm512_ternarylogic_epi32(b, c, d, 0x96)
// Majority is 1 at indices 3, 5, 6 and 7: 8 + 32 + 64 + 128 = 0xe8.
#define V_MAJ(b, c, d) _mm512_ternarylogic_epi32(b, c, d, 0xe8)

OSTREL_AVX512_CODE_BEGIN

OSTREL_TARGET("avx512f,avx512vl,avx512bw") void SHA1LanesAvx512Run(uint32_t* States, const TLaneMessage* Messages) {
  using TVec = __m512i;
  SHA1V_CONSTANTS
  uint32_t counts[16];
  const uint32_t most = LaneBlockCounts(Messages, 16, counts);
  const __m512i blocks = _mm512_loadu_si512(counts);
  __m512i st[5];
  LoadStates16<5>(States, st);
  for (uint32_t step = 0; step < most; ++step) {
    // All 80 words are kept because the schedule is worked out before the rounds; the load
    // supplies the first 16 and SHA1V_SCHEDULE derives the rest from them.
    __m512i w[80];
    LoadBlocksBE16(Messages, step, w);
    SHA1V_SCHEDULE
    __m512i a = st[0], b = st[1], c = st[2], d = st[3], e = st[4];
    SHA1V_ROUNDS(SHA1V_WORD)
    // Lanes whose message has ended keep their state.
    const __mmask16 active = _mm512_cmpgt_epu32_mask(blocks, _mm512_set1_epi32(static_cast<int>(step)));
    // Where the mask bit is clear, the result is taken from the first argument, the old state. For
    // a lane with 2 blocks, steps 0 and 1 add and step 2 leaves it alone.
    st[0] = _mm512_mask_add_epi32(st[0], active, st[0], a);
    st[1] = _mm512_mask_add_epi32(st[1], active, st[1], b);
    st[2] = _mm512_mask_add_epi32(st[2], active, st[2], c);
    st[3] = _mm512_mask_add_epi32(st[3], active, st[3], d);
    st[4] = _mm512_mask_add_epi32(st[4], active, st[4], e);
  }
  StoreStates16<5>(States, st);
}

OSTREL_AVX512_CODE_END

#undef V_ADD
#undef V_K
#undef V_ROL
#undef V_XOR4
#undef V_CH
#undef V_PARITY
#undef V_MAJ

}  // namespace

// The 16 must match the width of the kernel's counts array and vectors.
const TLanesKernel<uint32_t> SHA1LanesAvx512{"avx512", 16, &SHA1LanesAvx512Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
