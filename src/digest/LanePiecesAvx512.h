#pragma once
// The AVX-512 counterpart of LanePiecesAvx2.h: lanes in groups of sixteen to a register, each
// block loaded in 16-byte pieces while the rounds of the block before run, and the loop over
// the blocks, for the kernels of MD4, MD5 and RIPEMD-160.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LaneAddresses.h"

#define OSTREL_LANES_AVX512 OSTREL_TARGET("avx512f")

namespace ostrel::digest_internal::lanes_avx512 {

OSTREL_AVX512_CODE_BEGIN

// Transposes the 4 x 4 words in each 128-bit chunk of r[0..3]: word j of chunk k of r[i]
// becomes word i of chunk k of r[j].
OSTREL_LANES_AVX512 inline void Transpose4(__m512i r[4]) {
  const __m512i t0 = _mm512_unpacklo_epi32(r[0], r[1]), t1 = _mm512_unpackhi_epi32(r[0], r[1]);
  const __m512i t2 = _mm512_unpacklo_epi32(r[2], r[3]), t3 = _mm512_unpackhi_epi32(r[2], r[3]);
  r[0] = _mm512_unpacklo_epi64(t0, t2);
  r[1] = _mm512_unpackhi_epi64(t0, t2);
  r[2] = _mm512_unpacklo_epi64(t1, t3);
  r[3] = _mm512_unpackhi_epi64(t1, t3);
}

// Inside a group, lane l sits at element 4 * (l % 4) + l / 4 of a register: the order in
// which Transpose4 leaves four lanes' states or four lanes' 16-byte pieces of a block.
constexpr uint32_t Element(uint32_t Lane) { return 4 * (Lane % 4) + Lane / 4; }

// A group's 16 states of Words words, lane after lane, as one register per word, and back.
// Four words go through Transpose4; any other count word by word, once per call.
template <uint32_t Words>
OSTREL_LANES_AVX512 inline void LoadStates(const uint32_t* States, __m512i s[Words]) {
  if constexpr (Words == 4) {
    for (int i = 0; i < 4; ++i) s[i] = _mm512_loadu_si512(States + 16 * i);
    Transpose4(s);
  } else {
    alignas(64) uint32_t columns[Words][16];
    for (uint32_t lane = 0; lane < 16; ++lane)
      for (uint32_t w = 0; w < Words; ++w) columns[w][Element(lane)] = States[Words * lane + w];
    for (uint32_t w = 0; w < Words; ++w) s[w] = _mm512_load_si512(columns[w]);
  }
}

template <uint32_t Words>
OSTREL_LANES_AVX512 inline void StoreStates(uint32_t* States, __m512i s[Words]) {
  if constexpr (Words == 4) {
    Transpose4(s);
    for (int i = 0; i < 4; ++i) _mm512_storeu_si512(States + 16 * i, s[i]);
  } else {
    alignas(64) uint32_t columns[Words][16];
    for (uint32_t w = 0; w < Words; ++w) _mm512_store_si512(columns[w], s[w]);
    for (uint32_t lane = 0; lane < 16; ++lane)
      for (uint32_t w = 0; w < Words; ++w) States[Words * lane + w] = columns[w][Element(lane)];
  }
}

// One 16-byte piece (bytes Offset to Offset + 15) of the blocks of lanes Lane to Lane + 3.
// Sixteen bytes, not whole blocks: the driver has just written the tail blocks in pieces of
// that size, and a load over several such stores waits until they have reached the cache.
template <uint32_t Lanes>
OSTREL_LANES_AVX512 inline __m512i LoadPieces(const TLaneAddresses<Lanes>& At, uint32_t Lane, uint32_t Offset) {
  auto piece = [&](uint32_t i) { return reinterpret_cast<const __m128i*>(At[Lane + i] + Offset); };
  __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(piece(0)));
  v = _mm512_inserti32x4(v, _mm_loadu_si128(piece(1)), 1);
  v = _mm512_inserti32x4(v, _mm_loadu_si128(piece(2)), 2);
  return _mm512_inserti32x4(v, _mm_loadu_si128(piece(3)), 3);
}

// Words 4 Piece to 4 Piece + 3 of every lane's block into x[g][w]: four lanes' pieces to a
// register, then a transpose inside the 128-bit chunks.
template <uint32_t Groups>
OSTREL_LANES_AVX512 OSTREL_ALWAYS_INLINE void LoadWords(const TLaneAddresses<16 * Groups>& At, uint32_t Piece,
                                                        __m512i x[Groups][16]) {
  for (uint32_t g = 0; g < Groups; ++g) {
    const uint32_t lane = 16 * g, offset = 16 * Piece;
    __m512i r[4] = {LoadPieces(At, lane, offset), LoadPieces(At, lane + 4, offset), LoadPieces(At, lane + 8, offset),
                    LoadPieces(At, lane + 12, offset)};
    Transpose4(r);
    __m512i* w = x[g] + 4 * Piece;
    w[0] = r[0], w[1] = r[1], w[2] = r[2], w[3] = r[3];
  }
}

