// BLAKE2b of several independent messages at once, four to an AVX2 register.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/BLAKE2Lanes.h"
#include "digest/Lanes64X86.h"

namespace ostrel::digest_internal {

namespace {

#define OSTREL_AVX2 OSTREL_TARGET("avx2")

// Rotations by 32 are a word shuffle, by 24 and 16 byte shuffles, and by 63 a doubling with
// the top bit brought down.
#define V_ADD(x, y) _mm256_add_epi64(x, y)
#define V_XOR(x, y) _mm256_xor_si256(x, y)
#define V_SET(x) _mm256_set1_epi64x(static_cast<long long>(x))
// 0xb1 swaps the two 32-bit halves of each 64-bit word.
#define V_ROR1(x) _mm256_shuffle_epi32(x, 0xb1)
#define V_ROR2(x) _mm256_shuffle_epi8(x, ror24)
#define V_ROR3(x) _mm256_shuffle_epi8(x, ror16)
#define V_ROR4(x) _mm256_or_si256(_mm256_srli_epi64(x, 63), _mm256_add_epi64(x, x))
// Lanes whose message has ended keep their chain.
#define BLAKE2_AVX2_UPDATE(k, x, y) h[k] = V_XOR(h[k], _mm256_and_si256(V_XOR(x, y), active));

// Takes the four chains in States, eight words per lane, through their messages in lockstep. A
// register holds the same word of four lanes, so the state is transposed on entry and back on
// exit; a lane that ends early is masked out until the longest is done.
OSTREL_AVX2 void BLAKE2bLanesAvx2Run(uint64_t* States, const TLaneMessage* Messages) {
  const uint32_t steps = BLAKE2LaneSteps(Messages, 4);
  if (steps == 0) return;
  // Result byte i takes byte i + 3 of its 64-bit word, wrapping at 8: a right rotation by 24 in
  // little-endian order. The shuffle works within each 128-bit half, so the pattern appears twice.
  const __m256i ror24 = _mm256_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10,  //
                                         3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10);
  const __m256i ror16 = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9,  //
                                         2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9);
  const TBLAKE2LaneCounts<uint64_t, 4> counts(Messages);
  const __m256i last = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts.Last));
  const __m256i bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts.Bytes));
  __m256i h[8];
  for (int half = 0; half < 2; ++half) {
    __m256i* r = h + 4 * half;
    for (int lane = 0; lane < 4; ++lane)
      r[lane] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(States + 8 * lane + 4 * half));
    Transpose4x4(r[0], r[1], r[2], r[3]);
  }
  for (uint32_t step = 0; step < steps; ++step) {
    __m256i m[16];
    const uint8_t* block[4];
    for (int lane = 0; lane < 4; ++lane) block[lane] = BLAKE2LaneBlock<128>(Messages[lane], step);
    // A quarter is four words of each lane's block; the transpose leaves message word 4 * quarter
    // + i of all four lanes in r[i].
    for (int quarter = 0; quarter < 4; ++quarter) {
      __m256i* r = m + 4 * quarter;
      for (int lane = 0; lane < 4; ++lane)
        r[lane] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block[lane] + 32 * quarter));
      Transpose4x4(r[0], r[1], r[2], r[3]);
    }
    const __m256i now = _mm256_set1_epi64x(step);
    const __m256i isLast = _mm256_cmpeq_epi64(last, now);
    // Signed last > step - 1 stands for last >= step. A lane with two body blocks is active at
    // steps 0, 1 and 2; an idle lane holds -1 and fails already at step 0.
    const __m256i active = _mm256_cmpgt_epi64(last, _mm256_set1_epi64x(int64_t{step} - 1));
    // A 300-byte message counts 128, 256, then 300: the zero padding of its last block stays out
    // of the counter.
    const __m256i t = _mm256_blendv_epi8(_mm256_set1_epi64x(int64_t{128} * (step + 1)), bytes, isLast);
    BLAKE2_COMPRESS(__m256i, BLAKE2bIV, 12, t, _mm256_setzero_si256(), isLast, BLAKE2_AVX2_UPDATE)
  }
  for (int half = 0; half < 2; ++half) {
    __m256i* r = h + 4 * half;
    Transpose4x4(r[0], r[1], r[2], r[3]);  // r[lane] now holds four of that lane's words
    for (int lane = 0; lane < 4; ++lane)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(States + 8 * lane + 4 * half), r[lane]);
  }
}


}  // namespace

const TLanesKernel<uint64_t> BLAKE2bLanesAvx2{"avx2", 4, &BLAKE2bLanesAvx2Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
