// SHA-256 of several independent messages at once, one message in each 32-bit lane of a
// vector register.
#include <cstddef>
#include <cstdint>

#include "digest/CompressionVariants.h"
#include "digest/SHA256Digest.h"

#ifdef OSTREL_DIGEST_X86

#include "digest/Lanes32X86.h"

namespace ostrel::digest_internal {

namespace {

// The round constants repeated across sixteen lanes, for the rounds to add straight from
// memory: a broadcast the compiler builds from an immediate costs two more instructions.
struct TLaneConstants {
  alignas(64) uint32_t Lanes[64][16];
};

constexpr TLaneConstants SpreadOverLanes() {
  TLaneConstants spread{};
  for (size_t t = 0; t < 64; ++t)
    for (uint32_t& lane : spread.Lanes[t]) lane = SHA256K[t];
  return spread;
}

constexpr TLaneConstants kRoundConstants = SpreadOverLanes();

// The rounds, written once over vector operations each kernel defines: V_ADD, V_K(t) (round
// t's constant in every lane), V_S0, V_S1, V_s0, V_s1 (the four sigma functions), V_CH, and
// V_MAJ(m, a, b, c), a statement that sets m. Rounds 0..15 take the block's words; from 16
// on the schedule is extended in a ring of 16 as the rounds go.
#define SHA256V_W(t)                                                 \
  (w[(t) & 15] = V_ADD(V_ADD(w[(t) & 15], V_s0(w[((t) + 1) & 15])), \
                       V_ADD(w[((t) + 9) & 15], V_s1(w[((t) + 14) & 15]))))
#define SHA256V_BLOCKWORD(t) w[t]
// What does not wait for e is summed first, so e's successor is two adds after S1(e).
#define SHA256V_ROUND(a, b, c, d, e, f, g, h, t, x)                                   \
  {                                                                                   \
    const TVec t1 = V_ADD(V_ADD(V_ADD(h, V_ADD(x, V_K(t))), V_CH(e, f, g)), V_S1(e)); \
    TVec maj;                                                                         \
    V_MAJ(maj, a, b, c)                                                               \
    d = V_ADD(d, t1);                                                                 \
    h = V_ADD(t1, V_ADD(V_S0(a), maj));                                               \
  }
#define SHA256V_EIGHT(t, X)                                  \
  SHA256V_ROUND(a, b, c, d, e, f, g, h, (t), X((t)))         \
  SHA256V_ROUND(h, a, b, c, d, e, f, g, (t) + 1, X((t) + 1)) \
  SHA256V_ROUND(g, h, a, b, c, d, e, f, (t) + 2, X((t) + 2)) \
  SHA256V_ROUND(f, g, h, a, b, c, d, e, (t) + 3, X((t) + 3)) \
  SHA256V_ROUND(e, f, g, h, a, b, c, d, (t) + 4, X((t) + 4)) \
  SHA256V_ROUND(d, e, f, g, h, a, b, c, (t) + 5, X((t) + 5)) \
  SHA256V_ROUND(c, d, e, f, g, h, a, b, (t) + 6, X((t) + 6)) \
  SHA256V_ROUND(b, c, d, e, f, g, h, a, (t) + 7, X((t) + 7))
#define SHA256V_BLOCK                    \
  SHA256V_EIGHT(0, SHA256V_BLOCKWORD)    \
  SHA256V_EIGHT(8, SHA256V_BLOCKWORD)    \
  SHA256V_EIGHT(16, SHA256V_W)           \
  SHA256V_EIGHT(24, SHA256V_W)           \
  SHA256V_EIGHT(32, SHA256V_W)           \
  SHA256V_EIGHT(40, SHA256V_W)           \
  SHA256V_EIGHT(48, SHA256V_W)           \
  SHA256V_EIGHT(56, SHA256V_W)

// AVX2 has no rotate: two shifts and an OR. Maj(a, b, c) = ((a ^ b) & (b ^ c)) ^ b, and a ^ b
// is the next round's b ^ c, kept in bc.
#define V_ADD(x, y) _mm256_add_epi32(x, y)
#define V_K(t) _mm256_load_si256(reinterpret_cast<const __m256i*>(kRoundConstants.Lanes[t]))
#define V_XOR(x, y) _mm256_xor_si256(x, y)
#define V_ROR(x, n) _mm256_or_si256(_mm256_srli_epi32(x, n), _mm256_slli_epi32(x, 32 - (n)))
#define V_S0(x) V_XOR(V_XOR(V_ROR(x, 2), V_ROR(x, 13)), V_ROR(x, 22))
#define V_S1(x) V_XOR(V_XOR(V_ROR(x, 6), V_ROR(x, 11)), V_ROR(x, 25))
#define V_s0(x) V_XOR(V_XOR(V_ROR(x, 7), V_ROR(x, 18)), _mm256_srli_epi32(x, 3))
#define V_s1(x) V_XOR(V_XOR(V_ROR(x, 17), V_ROR(x, 19)), _mm256_srli_epi32(x, 10))
#define V_CH(e, f, g) V_XOR(g, _mm256_and_si256(e, V_XOR(f, g)))
#define V_MAJ(m, a, b, c)                            \
  {                                                  \
    const __m256i ab = V_XOR(a, b);                  \
    m = V_XOR(_mm256_and_si256(ab, bc), b);          \
    bc = ab;                                         \
  }

OSTREL_TARGET("avx2") void SHA256LanesAvx2Run(uint32_t* States, const TLaneMessage* Messages) {
  using TVec = __m256i;
  uint32_t counts[8];
  const uint32_t most = LaneBlockCounts(Messages, 8, counts);
  const __m256i blocks = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts));
  __m256i st[8];
  LoadStates8<8>(States, st);
  for (uint32_t step = 0; step < most; ++step) {
    __m256i w[16];
    LoadBlocksBE8(Messages, step, w);
    __m256i a = st[0], b = st[1], c = st[2], d = st[3], e = st[4], f = st[5], g = st[6], h = st[7];
    __m256i bc = V_XOR(b, c);
    SHA256V_BLOCK
    // Lanes whose message has ended keep their state.
    const __m256i active = _mm256_cmpgt_epi32(blocks, _mm256_set1_epi32(static_cast<int>(step)));
    st[0] = V_ADD(st[0], _mm256_and_si256(a, active));
    st[1] = V_ADD(st[1], _mm256_and_si256(b, active));
    st[2] = V_ADD(st[2], _mm256_and_si256(c, active));
    st[3] = V_ADD(st[3], _mm256_and_si256(d, active));
    st[4] = V_ADD(st[4], _mm256_and_si256(e, active));
    st[5] = V_ADD(st[5], _mm256_and_si256(f, active));
    st[6] = V_ADD(st[6], _mm256_and_si256(g, active));
    st[7] = V_ADD(st[7], _mm256_and_si256(h, active));
  }
  StoreStates8<8>(States, st);
}

