// SHA-384 and SHA-512 of several independent messages at once, one 64-bit word of each
// message per vector lane. One message's rounds wait on each other; the lanes fill that time.
#include "digest/CompressionVariants.h"
#include "digest/SHA512Digest.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

namespace ostrel::digest_internal {

namespace {

alignas(64) constexpr uint8_t kIdle[128] = {};  // read by lanes whose message has ended

// The block a lane reads at a step of its kernel.
inline const uint8_t* LaneBlock(const TLaneMessage& m, uint32_t step) {
  if (step < m.BodyBlocks) return m.Body + 128 * size_t{step};
  if (step - m.BodyBlocks < m.TailBlocks) return m.Tail + 128 * size_t{step - m.BodyBlocks};
  return kIdle;
}

// Blocks per lane into Counts; returns the most of them.
template <uint32_t Lanes, typename TCount>
uint32_t CountBlocks(const TLaneMessage* Messages, TCount (&Counts)[Lanes]) {
  uint32_t most = 0;
  for (uint32_t lane = 0; lane < Lanes; ++lane) {
    const uint32_t blocks = Messages[lane].BodyBlocks + Messages[lane].TailBlocks;
    Counts[lane] = blocks;
    most = blocks > most ? blocks : most;
  }
  return most;
}

}  // namespace

// The rounds, written once over vector operations that each kernel defines as V_ADD, V_S0,
// V_S1, V_CH, V_MAJ, V_s0, V_s1 and V_K(t) (K[t] in every lane), for Groups groups of lanes
// side by side: a group's rounds wait on each other, so where that latency exceeds the cost
// of the operations, a second group fills the time. The working variables are arrays with a
// vector per group; w[group] is that group's ring of sixteen message words, extended in
// place as the rounds go. Sixteen rounds bring both the ring and the roles of the working
// variables back to where they started.
#if defined(__GNUC__)
#define SHA512V_EACH_GROUP _Pragma("GCC unroll 4") for (int q = 0; q < Groups; ++q)
#else
#define SHA512V_EACH_GROUP for (int q = 0; q < Groups; ++q)
#endif
#define SHA512V_ROUND(a, b, c, d, e, f, g, h, t, i)                                                   \
  SHA512V_EACH_GROUP {                                                                                \
    const auto t1 = V_ADD(V_ADD(V_ADD(h[q], V_ADD(w[q][i], V_K((t) + (i)))), V_CH(e[q], f[q], g[q])), \
                          V_S1(e[q]));                                                                \
    d[q] = V_ADD(d[q], t1);                                                                           \
    h[q] = V_ADD(t1, V_ADD(V_S0(a[q]), V_MAJ(a[q], b[q], c[q])));                                     \
  }
#define SHA512V_EXTEND(i)                                                      \
  SHA512V_EACH_GROUP {                                                         \
    w[q][i] = V_ADD(V_ADD(w[q][i], V_s0(w[q][((i) + 1) & 15])),                \
                    V_ADD(w[q][((i) + 9) & 15], V_s1(w[q][((i) + 14) & 15]))); \
  }
#define SHA512V_KEEP(i)
#define SHA512V_SIXTEEN(t, PREPARE)                        \
  PREPARE(0) SHA512V_ROUND(a, b, c, d, e, f, g, h, t, 0)   \
  PREPARE(1) SHA512V_ROUND(h, a, b, c, d, e, f, g, t, 1)   \
  PREPARE(2) SHA512V_ROUND(g, h, a, b, c, d, e, f, t, 2)   \
  PREPARE(3) SHA512V_ROUND(f, g, h, a, b, c, d, e, t, 3)   \
  PREPARE(4) SHA512V_ROUND(e, f, g, h, a, b, c, d, t, 4)   \
  PREPARE(5) SHA512V_ROUND(d, e, f, g, h, a, b, c, t, 5)   \
  PREPARE(6) SHA512V_ROUND(c, d, e, f, g, h, a, b, t, 6)   \
  PREPARE(7) SHA512V_ROUND(b, c, d, e, f, g, h, a, t, 7)   \
  PREPARE(8) SHA512V_ROUND(a, b, c, d, e, f, g, h, t, 8)   \
  PREPARE(9) SHA512V_ROUND(h, a, b, c, d, e, f, g, t, 9)   \
  PREPARE(10) SHA512V_ROUND(g, h, a, b, c, d, e, f, t, 10) \
  PREPARE(11) SHA512V_ROUND(f, g, h, a, b, c, d, e, t, 11) \
  PREPARE(12) SHA512V_ROUND(e, f, g, h, a, b, c, d, t, 12) \
  PREPARE(13) SHA512V_ROUND(d, e, f, g, h, a, b, c, t, 13) \
  PREPARE(14) SHA512V_ROUND(c, d, e, f, g, h, a, b, t, 14) \
  PREPARE(15) SHA512V_ROUND(b, c, d, e, f, g, h, a, t, 15)
// One block in every lane of every group, from state word k in s[group][k] and the message
// words in w[group][0..15]; UPDATE(group, k, x) then adds the result x to state word k.
#define SHA512V_BLOCK(TVector, UPDATE)                                                            \
  TVector a[Groups], b[Groups], c[Groups], d[Groups], e[Groups], f[Groups], g[Groups], h[Groups]; \
  SHA512V_EACH_GROUP {                                                                            \
    a[q] = s[q][0], b[q] = s[q][1], c[q] = s[q][2], d[q] = s[q][3];                               \
    e[q] = s[q][4], f[q] = s[q][5], g[q] = s[q][6], h[q] = s[q][7];                               \
  }                                                                                               \
  SHA512V_SIXTEEN(0, SHA512V_KEEP)                                                                \
  for (int t = 16; t < 80; t += 16) {                                                             \
    SHA512V_SIXTEEN(t, SHA512V_EXTEND)                                                            \
  }                                                                                               \
  SHA512V_EACH_GROUP {                                                                            \
    UPDATE(q, 0, a[q]) UPDATE(q, 1, b[q]) UPDATE(q, 2, c[q]) UPDATE(q, 3, d[q])                   \
    UPDATE(q, 4, e[q]) UPDATE(q, 5, f[q]) UPDATE(q, 6, g[q]) UPDATE(q, 7, h[q])                   \
  }

// ---------------------------------------------------------------------------------------
// AVX2: four lanes. There is no vector rotate; a rotate by whole bytes is a byte shuffle.

namespace {

// Row r of the four rows becomes lane r of the four columns.
OSTREL_TARGET("avx2") inline void Transpose4(__m256i& r0, __m256i& r1, __m256i& r2, __m256i& r3) {
  const __m256i t0 = _mm256_unpacklo_epi64(r0, r1), t1 = _mm256_unpackhi_epi64(r0, r1);
  const __m256i t2 = _mm256_unpacklo_epi64(r2, r3), t3 = _mm256_unpackhi_epi64(r2, r3);
  r0 = _mm256_permute2x128_si256(t0, t2, 0x20);
  r1 = _mm256_permute2x128_si256(t1, t3, 0x20);
  r2 = _mm256_permute2x128_si256(t0, t2, 0x31);
  r3 = _mm256_permute2x128_si256(t1, t3, 0x31);
}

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
    Transpose4(r[0], r[1], r[2], r[3]);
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
      Transpose4(r[0], r[1], r[2], r[3]);
    }
    const __m256i active = _mm256_cmpgt_epi64(countVector, _mm256_set1_epi64x(step));
    SHA512V_BLOCK(__m256i, SHA512_AVX2_UPDATE)
  }
  for (int half = 0; half < 2; ++half) {
    __m256i* r = s[0] + 4 * half;
    Transpose4(r[0], r[1], r[2], r[3]);  // r[lane] now holds four of that lane's words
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

// ---------------------------------------------------------------------------------------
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

// Row r of the eight rows becomes lane r of the eight columns.
OSTREL_TARGET("avx512f,avx512vl") inline void Transpose8(__m512i r[8]) {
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
  static constexpr int kWord[4] = {0, 2, 1, 3};
  for (int k = 0; k < 4; ++k) {
    r[kWord[k]] = _mm512_shuffle_i64x2(u[k], u[k + 4], 0x88);
    r[kWord[k] + 4] = _mm512_shuffle_i64x2(u[k], u[k + 4], 0xdd);
  }
}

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
    Transpose8(s[q]);  // s[q][k] now holds state word k of every lane of the group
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
        Transpose8(r);
      }
      active[q] = _mm512_cmpgt_epu64_mask(countVector[q], _mm512_set1_epi64(step));
    }
    SHA512V_BLOCK(__m512i, SHA512_AVX512_UPDATE)
  }
  for (int q = 0; q < Groups; ++q) {
    Transpose8(s[q]);  // s[q][lane] now holds that lane's state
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

#undef SHA512V_EACH_GROUP
#undef SHA512V_ROUND
#undef SHA512V_EXTEND
#undef SHA512V_KEEP
#undef SHA512V_SIXTEEN
#undef SHA512V_BLOCK

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
