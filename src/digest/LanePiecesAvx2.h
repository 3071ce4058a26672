#pragma once
// What the AVX2 kernels of the little-endian digests of 64-byte blocks (MD4, MD5, RIPEMD-160)
// share: lanes in groups of eight to a register, each block loaded in 16-byte pieces while
// the rounds of the block before run, and the loop over the blocks. Each kernel supplies the
// rounds of one block (see RunLanes).
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LaneAddresses.h"

#define OSTREL_LANES_AVX2 OSTREL_TARGET("avx2")

namespace ostrel::digest_internal::lanes_avx2 {

// Transposes the 4 x 4 words in each 128-bit half of r[0..3]: word j of half k of r[i]
// becomes word i of half k of r[j].
OSTREL_LANES_AVX2 inline void Transpose4(__m256i r[4]) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  r[0] = _mm256_unpacklo_epi64(t0, t2);
  r[1] = _mm256_unpackhi_epi64(t0, t2);
  r[2] = _mm256_unpacklo_epi64(t1, t3);
  r[3] = _mm256_unpackhi_epi64(t1, t3);
}

// Inside a group, lane l sits at element 4 * (l % 2) + l / 2 of a register: the order in
// which Transpose4 leaves two lanes' states or two lanes' 16-byte pieces of a block.
constexpr uint32_t Element(uint32_t Lane) { return 4 * (Lane % 2) + Lane / 2; }

// A group's 8 states of Words words, lane after lane, as one register per word, and back.
// Four words go through Transpose4; any other count word by word, once per call.
template <uint32_t Words>
OSTREL_LANES_AVX2 inline void LoadStates(const uint32_t* States, __m256i s[Words]) {
  if constexpr (Words == 4) {
    for (int i = 0; i < 4; ++i) s[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(States + 8 * i));
    Transpose4(s);
  } else {
    alignas(32) uint32_t columns[Words][8];
    for (uint32_t lane = 0; lane < 8; ++lane)
      for (uint32_t w = 0; w < Words; ++w) columns[w][Element(lane)] = States[Words * lane + w];
    for (uint32_t w = 0; w < Words; ++w) s[w] = _mm256_load_si256(reinterpret_cast<const __m256i*>(columns[w]));
  }
}

template <uint32_t Words>
OSTREL_LANES_AVX2 inline void StoreStates(uint32_t* States, __m256i s[Words]) {
  if constexpr (Words == 4) {
    Transpose4(s);
    for (int i = 0; i < 4; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(States + 8 * i), s[i]);
  } else {
    alignas(32) uint32_t columns[Words][8];
    for (uint32_t w = 0; w < Words; ++w) _mm256_store_si256(reinterpret_cast<__m256i*>(columns[w]), s[w]);
    for (uint32_t lane = 0; lane < 8; ++lane)
      for (uint32_t w = 0; w < Words; ++w) States[Words * lane + w] = columns[w][Element(lane)];
  }
}

// One 16-byte piece (bytes Offset to Offset + 15) of the blocks of lanes Lane and Lane + 1.
template <uint32_t Lanes>
OSTREL_LANES_AVX2 inline __m256i LoadPieces(const TLaneAddresses<Lanes>& At, uint32_t Lane, uint32_t Offset) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At[Lane] + Offset));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(At[Lane + 1] + Offset)), 1);
}

// Words 4 Piece to 4 Piece + 3 of every lane's block into x[g][w]: two lanes' pieces to a
// register, then a transpose inside the 128-bit halves.
template <uint32_t Groups>
OSTREL_LANES_AVX2 OSTREL_ALWAYS_INLINE void LoadWords(const TLaneAddresses<8 * Groups>& At, uint32_t Piece,
                                                      __m256i x[Groups][16]) {
  for (uint32_t g = 0; g < Groups; ++g) {
    const uint32_t lane = 8 * g, offset = 16 * Piece;
    __m256i r[4] = {LoadPieces(At, lane, offset), LoadPieces(At, lane + 2, offset), LoadPieces(At, lane + 4, offset),
                    LoadPieces(At, lane + 6, offset)};
    Transpose4(r);
    __m256i* w = x[g] + 4 * Piece;
    w[0] = r[0], w[1] = r[1], w[2] = r[2], w[3] = r[3];
  }
}

// Keeps the compiler from reassociating a sum through V: the part of a step that does not
// wait for the previous step must be one value, so that only one add follows the rest.
OSTREL_LANES_AVX2 inline __m256i Settled(__m256i v) {
#if defined(__GNUC__)
  __asm__("" : "+x"(v));
#endif
  return v;
}

// a + x + t: the part of a step that waits for none of the steps before.
OSTREL_LANES_AVX2 inline __m256i Early(__m256i a, __m256i x, uint32_t t) {
  return _mm256_add_epi32(_mm256_add_epi32(a, x), _mm256_set1_epi32(static_cast<int>(t)));
}

template <int Shift>
OSTREL_LANES_AVX2 inline __m256i Rotl(__m256i v) {
  return _mm256_or_si256(_mm256_slli_epi32(v, Shift), _mm256_srli_epi32(v, 32 - Shift));
}

