#pragma once
// What the x86 kernels for 64-bit words share: moving states and blocks between rows (one
// lane's words) and columns (one word of every lane, as the rounds want them).
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/CompressionVariants.h"

namespace ostrel::digest_internal {

// Row r of the four rows becomes lane r of the four columns.
OSTREL_TARGET("avx2") inline void Transpose4x4(__m256i& r0, __m256i& r1, __m256i& r2, __m256i& r3) {
  const __m256i t0 = _mm256_unpacklo_epi64(r0, r1), t1 = _mm256_unpackhi_epi64(r0, r1);
  const __m256i t2 = _mm256_unpacklo_epi64(r2, r3), t3 = _mm256_unpackhi_epi64(r2, r3);
  r0 = _mm256_permute2x128_si256(t0, t2, 0x20);
  r1 = _mm256_permute2x128_si256(t1, t3, 0x20);
  r2 = _mm256_permute2x128_si256(t0, t2, 0x31);
  r3 = _mm256_permute2x128_si256(t1, t3, 0x31);
}

OSTREL_AVX512_CODE_BEGIN

// Row r of the eight rows becomes lane r of the eight columns.
OSTREL_TARGET("avx512f") inline void Transpose8x8(__m512i r[8]) {
  __m512i t[8], u[8];
  for (int i = 0; i < 8; i += 2) {  // t[i], t[i + 1]: words 0, 2, 4, 6 and 1, 3, 5, 7 of rows i, i + 1
    t[i] = _mm512_unpacklo_epi64(r[i], r[i + 1]);
    t[i + 1] = _mm512_unpackhi_epi64(r[i], r[i + 1]);
  }
  for (int i = 0; i < 8; i += 4)  // pairs of rows i / i + 1 and i + 2 / i + 3, word pairs 0|4, 2|6, 1|5, 3|7
    for (int j = 0; j < 2; ++j) {
      u[i + 2 * j] = _mm512_shuffle_i64x2(t[i + j], t[i + j + 2], 0x88);
      u[i + 2 * j + 1] = _mm512_shuffle_i64x2(t[i + j], t[i + j + 2], 0xdd);
    }
  // u[0] words 0|4, u[1] 2|6, u[2] 1|5, u[3] 3|7 of rows 0 to 3; u[4..7] the same of rows 4 to 7.
  constexpr int word[4] = {0, 2, 1, 3};
  for (int k = 0; k < 4; ++k) {
    r[word[k]] = _mm512_shuffle_i64x2(u[k], u[k + 4], 0x88);
    r[word[k] + 4] = _mm512_shuffle_i64x2(u[k], u[k + 4], 0xdd);
  }
}

OSTREL_AVX512_CODE_END

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
