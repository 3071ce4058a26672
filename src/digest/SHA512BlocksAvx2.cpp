// SHA-384 and SHA-512 compression with AVX2 and BMI: the rounds of SHA512Rounds.h, with the
// schedule four words at a time in 256-bit vectors, which takes a fifth fewer vector
// instructions than two at a time. s0 runs over all four words at once; s1 of the first two
// needs the two words before them and s1 of the last two the first two, so it runs twice on
// a 128-bit half.
#include "digest/CompressionVariants.h"
#include "digest/SHA512Digest.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/SHA512Rounds.h"

namespace ostrel::digest_internal {

// The rotation by eight moves whole bytes: one shuffle.
#define SHA512_AVX2_s0(x)                                                                                  \
  _mm256_xor_si256(_mm256_xor_si256(_mm256_srli_epi64(x, 1), _mm256_slli_epi64(x, 63)),                 \
                   _mm256_xor_si256(_mm256_shuffle_epi8(x, rotate8), _mm256_srli_epi64(x, 7)))
#define SHA512_AVX2_s1(x)                                                                                  \
  _mm_xor_si128(_mm_xor_si128(_mm_xor_si128(_mm_srli_epi64(x, 19), _mm_slli_epi64(x, 45)),              \
                              _mm_xor_si128(_mm_srli_epi64(x, 61), _mm_slli_epi64(x, 3))),              \
                _mm_srli_epi64(x, 6))
#define SHA512_AVX2_LOAD                                                                                   \
  __m256i y[4];                                                                                           \
  for (int i = 0; i < 4; ++i) {                                                                           \
    y[i] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Blocks + 32 * i)), byteSwap); \
    _mm256_store_si256(reinterpret_cast<__m256i*>(wk + 4 * i),                                            \
                       _mm256_add_epi64(y[i], _mm256_load_si256(reinterpret_cast<const __m256i*>(SHA512K + 4 * i)))); \
  }
// W[t..t+3] into y[j / 2], which held W[t-16..t-13]; the odd steps have nothing to do.
#define SHA512_AVX2_STEP(j)                                                                                \
  if constexpr ((j) % 2 == 0) {                                                                           \
    __m256i& y0 = y[(j) / 2];                                                                             \
    const __m256i y1 = y[((j) / 2 + 1) & 3], y2 = y[((j) / 2 + 2) & 3], y3 = y[((j) / 2 + 3) & 3];        \
    const __m256i w15 = _mm256_alignr_epi8(_mm256_permute2x128_si256(y0, y1, 0x21), y0, 8);               \
    const __m256i w7 = _mm256_alignr_epi8(_mm256_permute2x128_si256(y2, y3, 0x21), y2, 8);                \
    __m256i w = _mm256_add_epi64(_mm256_add_epi64(y0, SHA512_AVX2_s0(w15)), w7);                          \
    w = _mm256_add_epi64(w, _mm256_zextsi128_si256(SHA512_AVX2_s1(_mm256_extracti128_si256(y3, 1))));     \
    const __m128i high = SHA512_AVX2_s1(_mm256_castsi256_si128(w));                                       \
    y0 = _mm256_add_epi64(w, _mm256_inserti128_si256(_mm256_setzero_si256(), high, 1));                   \
    _mm256_store_si256(reinterpret_cast<__m256i*>(k + 16 + 2 * (j)),                                      \
                       _mm256_add_epi64(y0, _mm256_load_si256(reinterpret_cast<const __m256i*>(kt + 16 + 2 * (j))))); \
  }

OSTREL_TARGET("avx2,bmi,bmi2")
void SHA512BlocksAvx2(uint64_t* State, const uint8_t* Blocks, size_t Count) {
  const __m256i byteSwap = _mm256_broadcastsi128_si256(
      _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i rotate8 = _mm256_broadcastsi128_si256(
      _mm_set_epi8(8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1));
  SHA512_AVX_BLOCKS(SHA512_AVX2_LOAD, SHA512_AVX2_STEP)
}

#undef SHA512_AVX2_s0
#undef SHA512_AVX2_s1
#undef SHA512_AVX2_LOAD
#undef SHA512_AVX2_STEP

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
