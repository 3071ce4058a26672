// SHA-384 and SHA-512 compression with AVX and BMI: the schedule in 128-bit vectors beside
// the scalar rounds (see SHA512Rounds.h).
#include "digest/CompressionVariants.h"
#include "digest/SHA512Digest.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/SHA512Rounds.h"

namespace ostrel::digest_internal {

// The rotation by eight moves whole bytes, which one shuffle does instead of two shifts and
// an or.
#define SHA512_VROR(x, n) _mm_or_si128(_mm_srli_epi64(x, n), _mm_slli_epi64(x, 64 - (n)))
#define SHA512_AVX_s0(x) \
  _mm_xor_si128(_mm_xor_si128(SHA512_VROR(x, 1), _mm_shuffle_epi8(x, rotate8)), _mm_srli_epi64(x, 7))
#define SHA512_AVX_s1(x) _mm_xor_si128(_mm_xor_si128(SHA512_VROR(x, 19), SHA512_VROR(x, 61)), _mm_srli_epi64(x, 6))

OSTREL_TARGET("avx,bmi,bmi2")
void SHA512BlocksAvx(uint64_t* State, const uint8_t* Blocks, size_t Count) {
  const __m128i rotate8 = _mm_set_epi8(8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1);
  SHA512_AVX_BODY
}

#undef SHA512_VROR
#undef SHA512_AVX_s0
#undef SHA512_AVX_s1

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
