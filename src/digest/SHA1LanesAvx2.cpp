// SHA-1 of several independent messages at once, one message in each 32-bit lane of a vector
// register.
#include "digest/CompressionVariants.h"
#include "digest/SHA1Digest.h"

#ifdef OSTREL_DIGEST_X86

#include "digest/Lanes32X86.h"

namespace ostrel::digest_internal {

namespace {

// The rounds, written once over vector operations each kernel defines: V_ADD, V_ROL, V_XOR4
// and the round functions V_CH, V_PARITY, V_MAJ; k0..k3 are the four constants in every
// lane, and X(t) is round t's schedule word.
// Only the rotate of a waits for the round before; the rest is summed while it runs.
#define SHA1V_ROUND(a, b, c, d, e, f, k, x)                              \
  e = V_ADD(V_ADD(V_ADD(e, V_ADD(x, k)), f(b, c, d)), V_ROL(a, 5));     \
  b = V_ROL(b, 30);
// Five rounds rotate the roles of the working variables back to where they started.
#define SHA1V_FIVE(f, k, X, t)                       \
  SHA1V_ROUND(a, b, c, d, e, f, k, X(t))             \
  SHA1V_ROUND(e, a, b, c, d, f, k, X((t) + 1))       \
  SHA1V_ROUND(d, e, a, b, c, f, k, X((t) + 2))       \
  SHA1V_ROUND(c, d, e, a, b, f, k, X((t) + 3))       \
  SHA1V_ROUND(b, c, d, e, a, f, k, X((t) + 4))
#define SHA1V_TWENTY(f, k, X, t) \
  SHA1V_FIVE(f, k, X, t) SHA1V_FIVE(f, k, X, (t) + 5) SHA1V_FIVE(f, k, X, (t) + 10) SHA1V_FIVE(f, k, X, (t) + 15)
#define SHA1V_ROUNDS(X)                \
  SHA1V_TWENTY(V_CH, k0, X, 0)         \
  SHA1V_TWENTY(V_PARITY, k1, X, 20)    \
  SHA1V_TWENTY(V_MAJ, k2, X, 40)       \
  SHA1V_TWENTY(V_PARITY, k3, X, 60)

// The schedule two ways, each where it measured faster: extended in a ring of 16 as the
// rounds go, or worked out in full before them.
#define SHA1V_XOR_W(u, v, x, y) V_ROL(V_XOR4(u, v, x, y), 1)
#define SHA1V_RING_WORD(t)                                                                      \
  ((t) < 16 ? w[(t) & 15]                                                                       \
            : (w[(t) & 15] = SHA1V_XOR_W(w[(t) & 15], w[((t) + 13) & 15], w[((t) + 8) & 15],  \
                                         w[((t) + 2) & 15])))
#define SHA1V_SCHEDULE                                                            \
  for (int t = 16; t < 80; ++t) w[t] = SHA1V_XOR_W(w[t - 16], w[t - 3], w[t - 8], w[t - 14]);
#define SHA1V_WORD(t) w[t]

#define SHA1V_CONSTANTS                                                                         \
  const TVec k0 = V_K(0x5a827999), k1 = V_K(0x6ed9eba1), k2 = V_K(0x8f1bbcdc), k3 = V_K(0xca62c1d6);

// AVX2 has no rotate: two shifts and an OR.
#define V_ADD(x, y) _mm256_add_epi32(x, y)
#define V_K(k) _mm256_set1_epi32(static_cast<int>(k))
#define V_XOR(x, y) _mm256_xor_si256(x, y)
#define V_AND(x, y) _mm256_and_si256(x, y)
#define V_ROL(x, n) _mm256_or_si256(_mm256_slli_epi32(x, n), _mm256_srli_epi32(x, 32 - (n)))
#define V_XOR4(u, v, x, y) V_XOR(V_XOR(u, v), V_XOR(x, y))
#define V_CH(b, c, d) V_XOR(d, V_AND(b, V_XOR(c, d)))
#define V_PARITY(b, c, d) V_XOR(V_XOR(b, c), d)
#define V_MAJ(b, c, d) _mm256_or_si256(V_AND(b, c), V_AND(d, _mm256_or_si256(b, c)))

OSTREL_TARGET("avx2") void SHA1LanesAvx2Run(uint32_t* States, const TLaneMessage* Messages) {
  using TVec = __m256i;
  SHA1V_CONSTANTS
  uint32_t counts[8];
  const uint32_t most = LaneBlockCounts(Messages, 8, counts);
  const __m256i blocks = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts));
  __m256i st[8];
  LoadStates8<5>(States, st);
  for (uint32_t step = 0; step < most; ++step) {
    __m256i w[16];
    LoadBlocksBE8(Messages, step, w);
    __m256i a = st[0], b = st[1], c = st[2], d = st[3], e = st[4];
    SHA1V_ROUNDS(SHA1V_RING_WORD)
    // Lanes whose message has ended keep their state.
    const __m256i active = _mm256_cmpgt_epi32(blocks, _mm256_set1_epi32(static_cast<int>(step)));
    st[0] = V_ADD(st[0], V_AND(a, active));
    st[1] = V_ADD(st[1], V_AND(b, active));
    st[2] = V_ADD(st[2], V_AND(c, active));
    st[3] = V_ADD(st[3], V_AND(d, active));
    st[4] = V_ADD(st[4], V_AND(e, active));
  }
  StoreStates8<5>(States, st);
}

#undef V_ADD
#undef V_K
#undef V_XOR
#undef V_AND
#undef V_ROL
#undef V_XOR4
#undef V_CH
#undef V_PARITY
#undef V_MAJ

// AVX-512 rotates in one instruction, and one ternary-logic instruction makes each round
// function.
#define V_ADD(x, y) _mm512_add_epi32(x, y)
#define V_K(k) _mm512_set1_epi32(static_cast<int>(k))
#define V_ROL(x, n) _mm512_rol_epi32(x, n)
#define V_XOR4(u, v, x, y) _mm512_xor_si512(_mm512_ternarylogic_epi32(u, v, x, 0x96), y)
#define V_CH(b, c, d) _mm512_ternarylogic_epi32(b, c, d, 0xca)
#define V_PARITY(b, c, d) _mm512_ternarylogic_epi32(b, c, d, 0x96)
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
    __m512i w[80];
    LoadBlocksBE16(Messages, step, w);
    SHA1V_SCHEDULE
    __m512i a = st[0], b = st[1], c = st[2], d = st[3], e = st[4];
    SHA1V_ROUNDS(SHA1V_WORD)
    // Lanes whose message has ended keep their state.
    const __mmask16 active = _mm512_cmpgt_epu32_mask(blocks, _mm512_set1_epi32(static_cast<int>(step)));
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

#undef SHA1V_ROUND
#undef SHA1V_FIVE
#undef SHA1V_TWENTY
#undef SHA1V_ROUNDS
#undef SHA1V_XOR_W
#undef SHA1V_RING_WORD
#undef SHA1V_SCHEDULE
#undef SHA1V_WORD
#undef SHA1V_CONSTANTS

}  // namespace

const TLanesKernel<uint32_t> SHA1LanesAvx2{"avx2", 8, &SHA1LanesAvx2Run};
const TLanesKernel<uint32_t> SHA1LanesAvx512{"avx512", 16, &SHA1LanesAvx512Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
