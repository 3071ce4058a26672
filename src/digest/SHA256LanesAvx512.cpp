// SHA-256 of several independent messages at once, sixteen to an AVX-512 register.
#include <cstdint>

#include "digest/CompressionVariants.h"
#include "digest/SHA256Digest.h"

#ifdef OSTREL_DIGEST_X86

#include "digest/Lanes32X86.h"
#include "digest/SHA256LanesRounds.h"

namespace ostrel::digest_internal {

namespace {

// AVX-512 rotates in one instruction, and one ternary-logic instruction makes Ch, Maj or
// the XOR of three.
#define V_ADD(x, y) _mm512_add_epi32(x, y)
// An aligned load: each row of Lanes must hold 64 bytes, one constant per lane, and start on a
// 64-byte boundary.
#define V_K(t) _mm512_load_si512(kRoundConstants.Lanes[t])
// 0x96 is the truth table of a three-way XOR, 1 where an odd number of inputs is 1: indices 1, 2,
// 4 and 7, so 2 + 4 + 16 + 128.
#define V_XOR3(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0x96)
#define V_S0(x) V_XOR3(_mm512_ror_epi32(x, 2), _mm512_ror_epi32(x, 13), _mm512_ror_epi32(x, 22))
#define V_S1(x) V_XOR3(_mm512_ror_epi32(x, 6), _mm512_ror_epi32(x, 11), _mm512_ror_epi32(x, 25))
#define V_s0(x) V_XOR3(_mm512_ror_epi32(x, 7), _mm512_ror_epi32(x, 18), _mm512_srli_epi32(x, 3))
#define V_s1(x) V_XOR3(_mm512_ror_epi32(x, 17), _mm512_ror_epi32(x, 19), _mm512_srli_epi32(x, 10))
#define V_CH(e, f, g) _mm512_ternarylogic_epi32(e, f, g, 0xca)
// Maj comes straight from a, b and c, so this kernel declares no running bc as the AVX2 one does.
// m is an output, and the macro brings its own semicolon.
#define V_MAJ(m, a, b, c) m = _mm512_ternarylogic_epi32(a, b, c, 0xe8);

OSTREL_AVX512_CODE_BEGIN

OSTREL_TARGET("avx512f,avx512vl,avx512bw") void SHA256LanesAvx512Run(uint32_t* States, const TLaneMessage* Messages) {
  using TVec = __m512i;
  uint32_t counts[16];
  // The loop runs to most, so lanes with fewer blocks go through the rounds too, and the mask
  // discards their results.
  const uint32_t most = LaneBlockCounts(Messages, 16, counts);
  const __m512i blocks = _mm512_loadu_si512(counts);
  __m512i st[8];
  LoadStates16<8>(States, st);
  for (uint32_t step = 0; step < most; ++step) {
    __m512i w[16];
    LoadBlocksBE16(Messages, step, w);
    __m512i a = st[0], b = st[1], c = st[2], d = st[3], e = st[4], f = st[5], g = st[6], h = st[7];
    // The macro takes no arguments and works on the locals here by name, so a to h, w and step
    // cannot be renamed on their own.
    SHA256V_BLOCK
    // Lanes whose message has ended keep their state.
    const __mmask16 active = _mm512_cmpgt_epu32_mask(blocks, _mm512_set1_epi32(static_cast<int>(step)));
    // A clear mask bit keeps the old st value. With counts 2 and 5, step 2 tests 2 > 2 and 5 > 2,
    // so the first lane's digest state stays as step 1 left it.
    st[0] = _mm512_mask_add_epi32(st[0], active, st[0], a);
    st[1] = _mm512_mask_add_epi32(st[1], active, st[1], b);
    st[2] = _mm512_mask_add_epi32(st[2], active, st[2], c);
    st[3] = _mm512_mask_add_epi32(st[3], active, st[3], d);
    st[4] = _mm512_mask_add_epi32(st[4], active, st[4], e);
    st[5] = _mm512_mask_add_epi32(st[5], active, st[5], f);
    st[6] = _mm512_mask_add_epi32(st[6], active, st[6], g);
    st[7] = _mm512_mask_add_epi32(st[7], active, st[7], h);
  }
  // States is written only here, after the last step, so each lane's result stays in st until
  // then.
  StoreStates16<8>(States, st);
}

OSTREL_AVX512_CODE_END

#undef V_ADD
#undef V_K
#undef V_XOR3
#undef V_S0
#undef V_S1
#undef V_s0
#undef V_s1
#undef V_CH
#undef V_MAJ

}  // namespace

// The lane count given here must equal the 16 the kernel uses for counts and its loads.
const TLanesKernel<uint32_t> SHA256LanesAvx512{"avx512", 16, &SHA256LanesAvx512Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