#undef V_ADD
#undef V_K
#undef V_XOR
#undef V_ROR
#undef V_S0
#undef V_S1
#undef V_s0
#undef V_s1
#undef V_CH
#undef V_MAJ

// AVX-512 rotates in one instruction, and one ternary-logic instruction makes Ch, Maj or
// the XOR of three.
#define V_ADD(x, y) _mm512_add_epi32(x, y)
#define V_K(t) _mm512_load_si512(kRoundConstants.Lanes[t])
#define V_XOR3(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0x96)
#define V_S0(x) V_XOR3(_mm512_ror_epi32(x, 2), _mm512_ror_epi32(x, 13), _mm512_ror_epi32(x, 22))
#define V_S1(x) V_XOR3(_mm512_ror_epi32(x, 6), _mm512_ror_epi32(x, 11), _mm512_ror_epi32(x, 25))
#define V_s0(x) V_XOR3(_mm512_ror_epi32(x, 7), _mm512_ror_epi32(x, 18), _mm512_srli_epi32(x, 3))
#define V_s1(x) V_XOR3(_mm512_ror_epi32(x, 17), _mm512_ror_epi32(x, 19), _mm512_srli_epi32(x, 10))
#define V_CH(e, f, g) _mm512_ternarylogic_epi32(e, f, g, 0xca)
#define V_MAJ(m, a, b, c) m = _mm512_ternarylogic_epi32(a, b, c, 0xe8);

OSTREL_AVX512_CODE_BEGIN

OSTREL_TARGET("avx512f,avx512vl,avx512bw") void SHA256LanesAvx512Run(uint32_t* States, const TLaneMessage* Messages) {
  using TVec = __m512i;
  uint32_t counts[16];
  const uint32_t most = LaneBlockCounts(Messages, 16, counts);
  const __m512i blocks = _mm512_loadu_si512(counts);
  __m512i st[8];
  LoadStates16<8>(States, st);
  for (uint32_t step = 0; step < most; ++step) {
    __m512i w[16];
    LoadBlocksBE16(Messages, step, w);
    __m512i a = st[0], b = st[1], c = st[2], d = st[3], e = st[4], f = st[5], g = st[6], h = st[7];
    SHA256V_BLOCK
    // Lanes whose message has ended keep their state.
    const __mmask16 active = _mm512_cmpgt_epu32_mask(blocks, _mm512_set1_epi32(static_cast<int>(step)));
    st[0] = _mm512_mask_add_epi32(st[0], active, st[0], a);
    st[1] = _mm512_mask_add_epi32(st[1], active, st[1], b);
    st[2] = _mm512_mask_add_epi32(st[2], active, st[2], c);
    st[3] = _mm512_mask_add_epi32(st[3], active, st[3], d);
    st[4] = _mm512_mask_add_epi32(st[4], active, st[4], e);
    st[5] = _mm512_mask_add_epi32(st[5], active, st[5], f);
    st[6] = _mm512_mask_add_epi32(st[6], active, st[6], g);
    st[7] = _mm512_mask_add_epi32(st[7], active, st[7], h);
  }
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

#undef SHA256V_W
#undef SHA256V_BLOCKWORD
#undef SHA256V_ROUND
#undef SHA256V_EIGHT
#undef SHA256V_BLOCK

}  // namespace

const TLanesKernel<uint32_t> SHA256LanesAvx2{"avx2", 8, &SHA256LanesAvx2Run};
const TLanesKernel<uint32_t> SHA256LanesAvx512{"avx512", 16, &SHA256LanesAvx512Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
