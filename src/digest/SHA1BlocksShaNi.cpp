// SHA-1 compression through the x86 SHA instructions.
#include "digest/CompressionVariants.h"
#include "digest/SHA1Digest.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/ShaNiMessage.h"

namespace ostrel::digest_internal {

// SHA-1: 20 groups of four rounds. ABCD holds a, b, c, d with a in the top lane; E carries
// e (top lane) plus the group's message words. sha1nexte derives the next group's e from the
// a of the group before.
#define SHA1_GROUP(g, f)                                                                  \
  {                                                                                       \
    if ((g) >= 4)                                                                         \
      w[(g) & 3] = _mm_sha1msg2_epu32(                                                   \
          _mm_xor_si128(_mm_sha1msg1_epu32(w[(g) & 3], w[((g) + 1) & 3]), w[((g) + 2) & 3]), \
          w[((g) + 3) & 3]);                                                             \
    const __m128i e = (g) == 0 ? _mm_add_epi32(e0, w[0]) : _mm_sha1nexte_epu32(prev, w[(g) & 3]); \
    prev = abcd;                                                                         \
    abcd = _mm_sha1rnds4_epu32(abcd, e, f);                                              \
  }

OSTREL_TARGET("sha,sse4.1,ssse3") void SHA1BlocksShaNi(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State)), 0x1b);
  __m128i e0 = _mm_set_epi32(static_cast<int>(State[4]), 0, 0, 0);
  for (; Count != 0; --Count, Blocks += 64) {
    const __m128i abcdSaved = abcd, e0Saved = e0;
    __m128i w[4], prev = abcd;
    for (int i = 0; i < 4; ++i)
      w[i] = _mm_shuffle_epi8(LoadMessage(Blocks + 16 * i), byteSwap);
    SHA1_GROUP(0, 0) SHA1_GROUP(1, 0) SHA1_GROUP(2, 0) SHA1_GROUP(3, 0) SHA1_GROUP(4, 0)
    SHA1_GROUP(5, 1) SHA1_GROUP(6, 1) SHA1_GROUP(7, 1) SHA1_GROUP(8, 1) SHA1_GROUP(9, 1)
    SHA1_GROUP(10, 2) SHA1_GROUP(11, 2) SHA1_GROUP(12, 2) SHA1_GROUP(13, 2) SHA1_GROUP(14, 2)
    SHA1_GROUP(15, 3) SHA1_GROUP(16, 3) SHA1_GROUP(17, 3) SHA1_GROUP(18, 3) SHA1_GROUP(19, 3)
    e0 = _mm_sha1nexte_epu32(prev, e0Saved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(State), _mm_shuffle_epi32(abcd, 0x1b));
  State[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

#undef SHA1_GROUP

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
