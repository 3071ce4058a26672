// SHA-384 and SHA-512 compression as in SHA512BlocksAvx.cpp, with the small sigmas of the
// schedule in AVX-512 VL: a vector rotate and a three-way exclusive or.
#include "digest/CompressionVariants.h"
#include "digest/SHA512Digest.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/SHA512Rounds.h"

namespace ostrel::digest_internal {

#define SHA512_AVX_s0(x) \
  _mm_ternarylogic_epi64(_mm_ror_epi64(x, 1), _mm_ror_epi64(x, 8), _mm_srli_epi64(x, 7), 0x96)
#define SHA512_AVX_s1(x) \
  _mm_ternarylogic_epi64(_mm_ror_epi64(x, 19), _mm_ror_epi64(x, 61), _mm_srli_epi64(x, 6), 0x96)

OSTREL_TARGET("avx,bmi,bmi2,avx512f,avx512vl")
void SHA512BlocksAvx512(uint64_t* State, const uint8_t* Blocks, size_t Count) {
  SHA512_AVX_BODY
}

#undef SHA512_AVX_s0
#undef SHA512_AVX_s1

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
