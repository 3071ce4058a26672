// Keccak-f[1600] of eight independent messages at once, one to each 64-bit lane of an
// AVX-512 register.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LaneAddresses.h"

// GCC 12's AVX-512 intrinsics fill their unused operand from a variable initialised with
// itself, and its uninitialised-use warnings then flag every call inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace ostrel::digest_internal {
namespace {

using TKeccakVector = __m512i;
using TKeccakMask = __mmask8;

OSTREL_TARGET("avx512f") OSTREL_ALWAYS_INLINE __m512i KeccakLoad(const uint64_t* p) { return _mm512_loadu_si512(p); }
OSTREL_TARGET("avx512f") OSTREL_ALWAYS_INLINE void KeccakStore(uint64_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
OSTREL_TARGET("avx512f") OSTREL_ALWAYS_INLINE __mmask8 KeccakBusy(uint32_t Bits) { return static_cast<__mmask8>(Bits); }
OSTREL_TARGET("avx512f") OSTREL_ALWAYS_INLINE __m512i KeccakKeep(__m512i Before, __m512i After, __mmask8 Busy) {
  return _mm512_mask_mov_epi64(Before, Busy, After);
}

// Each word across the lanes in one gather from the lanes' blocks.
template <uint32_t R>
OSTREL_TARGET("avx512f") OSTREL_ALWAYS_INLINE void KeccakWords(const uint8_t* const* At, __m512i (&W)[R]) {
  const __m512i at = _mm512_load_si512(At);
  for (uint32_t k = 0; k < R; ++k) W[k] = _mm512_i64gather_epi64(_mm512_add_epi64(at, _mm512_set1_epi64(8 * k)), nullptr, 1);
}

}  // namespace
}  // namespace ostrel::digest_internal

// Three-input logic makes theta's sums of five two instructions and chi one, and rho's
// rotations are one instruction each.
#define KECCAK_TARGET OSTREL_TARGET("avx512f")
#define KECCAK_LANE __m512i
#define KECCAK_XOR(x, y) _mm512_xor_si512(x, y)
#define KECCAK_XOR5(a, b, c, d, e) \
  _mm512_ternarylogic_epi64(_mm512_ternarylogic_epi64(a, b, c, 0x96), d, e, 0x96)
#define KECCAK_ROL(x, n) _mm512_rol_epi64(x, n)
#define KECCAK_CHI(a, b, c) _mm512_ternarylogic_epi64(a, b, c, 0xd2)
#define KECCAK_IOTA(x, round) _mm512_xor_si512(x, _mm512_set1_epi64(static_cast<long long>(kRoundConstants[round])))

#include "digest/KeccakLanesSteps.h"

namespace ostrel::digest_internal {

const TKeccakLanesKernel KeccakLanesAvx512{"avx512", 8, &KeccakLanesRun<8>};

}  // namespace ostrel::digest_internal

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif  // OSTREL_DIGEST_X86
