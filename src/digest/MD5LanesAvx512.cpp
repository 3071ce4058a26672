// MD5 in AVX-512 registers, sixteen lanes to a register. A step is four dependent
// instructions (ternary logic, add, rotate, add), so one group of sixteen lanes leaves the
// vector units idle most of the time; the wider kernel interleaves the steps of two
// independent groups.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LaneAddresses.h"
#include "digest/MD5Steps.h"

namespace ostrel::digest_internal {

OSTREL_AVX512_CODE_BEGIN

namespace {

#define OSTREL_AVX512 OSTREL_TARGET("avx512f")

// Transposes the 4 x 4 words in each 128-bit chunk of r[0..3]: word j of chunk k of r[i]
// becomes word i of chunk k of r[j].
OSTREL_AVX512 inline void Transpose4(__m512i r[4]) {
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

// A group's 16 states, lane after lane, as registers of a, b, c and d, and back.
OSTREL_AVX512 inline void LoadStates(const uint32_t* States, __m512i s[4]) {
  for (int i = 0; i < 4; ++i) s[i] = _mm512_loadu_si512(States + 16 * i);
  Transpose4(s);
}

OSTREL_AVX512 inline void StoreStates(uint32_t* States, __m512i s[4]) {
  Transpose4(s);
  for (int i = 0; i < 4; ++i) _mm512_storeu_si512(States + 16 * i, s[i]);
}

// One 16-byte piece (bytes Offset to Offset + 15) of the blocks of lanes Lane to Lane + 3.
// Sixteen bytes, not whole blocks: the driver has just written the tail blocks in pieces of
// that size, and a load over several such stores waits until they have reached the cache.
template <uint32_t Lanes>
OSTREL_AVX512 inline __m512i LoadPieces(const TLaneAddresses<Lanes>& At, uint32_t Lane, uint32_t Offset) {
  auto piece = [&](uint32_t i) { return reinterpret_cast<const __m128i*>(At[Lane + i] + Offset); };
  __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(piece(0)));
  v = _mm512_inserti32x4(v, _mm_loadu_si128(piece(1)), 1);
  v = _mm512_inserti32x4(v, _mm_loadu_si128(piece(2)), 2);
  return _mm512_inserti32x4(v, _mm_loadu_si128(piece(3)), 3);
}

// Words 4 Piece to 4 Piece + 3 of every lane's block into x[g][w]: four lanes' pieces to a
// register, then a transpose inside the 128-bit chunks.
template <uint32_t Groups>
OSTREL_AVX512 OSTREL_ALWAYS_INLINE void LoadWords(const TLaneAddresses<16 * Groups>& At, uint32_t Piece,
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

// The ternary-logic tables of the round functions of b, c and d.
constexpr int kRoundF = 0xca;  // (b & c) | (~b & d)
constexpr int kRoundG = 0xe4;  // (b & d) | (c & ~d)
constexpr int kRoundH = 0x96;  // b ^ c ^ d
constexpr int kRoundI = 0x39;  // c ^ (b | ~d)

// Keeps the compiler from reassociating a sum through V: a + x + t must be one value, so that
// only one add follows the round function.
OSTREL_AVX512 inline __m512i Settled(__m512i v) {
#if defined(__GNUC__)
  __asm__("" : "+v"(v));
#endif
  return v;
}

// a + x + t does not wait for the previous step; the round function, one add, the rotate
// and the add of b do.
template <int Function, int Shift>
OSTREL_AVX512 inline __m512i Step(__m512i a, __m512i b, __m512i c, __m512i d, __m512i x, uint32_t t) {
  const __m512i early = Settled(_mm512_add_epi32(_mm512_add_epi32(a, x), _mm512_set1_epi32(static_cast<int>(t))));
  const __m512i f = _mm512_ternarylogic_epi32(b, c, d, Function);
  return _mm512_add_epi32(b, _mm512_rol_epi32(_mm512_add_epi32(early, f), Shift));
}

template <uint32_t Groups>
OSTREL_AVX512 void MD5LanesAvx512Run(uint32_t* States, const TLaneMessage* Messages) {
  constexpr uint32_t lanes = 16 * Groups;
  TLaneAddresses<lanes> at(Messages);
  const uint32_t most = at.Most();
  if (most == 0) return;
  // Only what the first steps need comes before them: the first two pieces of the first
  // block, then the states. The other two pieces load during the first steps; each later
  // block loads a piece at a time between the rounds of the block before, whose steps wait
  // on each other (all at once, the loads would fill the out-of-order window and stall it).
  __m512i x[2][Groups][16];
  LoadWords<Groups>(at, 0, x[0]);
  LoadWords<Groups>(at, 1, x[0]);
  __m512i a[Groups], b[Groups], c[Groups], d[Groups];
  for (uint32_t g = 0; g < Groups; ++g) {
    __m512i s[4];
    LoadStates(States + 64 * g, s);
    a[g] = s[0], b[g] = s[1], c[g] = s[2], d[g] = s[3];
  }
  alignas(64) uint32_t counts[lanes];  // blocks of each lane, in element order
  for (uint32_t block = 0; block < most; ++block) {
    __m512i(*w)[16] = x[block & 1];
    __m512i(*next)[16] = x[(block + 1) & 1];
    const bool more = block + 1 < most;
    __m512i a0[Groups], b0[Groups], c0[Groups], d0[Groups];
    for (uint32_t g = 0; g < Groups; ++g) a0[g] = a[g], b0[g] = b[g], c0[g] = c[g], d0[g] = d[g];

#define STEP(f, a, b, c, d, k, t, s) \
  for (uint32_t g = 0; g < Groups; ++g) a[g] = Step<kRound##f, s>(a[g], b[g], c[g], d[g], w[g][k], t);
#define FIRST_ROUND_STEP(f, a, b, c, d, k, t, s) \
  if constexpr (k == 4 || k == 8) { \
    if (block == 0) LoadWords<Groups>(at, k / 4 + 1, w); \
  } \
  STEP(f, a, b, c, d, k, t, s)
    OSTREL_MD5_ROUND1(FIRST_ROUND_STEP)
    if (block == 0)
      for (uint32_t lane = 0; lane < lanes; ++lane)
        counts[16 * (lane / 16) + Element(lane % 16)] = Messages[lane].BodyBlocks + Messages[lane].TailBlocks;
    if (more) {
      at.Find(block + 1);
      LoadWords<Groups>(at, 0, next);
    }
    OSTREL_MD5_ROUND2(STEP)
    if (more) LoadWords<Groups>(at, 1, next);
    OSTREL_MD5_ROUND3(STEP)
    if (more) LoadWords<Groups>(at, 2, next);
    OSTREL_MD5_ROUND4(STEP)
    if (more) LoadWords<Groups>(at, 3, next);
#undef STEP
#undef FIRST_ROUND_STEP

    // Lanes whose message has ended keep their state.
    for (uint32_t g = 0; g < Groups; ++g) {
      const __mmask16 active = _mm512_cmpgt_epu32_mask(_mm512_load_si512(counts + 16 * g),
                                                       _mm512_set1_epi32(static_cast<int>(block)));
      a[g] = _mm512_mask_add_epi32(a0[g], active, a0[g], a[g]);
      b[g] = _mm512_mask_add_epi32(b0[g], active, b0[g], b[g]);
      c[g] = _mm512_mask_add_epi32(c0[g], active, c0[g], c[g]);
      d[g] = _mm512_mask_add_epi32(d0[g], active, d0[g], d[g]);
    }
  }
  for (uint32_t g = 0; g < Groups; ++g) {
    __m512i s[4] = {a[g], b[g], c[g], d[g]};
    StoreStates(States + 64 * g, s);
  }
}

#undef OSTREL_AVX512

}  // namespace

OSTREL_AVX512_CODE_END

const TLanesKernel<uint32_t> MD5LanesAvx512x16{"avx512-16", 16, &MD5LanesAvx512Run<1>};
const TLanesKernel<uint32_t> MD5LanesAvx512x32{"avx512-32", 32, &MD5LanesAvx512Run<2>};

}  // namespace ostrel::digest_internal

#endif
