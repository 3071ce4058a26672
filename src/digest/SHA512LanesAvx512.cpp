// SHA-384 and SHA-512 of several independent messages at once, eight to an AVX-512
// register, in one or two groups.
#include "digest/CompressionVariants.h"
#include "digest/SHA512Digest.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/Lanes64X86.h"
#include "digest/SHA512LanesRounds.h"

namespace ostrel::digest_internal {

// AVX-512: groups of eight lanes, with a vector rotate and three-input logic (Ch, Maj and the
// sums of three rotates in one instruction each). Byte order is swapped with AVX2's byte
// shuffle, since AVX-512 F has none.

// GCC 12's AVX-512 intrinsics fill their unused operand from a variable initialised with
// itself, and its uninitialised-use warnings then flag every call inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

#define V_ADD(x, y) _mm512_add_epi64(x, y)
#define V_XOR3(x, y, z) _mm512_ternarylogic_epi64(x, y, z, 0x96)
#define V_S0(x) V_XOR3(_mm512_ror_epi64(x, 28), _mm512_ror_epi64(x, 34), _mm512_ror_epi64(x, 39))
#define V_S1(x) V_XOR3(_mm512_ror_epi64(x, 14), _mm512_ror_epi64(x, 18), _mm512_ror_epi64(x, 41))
#define V_s0(x) V_XOR3(_mm512_ror_epi64(x, 1), _mm512_ror_epi64(x, 8), _mm512_srli_epi64(x, 7))
#define V_s1(x) V_XOR3(_mm512_ror_epi64(x, 19), _mm512_ror_epi64(x, 61), _mm512_srli_epi64(x, 6))
#define V_CH(e, f, g) _mm512_ternarylogic_epi64(e, f, g, 0xca)
#define V_MAJ(a, b, c) _mm512_ternarylogic_epi64(a, b, c, 0xe8)
#define V_K(t) _mm512_set1_epi64(static_cast<long long>(SHA512K[t]))

// Lanes whose message has ended keep their state.
#define SHA512_AVX512_UPDATE(q, k, x) s[q][k] = _mm512_mask_add_epi64(s[q][k], active[q], s[q][k], x);

// Groups groups of eight lanes.
template <int Groups>
OSTREL_TARGET("avx512f,avx512vl") void SHA512LanesAvx512Groups(uint64_t* States, const TLaneMessage* Messages) {
  const __m256i byteSwap =
      _mm256_broadcastsi128_si256(_mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
  uint32_t counts[8 * Groups];
  const uint32_t most = CountBlocks<8 * Groups>(Messages, counts);
  __m512i countVector[Groups], s[Groups][8];
  for (int q = 0; q < Groups; ++q) {
    countVector[q] = _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + 8 * q)));
    for (int lane = 0; lane < 8; ++lane) s[q][lane] = _mm512_loadu_si512(States + 64 * q + 8 * lane);
    Transpose8x8(s[q]);  // s[q][k] now holds state word k of every lane of the group
  }
  for (uint32_t step = 0; step < most; ++step) {
    __m512i w[Groups][16];
    __mmask8 active[Groups];
    for (int q = 0; q < Groups; ++q) {
      for (int half = 0; half < 2; ++half) {
        __m512i* r = w[q] + 8 * half;
        for (int lane = 0; lane < 8; ++lane) {
          const uint8_t* p = LaneBlock(Messages[8 * q + lane], step) + 64 * half;
          const __m256i lo = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), byteSwap);
          const __m256i hi =
              _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), byteSwap);
          r[lane] = _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
        }
        Transpose8x8(r);
      }
      active[q] = _mm512_cmpgt_epu64_mask(countVector[q], _mm512_set1_epi64(step));
    }
    SHA512V_BLOCK(__m512i, SHA512_AVX512_UPDATE)
  }
  for (int q = 0; q < Groups; ++q) {
    Transpose8x8(s[q]);  // s[q][lane] now holds that lane's state
    for (int lane = 0; lane < 8; ++lane) _mm512_storeu_si512(States + 64 * q + 8 * lane, s[q][lane]);
  }
}

#undef SHA512_AVX512_UPDATE

// Two groups: one group's rounds wait on each other's latency for longer than its operations
// take, and a second group fills that time. A batch that leaves the second group idle runs
// the first alone.
OSTREL_TARGET("avx512f,avx512vl") void SHA512LanesAvx512Run(uint64_t* States, const TLaneMessage* Messages) {
  bool secondIdle = true;
  for (int lane = 8; lane < 16; ++lane)
    secondIdle = secondIdle && Messages[lane].BodyBlocks + Messages[lane].TailBlocks == 0;
  if (secondIdle)
    SHA512LanesAvx512Groups<1>(States, Messages);
  else
    SHA512LanesAvx512Groups<2>(States, Messages);
}

#undef V_ADD
#undef V_XOR3
#undef V_S0
#undef V_S1
#undef V_s0
#undef V_s1
#undef V_CH
#undef V_MAJ
#undef V_K

}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

const TLanesKernel<uint64_t> SHA512LanesAvx512{"avx512", 16, &SHA512LanesAvx512Run};

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
