// SHA-384 and SHA-512 of several independent messages at once, four to an AVX2 register.
#include "digest/CompressionVariants.h"
#include "digest/SHA512Digest.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/Lanes64X86.h"
#include "digest/SHA512LanesRounds.h"

namespace ostrel::digest_internal {

// AVX2: four lanes. There is no vector rotate; a rotate by whole bytes is a byte shuffle.

namespace {

#define V_ADD(x, y) _mm256_add_epi64(x, y)
#define V_ROR(x, n) _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - (n)))
#define V_XOR3(x, y, z) _mm256_xor_si256(_mm256_xor_si256(x, y), z)
#define V_S0(x) V_XOR3(V_ROR(x, 28), V_ROR(x, 34), V_ROR(x, 39))
#define V_S1(x) V_XOR3(V_ROR(x, 14), V_ROR(x, 18), V_ROR(x, 41))
#define V_s0(x) V_XOR3(V_ROR(x, 1), _mm256_shuffle_epi8(x, ror8), _mm256_srli_epi64(x, 7))
#define V_s1(x) V_XOR3(V_ROR(x, 19), V_ROR(x, 61), _mm256_srli_epi64(x, 6))
#define V_CH(e, f, g) _mm256_xor_si256(g, _mm256_and_si256(e, _mm256_xor_si256(f, g)))
// a ^ b here is b ^ c in the next round, which the compiler keeps instead of computing again.
#define V_MAJ(a, b, c) _mm256_xor_si256(b, _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(b, c)))
#define V_K(t) _mm256_set1_epi64x(static_cast<long long>(SHA512K[t]))

// Lanes whose message has ended keep their state.
#define SHA512_AVX2_UPDATE(q, k, x) s[q][k] = V_ADD(s[q][k], _mm256_and_si256(x, active));

// One group: four lanes are enough to keep the vector units busy here, and a second group
// would not fit the sixteen registers.
OSTREL_TARGET("avx2") void SHA512LanesAvx2Run(uint64_t* States, const TLaneMessage* Messages) {
  constexpr int Groups = 1;
  const __m256i byteSwap =
      _mm256_broadcastsi128_si256(_mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i ror8 =
      _mm256_broadcastsi128_si256(_mm_set_epi8(8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1));
  alignas(32) int64_t counts[4];
  const uint32_t most = CountBlocks<4>(Messages, counts);
  const __m256i countVector = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts));

  __m256i s[Groups][8];  // s[0][k] holds state word k of every lane
  for (int half = 0; half < 2; ++half) {
    __m256i* r = s[0] + 4 * half;
    for (int lane = 0; lane < 4; ++lane)
      r[lane] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(States + 8 * lane + 4 * half));
    Transpose4x4(r[0], r[1], r[2], r[3]);
  }
  for (uint32_t step = 0; step < most; ++step) {
    __m256i w[Groups][16];
    const uint8_t* block[4];
    for (int lane = 0; lane < 4; ++lane) block[lane] = LaneBlock(Messages[lane], step);
    for (int quarter = 0; quarter < 4; ++quarter) {
      __m256i* r = w[0] + 4 * quarter;
      for (int lane = 0; lane < 4; ++lane)
        r[lane] = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block[lane] + 32 * quarter)), byteSwap);
      Transpose4x4(r[0], r[1], r[2], r[3]);
    }
    const __m256i active = _mm256_cmpgt_epi64(countVector, _mm256_set1_epi64x(step));
    SHA512V_BLOCK(__m256i, SHA512_AVX2_UPDATE)
  }
  for (int half = 0; half < 2; ++half) {
    __m256i* r = s[0] + 4 * half;
    Transpose4x4(r[0], r[1], r[2], r[3]);  // r[lane] now holds four of that lane's words
    for (int lane = 0; lane < 4; ++lane)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(States + 8 * lane + 4 * half), r[lane]);
  }
}

#undef SHA512_AVX2_UPDATE
#undef V_ADD
#undef V_ROR
#undef V_XOR3
#undef V_S0
#undef V_S1
#undef V_s0
#undef V_s1
#undef V_CH
#undef V_MAJ
#undef V_K

}  // namespace

const TLanesKernel<uint64_t> SHA512LanesAvx2{"avx2", 4, &SHA512LanesAvx2Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