// Keeps the compiler from reassociating a sum through V: the part of a step that does not
// wait for the previous step must be one value, so that only one add follows the rest.
OSTREL_LANES_AVX512 inline __m512i Settled(__m512i v) {
#if defined(__GNUC__)
  __asm__("" : "+v"(v));
#endif
  return v;
}

// The loads a block's rounds call for, as in LanePiecesAvx2.h.
template <uint32_t Groups>
class TPieceLoads {
 public:
  OSTREL_LANES_AVX512 OSTREL_ALWAYS_INLINE TPieceLoads(TLaneAddresses<16 * Groups>& At, const TLaneMessage* Messages,
                                                       uint32_t* Counts, uint32_t Block, __m512i (*Now)[16],
                                                       __m512i (*Next)[16])
      : FAt(At), FMessages(Messages), FCounts(Counts), FBlock(Block), FMore(Block + 1 < At.Most()), FNow(Now),
        FNext(Next) {}

  // Piece 2 or 3 of the first block, during its first round.
  OSTREL_LANES_AVX512 OSTREL_ALWAYS_INLINE void Rest(uint32_t Piece) {
    if (FBlock == 0) LoadWords<Groups>(FAt, Piece, FNow);
  }

  // Piece 0 to 3 of the next block, in this order after the first round; with piece 0 the
  // first block also counts each lane's blocks.
  OSTREL_LANES_AVX512 OSTREL_ALWAYS_INLINE void Next(uint32_t Piece) {
    if (Piece == 0 && FBlock == 0)
      for (uint32_t lane = 0; lane < 16 * Groups; ++lane)
        FCounts[16 * (lane / 16) + Element(lane % 16)] = FMessages[lane].BodyBlocks + FMessages[lane].TailBlocks;
    if (!FMore) return;
    if (Piece == 0) FAt.Find(FBlock + 1);
    LoadWords<Groups>(FAt, Piece, FNext);
  }

  // The elements of group G whose message has a block here, after Next(0).
  OSTREL_LANES_AVX512 OSTREL_ALWAYS_INLINE __mmask16 Active(uint32_t G) const {
    return _mm512_cmpgt_epu32_mask(_mm512_load_si512(FCounts + 16 * G), _mm512_set1_epi32(static_cast<int>(FBlock)));
  }

 private:
  TLaneAddresses<16 * Groups>& FAt;
  const TLaneMessage* FMessages;
  uint32_t* FCounts;
  const uint32_t FBlock;
  const bool FMore;
  __m512i (*FNow)[16];
  __m512i (*FNext)[16];
};

// As in LanePiecesAvx2.h: the active lanes take Start plus the block's result.
template <uint32_t Words, uint32_t Groups>
OSTREL_LANES_AVX512 OSTREL_ALWAYS_INLINE void AddToStart(__m512i (&s)[Words][Groups],
                                                         const __m512i (&Start)[Words][Groups],
                                                         const TPieceLoads<Groups>& Loads) {
  for (uint32_t g = 0; g < Groups; ++g) {
    const __mmask16 active = Loads.Active(g);
    for (uint32_t i = 0; i < Words; ++i) s[i][g] = _mm512_mask_add_epi32(Start[i][g], active, Start[i][g], s[i][g]);
  }
}

// A kernel's Run over 16 * Groups lanes, with TRounds as in LanePiecesAvx2.h.
template <typename TRounds, uint32_t Groups>
OSTREL_LANES_AVX512 void RunLanes(uint32_t* States, const TLaneMessage* Messages) {
  constexpr uint32_t lanes = 16 * Groups, words = TRounds::StateWords;
  TLaneAddresses<lanes> at(Messages);
  if (at.Most() == 0) return;
  __m512i x[2][Groups][16];
  LoadWords<Groups>(at, 0, x[0]);
  LoadWords<Groups>(at, 1, x[0]);
  __m512i s[words][Groups];
  for (uint32_t g = 0; g < Groups; ++g) {
    __m512i t[words];
    LoadStates<words>(States + 16 * words * g, t);
    for (uint32_t i = 0; i < words; ++i) s[i][g] = t[i];
  }
  alignas(64) uint32_t counts[lanes];  // blocks of each lane, in element order
  for (uint32_t block = 0; block < at.Most(); ++block) {
    TPieceLoads<Groups> loads(at, Messages, counts, block, x[block & 1], x[(block + 1) & 1]);
    TRounds::template Block<Groups>(s, x[block & 1], loads);
  }
  for (uint32_t g = 0; g < Groups; ++g) {
    __m512i t[words];
    for (uint32_t i = 0; i < words; ++i) t[i] = s[i][g];
    StoreStates<words>(States + 16 * words * g, t);
  }
}

OSTREL_AVX512_CODE_END

}  // namespace ostrel::digest_internal::lanes_avx512

#endif  // OSTREL_DIGEST_X86
