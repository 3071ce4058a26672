// SHA-256 of several independent messages at once, eight to an AVX2 register.
#include <cstdint>

#include "digest/CompressionVariants.h"
#include "digest/SHA256Digest.h"

#ifdef OSTREL_DIGEST_X86

#include "digest/Lanes32X86.h"
#include "digest/SHA256LanesRounds.h"

namespace ostrel::digest_internal {

namespace {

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

}  // namespace

const TLanesKernel<uint32_t> SHA256LanesAvx2{"avx2", 8, &SHA256LanesAvx2Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
