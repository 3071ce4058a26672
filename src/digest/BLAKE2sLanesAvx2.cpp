// BLAKE2s of several independent messages at once, eight to an AVX2 register. The sixteen
// working vectors fill the register file; the message words are read from the stack.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/BLAKE2Lanes.h"
#include "digest/Lanes32X86.h"

namespace ostrel::digest_internal {

namespace {

#define OSTREL_AVX2 OSTREL_TARGET("avx2")

// Rotations by 16 and 8 are byte shuffles; by 12 and 7, two shifts.
#define V_ADD(x, y) _mm256_add_epi32(x, y)
#define V_XOR(x, y) _mm256_xor_si256(x, y)
#define V_SET(x) _mm256_set1_epi32(static_cast<int>(x))
// The shuffle rotations name ror16 and ror8, so both must be in scope wherever the rounds expand.
#define V_ROR1(x) _mm256_shuffle_epi8(x, ror16)
#define V_ROR2(x) _mm256_or_si256(_mm256_srli_epi32(x, 12), _mm256_slli_epi32(x, 20))
#define V_ROR3(x) _mm256_shuffle_epi8(x, ror8)
#define V_ROR4(x) _mm256_or_si256(_mm256_srli_epi32(x, 7), _mm256_slli_epi32(x, 25))
// Lanes whose message has ended keep their chain.
#define BLAKE2_AVX2_UPDATE(k, x, y) h[k] = V_XOR(h[k], _mm256_and_si256(V_XOR(x, y), active));

// Advances eight chains together, one 64-byte block per lane and step, for as many steps as the
// longest message needs. States is read once before the loop and written once after it; in between
// the chains live in h, with word k of every lane in h[k].
OSTREL_AVX2 void BLAKE2sLanesAvx2Run(uint32_t* States, const TLaneMessage* Messages) {
  const uint32_t steps = BLAKE2LaneSteps(Messages, 8);
  // When all eight lanes are idle, States is left as it was.
  if (steps == 0) return;
  const __m256i ror16 = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13,  //
                                         2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  const __m256i ror8 = _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12,  //
                                        1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12);
  const TBLAKE2LaneCounts<uint32_t, 8> counts(Messages);
  const __m256i last = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts.Last));
  const __m256i bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts.Bytes));
  __m256i h[8];
  LoadStates8<8>(States, h);
  for (uint32_t step = 0; step < steps; ++step) {
    __m256i m[16];
    // A block spans two registers, so words 0 to 7 and 8 to 15 are loaded and transposed
    // separately, giving m[i] word i of every lane.
    for (int half = 0; half < 2; ++half) {
      __m256i* rows = m + 8 * half;
      for (int lane = 0; lane < 8; ++lane)
        rows[lane] = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(BLAKE2LaneBlock<64>(Messages[lane], step) + 32 * half));
      Transpose8x8(rows);
    }
    const __m256i now = _mm256_set1_epi32(static_cast<int>(step));
    const __m256i isLast = _mm256_cmpeq_epi32(last, now);
    // The comparison is signed, which suits the -1 of an idle lane; body block counts stay far
    // below 2^31 because a message under 4 GiB has fewer than 2^26 blocks of 64 bytes.
    const __m256i active = _mm256_cmpgt_epi32(last, _mm256_set1_epi32(static_cast<int>(step) - 1));
    // For 100 bytes the counter is 64 at step 0 and 100 at step 1, where isLast selects the
    // length.
    const __m256i t = _mm256_blendv_epi8(_mm256_set1_epi32(static_cast<int>(64 * (step + 1))), bytes, isLast);
    // isLast is all ones or zero in each lane, so it also serves as the last-block flag.
    BLAKE2_COMPRESS(__m256i, BLAKE2sIV, 10, t, _mm256_setzero_si256(), isLast, BLAKE2_AVX2_UPDATE)
  }
  StoreStates8<8>(States, h);
}


}  // namespace

const TLanesKernel<uint32_t> BLAKE2sLanesAvx2{"avx2", 8, &BLAKE2sLanesAvx2Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
