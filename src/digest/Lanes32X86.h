#pragma once
// What the x86 kernels for 32-bit words and 64-byte blocks share: the block each lane reads
// at a step, and moving states and blocks between rows (one lane's words) and columns (one
// word of every lane, as the rounds want them).
#include <cstdint>

#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

namespace ostrel::digest_internal {

// Read in the steps after a lane's message has ended; what the rounds make of it is dropped.
alignas(64) inline constexpr uint8_t LaneIdleBlock[64] = {};

// Each lane's block count into Counts; returns the largest.
inline uint32_t LaneBlockCounts(const TLaneMessage* Messages, uint32_t Lanes, uint32_t* Counts) {
  uint32_t most = 0;
  for (uint32_t lane = 0; lane < Lanes; ++lane) {
    Counts[lane] = Messages[lane].BodyBlocks + Messages[lane].TailBlocks;
    most = Counts[lane] > most ? Counts[lane] : most;
  }
  return most;
}

// The block Message reads at Step: its body, then its tail, then the idle block.
inline const uint8_t* LaneBlock(const TLaneMessage& Message, uint32_t Step) {
  if (Step < Message.BodyBlocks) return Message.Body + 64 * size_t{Step};
  if (Step - Message.BodyBlocks < Message.TailBlocks) return Message.Tail + 64 * size_t{Step - Message.BodyBlocks};
  return LaneIdleBlock;
}

// ---------------------------------------------------------------------------------------
// Eight lanes in AVX2 registers

// Row r of the eight rows becomes lane r of the eight columns.
OSTREL_TARGET("avx2") inline void Transpose8x8(__m256i r[8]) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// States of Words (5 or 8) words, lane after lane, as St[word] holding that word of every lane.
template <int Words>
OSTREL_TARGET("avx2") inline void LoadStates8(const uint32_t* States, __m256i St[8]) {
  static_assert(Words == 5 || Words == 8);
  for (int lane = 0; lane < 8; ++lane) {
    const uint32_t* s = States + Words * lane;
    if constexpr (Words == 8) {
      St[lane] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    } else {  // no read past the lane's words: the last lane ends the array
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      St[lane] = _mm256_inserti128_si256(_mm256_castsi128_si256(low), _mm_cvtsi32_si128(static_cast<int>(s[4])), 1);
    }
  }
  Transpose8x8(St);
}

// The reverse of LoadStates8; St is overwritten.
template <int Words>
OSTREL_TARGET("avx2") inline void StoreStates8(uint32_t* States, __m256i St[8]) {
  static_assert(Words == 5 || Words == 8);
  for (int word = Words; word < 8; ++word) St[word] = _mm256_setzero_si256();
  Transpose8x8(St);
  for (int lane = 0; lane < 8; ++lane) {
    uint32_t* s = States + Words * lane;
    if constexpr (Words == 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(s), St[lane]);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s), _mm256_castsi256_si128(St[lane]));
      s[4] = static_cast<uint32_t>(_mm256_extract_epi32(St[lane], 4));
    }
  }
}

// The big-endian words of the block each of the eight lanes reads at Step: W[k] holds word k
// of every lane.
OSTREL_TARGET("avx2") inline void LoadBlocksBE8(const TLaneMessage* Messages, uint32_t Step, __m256i W[16]) {
  const __m256i byteSwap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                            3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  const uint8_t* blocks[8];
  for (int lane = 0; lane < 8; ++lane) blocks[lane] = LaneBlock(Messages[lane], Step);
  for (int half = 0; half < 2; ++half) {
    __m256i* rows = W + 8 * half;
    for (int lane = 0; lane < 8; ++lane)
      rows[lane] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks[lane] + 32 * half));
    Transpose8x8(rows);
  }
  for (int k = 0; k < 16; ++k) W[k] = _mm256_shuffle_epi8(W[k], byteSwap);
}

// ---------------------------------------------------------------------------------------
// Sixteen lanes in AVX-512 registers

OSTREL_AVX512_CODE_BEGIN

// Row r of the sixteen rows becomes lane r of the sixteen columns.
OSTREL_TARGET("avx512f") inline void Transpose16x16(__m512i r[16]) {
  __m512i t[16], u[16];
  for (int i = 0; i < 16; i += 2) {
    t[i] = _mm512_unpacklo_epi32(r[i], r[i + 1]);
    t[i + 1] = _mm512_unpackhi_epi32(r[i], r[i + 1]);
  }
  // u[4 * i + j], 128-bit part k: word 4 * k + j of rows 4 * i .. 4 * i + 3.
  for (int i = 0; i < 16; i += 4) {
    u[i] = _mm512_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm512_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm512_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm512_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  for (int j = 0; j < 4; ++j) {
    const __m512i even01 = _mm512_shuffle_i32x4(u[j], u[4 + j], 0x88);  // parts 0, 2 of each
    const __m512i odd01 = _mm512_shuffle_i32x4(u[j], u[4 + j], 0xdd);   // parts 1, 3 of each
    const __m512i even23 = _mm512_shuffle_i32x4(u[8 + j], u[12 + j], 0x88);
    const __m512i odd23 = _mm512_shuffle_i32x4(u[8 + j], u[12 + j], 0xdd);
    r[j] = _mm512_shuffle_i32x4(even01, even23, 0x88);
    r[4 + j] = _mm512_shuffle_i32x4(odd01, odd23, 0x88);
    r[8 + j] = _mm512_shuffle_i32x4(even01, even23, 0xdd);
    r[12 + j] = _mm512_shuffle_i32x4(odd01, odd23, 0xdd);
  }
}

// States of Words words, lane after lane, as St[word] holding that word of every lane.
template <int Words>
OSTREL_TARGET("avx512f") inline void LoadStates16(const uint32_t* States, __m512i St[Words]) {
  constexpr __mmask16 words = static_cast<__mmask16>((1u << Words) - 1);
  __m512i rows[16];
  for (int lane = 0; lane < 16; ++lane) rows[lane] = _mm512_maskz_loadu_epi32(words, States + Words * lane);
  Transpose16x16(rows);
  for (int word = 0; word < Words; ++word) St[word] = rows[word];
}

// The reverse of LoadStates16.
template <int Words>
OSTREL_TARGET("avx512f") inline void StoreStates16(uint32_t* States, const __m512i St[Words]) {
  constexpr __mmask16 words = static_cast<__mmask16>((1u << Words) - 1);
  __m512i rows[16];
  for (int word = 0; word < 16; ++word) rows[word] = word < Words ? St[word] : _mm512_setzero_si512();
  Transpose16x16(rows);
  for (int lane = 0; lane < 16; ++lane) _mm512_mask_storeu_epi32(States + Words * lane, words, rows[lane]);
}

// The big-endian words of the block each of the sixteen lanes reads at Step: W[k] holds word
// k of every lane.
OSTREL_TARGET("avx512f,avx512bw") inline void LoadBlocksBE16(const TLaneMessage* Messages, uint32_t Step,
                                                             __m512i W[16]) {
  const __m512i byteSwap = _mm512_broadcast_i32x4(_mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  for (int lane = 0; lane < 16; ++lane)
    W[lane] = _mm512_shuffle_epi8(_mm512_loadu_si512(LaneBlock(Messages[lane], Step)), byteSwap);
  Transpose16x16(W);
}

OSTREL_AVX512_CODE_END

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
