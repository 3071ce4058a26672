// Keccak-f[1600] of eight independent messages at once, one to each 64-bit lane of an
// AVX-512 register.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

// GCC 12's AVX-512 intrinsics fill their unused operand from a variable initialised with
// itself, and its uninitialised-use warnings then flag every call inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Three-input logic makes theta's sums of five and chi one or two instructions each, and
// rho's rotations are one instruction.
#define KECCAK_LANE __m512i
#define KECCAK_XOR(x, y) _mm512_xor_si512(x, y)
#define KECCAK_XOR5(a, b, c, d, e) \
  _mm512_ternarylogic_epi64(_mm512_ternarylogic_epi64(a, b, c, 0x96), d, e, 0x96)
#define KECCAK_ROL(x, n) _mm512_rol_epi64(x, n)
#define KECCAK_CHI(a, b, c) _mm512_ternarylogic_epi64(a, b, c, 0xd2)
#define KECCAK_IOTA(x, round) _mm512_xor_si512(x, _mm512_set1_epi64(static_cast<long long>(kRoundConstants[round])))

#include "digest/KeccakLanesSteps.h"

namespace ostrel::digest_internal {

namespace {

OSTREL_TARGET("avx512f") OSTREL_ALWAYS_INLINE void Permute(__m512i* State) { KECCAK_PERMUTE }

OSTREL_TARGET("avx512f") void KeccakLanesAvx512Run(uint64_t* States, const TLaneMessage* Messages, uint32_t RateWords) {
  TKeccakLaneBlocks<8> blocks(Messages, RateWords);
  __m512i state[25];
  for (int k = 0; k < 25; ++k) state[k] = _mm512_loadu_si512(States + 8 * k);
  for (uint32_t step = 0; step < blocks.Most(); ++step) {
    const __m512i at = _mm512_load_si512(blocks.Find(step));
    const __mmask8 active = static_cast<__mmask8>(blocks.Active(step));
    // Lanes whose message has ended read nothing and get their state back afterwards.
    for (uint32_t k = 0; k < RateWords; ++k) {
      const __m512i words = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), active,
                                                        _mm512_add_epi64(at, _mm512_set1_epi64(8 * k)), nullptr, 1);
      state[k] = _mm512_xor_si512(state[k], words);
    }
    const bool all = active == 0xff;
    __m512i before[25];
    if (!all)
      for (int k = 0; k < 25; ++k) before[k] = state[k];
    Permute(state);
    if (!all)
      for (int k = 0; k < 25; ++k) state[k] = _mm512_mask_mov_epi64(before[k], active, state[k]);
  }
  for (int k = 0; k < 25; ++k) _mm512_storeu_si512(States + 8 * k, state[k]);
}

}  // namespace

const TKeccakLanesKernel KeccakLanesAvx512{"avx512", 8, &KeccakLanesAvx512Run};

}  // namespace ostrel::digest_internal

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif  // OSTREL_DIGEST_X86
