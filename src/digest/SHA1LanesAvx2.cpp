// SHA-1 of several independent messages at once, eight to an AVX2 register.
#include "digest/CompressionVariants.h"
#include "digest/SHA1Digest.h"

#ifdef OSTREL_DIGEST_X86

#include "digest/Lanes32X86.h"
#include "digest/SHA1LanesRounds.h"

namespace ostrel::digest_internal {

namespace {

// AVX2 has no rotate: two shifts and an OR.
#define V_ADD(x, y) _mm256_add_epi32(x, y)
// The intrinsic takes a signed int; the cast keeps the bit pattern of constants above 0x7fffffff,
// such as 0x8f1bbcdc.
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
  // Declares k0 to k3 with type TVec, so the alias has to come first.
  SHA1V_CONSTANTS
  uint32_t counts[8];
  const uint32_t most = LaneBlockCounts(Messages, 8, counts);
  const __m256i blocks = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts));
  // The rounds use only st[0] to st[4], matching the template argument 5.
  __m256i st[8];
  LoadStates8<5>(States, st);
  for (uint32_t step = 0; step < most; ++step) {
    __m256i w[16];
    LoadBlocksBE8(Messages, step, w);
    __m256i a = st[0], b = st[1], c = st[2], d = st[3], e = st[4];
    // The ring form overwrites w as it goes, so 16 vectors are enough, but each schedule word must
    // be evaluated once and in round order.
    SHA1V_ROUNDS(SHA1V_RING_WORD)
    // Lanes whose message has ended keep their state.
    const __m256i active = _mm256_cmpgt_epi32(blocks, _mm256_set1_epi32(static_cast<int>(step)));
    // active is all ones or all zeros per lane, so an ended lane adds 0. With counts 3 and 1, step
    // 1 gives 3 > 1 and 1 > 1: only the first lane advances. The compare is signed, so counts must
    // stay below 2^31.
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

}  // namespace

// The 8 must agree with the lane count used inside the kernel, where counts has eight entries.
const TLanesKernel<uint32_t> SHA1LanesAvx2{"avx2", 8, &SHA1LanesAvx2Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
