// SHA-256 compression through the x86 SHA instructions.
#include "digest/CompressionVariants.h"
#include "digest/SHA256Digest.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/ShaNiMessage.h"

namespace ostrel::digest_internal {

// SHA-256: 16 groups of four rounds on the state split as ABEF and CDGH, the layout that
// sha256rnds2 works on. Each group first extends the schedule by four words when needed.
#define SHA256_GROUP(g)                                                                      \
  {                                                                                          \
    if ((g) >= 4)                                                                            \
      w[(g) & 3] = _mm_sha256msg2_epu32(                                                     \
          _mm_add_epi32(_mm_sha256msg1_epu32(w[(g) & 3], w[((g) + 1) & 3]),                  \
                        _mm_alignr_epi8(w[((g) + 3) & 3], w[((g) + 2) & 3], 4)),             \
          w[((g) + 3) & 3]);                                                                 \
    __m128i m = _mm_add_epi32(w[(g) & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(SHA256K + 4 * (g)))); \
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, m);                                             \
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(m, 0x0e));                    \
  }

// State is in the order a to h on entry and exit; the split layout lives only in registers, so the
// reordering is paid once per call and not once per block.
OSTREL_TARGET("sha,sse4.1,ssse3") void SHA256BlocksShaNi(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  // Reverses the bytes within each 32-bit word and keeps the word order: bytes 61 62 63 80 become
  // 0x61626380.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(State));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(State + 4));
  // Vector names list the lanes from the top down, so a, loaded from the lowest address, comes
  // last in dcba. 0xb1 swaps neighbours and 0x1b reverses all four.
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1b);
  // Shifting the pair cdab:efgh right by 8 bytes joins the low half of cdab to the high half of
  // efgh, giving a, b, e, f.
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);
  for (; Count != 0; --Count, Blocks += 64) {
    const __m128i abefSaved = abef, cdghSaved = cdgh;
    __m128i w[4];
    for (int i = 0; i < 4; ++i)
      w[i] = _mm_shuffle_epi8(LoadMessage(Blocks + 16 * i), byteSwap);
    // Each sha256rnds2 does two rounds from the low two words of m, hence the 0x0e shuffle before
    // the second. Its result is the new ABEF, while the old ABEF serves as the new CDGH, so after
    // two calls both names are right again.
    SHA256_GROUP(0) SHA256_GROUP(1) SHA256_GROUP(2) SHA256_GROUP(3)
    SHA256_GROUP(4) SHA256_GROUP(5) SHA256_GROUP(6) SHA256_GROUP(7)
    SHA256_GROUP(8) SHA256_GROUP(9) SHA256_GROUP(10) SHA256_GROUP(11)
    SHA256_GROUP(12) SHA256_GROUP(13) SHA256_GROUP(14) SHA256_GROUP(15)
    abef = _mm_add_epi32(abef, abefSaved);
    cdgh = _mm_add_epi32(cdgh, cdghSaved);
  }
  // Undoes the split: the blend joins dc to ba for the first four words, and the byte shift joins
  // hg to fe for the last four.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(State), _mm_blend_epi16(feba, dchg, 0xf0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(State + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#undef SHA256_GROUP

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