// The loads a block's rounds call for, at the points the rounds choose: only what the first
// steps need comes before them (the first two pieces of the first block, then the states);
// the other two pieces load during the first steps, and each later block loads a piece at a
// time between the rounds of the block before, whose steps wait on each other (all at once,
// the loads would fill the out-of-order window and stall it).
template <uint32_t Groups>
class TPieceLoads {
 public:
  OSTREL_LANES_AVX2 OSTREL_ALWAYS_INLINE TPieceLoads(TLaneAddresses<8 * Groups>& At, const TLaneMessage* Messages,
                                                     uint32_t* Counts, uint32_t Block, __m256i (*Now)[16],
                                                     __m256i (*Next)[16])
      : FAt(At), FMessages(Messages), FCounts(Counts), FBlock(Block), FMore(Block + 1 < At.Most()), FNow(Now),
        FNext(Next) {}

  // Piece 2 or 3 of the first block, during its first round.
  OSTREL_LANES_AVX2 OSTREL_ALWAYS_INLINE void Rest(uint32_t Piece) {
    if (FBlock == 0) LoadWords<Groups>(FAt, Piece, FNow);
  }

  // Piece 0 to 3 of the next block, in this order after the first round; with piece 0 the
  // first block also counts each lane's blocks.
  OSTREL_LANES_AVX2 OSTREL_ALWAYS_INLINE void Next(uint32_t Piece) {
    if (Piece == 0 && FBlock == 0)
      for (uint32_t lane = 0; lane < 8 * Groups; ++lane)
        FCounts[8 * (lane / 8) + Element(lane % 8)] = FMessages[lane].BodyBlocks + FMessages[lane].TailBlocks;
    if (!FMore) return;
    if (Piece == 0) FAt.Find(FBlock + 1);
    LoadWords<Groups>(FAt, Piece, FNext);
  }

  // All ones in the elements of group G whose message has a block here, after Next(0).
  OSTREL_LANES_AVX2 OSTREL_ALWAYS_INLINE __m256i Active(uint32_t G) const {
    return _mm256_cmpgt_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(FCounts + 8 * G)),
                              _mm256_set1_epi32(static_cast<int>(FBlock)));
  }

 private:
  TLaneAddresses<8 * Groups>& FAt;
  const TLaneMessage* FMessages;
  uint32_t* FCounts;
  const uint32_t FBlock;
  const bool FMore;
  __m256i (*FNow)[16];
  __m256i (*FNext)[16];
};

// For MD4 and MD5, whose block adds its result to the states it started from: Start, then
// the states of the lanes with a block here only take Start plus the result.
template <uint32_t Words, uint32_t Groups>
OSTREL_LANES_AVX2 OSTREL_ALWAYS_INLINE void AddToStart(__m256i (&s)[Words][Groups],
                                                       const __m256i (&Start)[Words][Groups],
                                                       const TPieceLoads<Groups>& Loads) {
  for (uint32_t g = 0; g < Groups; ++g) {
    const __m256i active = Loads.Active(g);
    for (uint32_t i = 0; i < Words; ++i) s[i][g] = _mm256_add_epi32(Start[i][g], _mm256_and_si256(s[i][g], active));
  }
}

// A kernel's Run over 8 * Groups lanes. TRounds has StateWords and
// Block<Groups>(s, w, loads): one block of words w[g][0..15] through the states s[word][g],
// leaving the states of the lanes that are not loads.Active as they were, and calling
// loads.Rest(2), loads.Rest(3) during its first round (before it reads those words) and
// loads.Next(0) to Next(3) after it.
template <typename TRounds, uint32_t Groups>
OSTREL_LANES_AVX2 void RunLanes(uint32_t* States, const TLaneMessage* Messages) {
  constexpr uint32_t lanes = 8 * Groups, words = TRounds::StateWords;
  TLaneAddresses<lanes> at(Messages);
  if (at.Most() == 0) return;
  __m256i x[2][Groups][16];
  LoadWords<Groups>(at, 0, x[0]);
  LoadWords<Groups>(at, 1, x[0]);
  __m256i s[words][Groups];
  for (uint32_t g = 0; g < Groups; ++g) {
    __m256i t[words];
    LoadStates<words>(States + 8 * words * g, t);
    for (uint32_t i = 0; i < words; ++i) s[i][g] = t[i];
  }
  alignas(32) uint32_t counts[lanes];  // blocks of each lane, in element order
  for (uint32_t block = 0; block < at.Most(); ++block) {
    TPieceLoads<Groups> loads(at, Messages, counts, block, x[block & 1], x[(block + 1) & 1]);
    TRounds::template Block<Groups>(s, x[block & 1], loads);
  }
  for (uint32_t g = 0; g < Groups; ++g) {
    __m256i t[words];
    for (uint32_t i = 0; i < words; ++i) t[i] = s[i][g];
    StoreStates<words>(States + 8 * words * g, t);
  }
}

}  // namespace ostrel::digest_internal::lanes_avx2

#endif  // OSTREL_DIGEST_X86
