// MD5 in AVX2 registers, eight lanes to a register. One group of eight lanes waits on the
// latency of each step; the wider kernel interleaves the steps of two independent groups.
#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

#include "digest/LaneAddresses.h"
#include "digest/MD5Steps.h"

namespace ostrel::digest_internal {

namespace {

#define OSTREL_AVX2 OSTREL_TARGET("avx2")

// Transposes the 4 x 4 words in each 128-bit half of r[0..3]: word j of half k of r[i]
// becomes word i of half k of r[j].
OSTREL_AVX2 inline void Transpose4(__m256i r[4]) {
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

// A group's 8 states, lane after lane, as registers of a, b, c and d, and back.
OSTREL_AVX2 inline void LoadStates(const uint32_t* States, __m256i s[4]) {
  for (int i = 0; i < 4; ++i) s[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(States + 8 * i));
  Transpose4(s);
}

OSTREL_AVX2 inline void StoreStates(uint32_t* States, __m256i s[4]) {
  Transpose4(s);
  for (int i = 0; i < 4; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(States + 8 * i), s[i]);
}

// One 16-byte piece (bytes Offset to Offset + 15) of the blocks of lanes Lane and Lane + 1.
template <uint32_t Lanes>
OSTREL_AVX2 inline __m256i LoadPieces(const TLaneAddresses<Lanes>& At, uint32_t Lane, uint32_t Offset) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At[Lane] + Offset));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(At[Lane + 1] + Offset)), 1);
}

// Words 4 Piece to 4 Piece + 3 of every lane's block into x[g][w]: two lanes' pieces to a
// register, then a transpose inside the 128-bit halves.
template <uint32_t Groups>
OSTREL_AVX2 OSTREL_ALWAYS_INLINE void LoadWords(const TLaneAddresses<8 * Groups>& At, uint32_t Piece,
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
OSTREL_AVX2 inline __m256i Settled(__m256i v) {
#if defined(__GNUC__)
  __asm__("" : "+x"(v));
#endif
  return v;
}

template <int Shift>
OSTREL_AVX2 inline __m256i Rotl(__m256i v) {
  return _mm256_or_si256(_mm256_slli_epi32(v, Shift), _mm256_srli_epi32(v, 32 - Shift));
}

OSTREL_AVX2 inline __m256i Early(__m256i a, __m256i x, uint32_t t) {
  return _mm256_add_epi32(_mm256_add_epi32(a, x), _mm256_set1_epi32(static_cast<int>(t)));
}

// Each step adds what does not wait for b (a, the message word, the constant and any part
// of the round function without b) before the part that does.
template <int Shift>
OSTREL_AVX2 inline __m256i StepF(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x, uint32_t t) {
  const __m256i f = _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d)));
  return _mm256_add_epi32(b, Rotl<Shift>(_mm256_add_epi32(Settled(Early(a, x, t)), f)));
}

// (b & d) | (c & ~d), as the sum of its two disjoint halves.
template <int Shift>
OSTREL_AVX2 inline __m256i StepG(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x, uint32_t t) {
  const __m256i early = Settled(_mm256_add_epi32(Early(a, x, t), _mm256_andnot_si256(d, c)));
  return _mm256_add_epi32(b, Rotl<Shift>(_mm256_add_epi32(early, _mm256_and_si256(b, d))));
}

template <int Shift>
OSTREL_AVX2 inline __m256i StepH(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x, uint32_t t) {
  const __m256i f = _mm256_xor_si256(b, _mm256_xor_si256(c, d));
  return _mm256_add_epi32(b, Rotl<Shift>(_mm256_add_epi32(Settled(Early(a, x, t)), f)));
}

template <int Shift>
OSTREL_AVX2 inline __m256i StepI(__m256i a, __m256i b, __m256i c, __m256i d, __m256i x, uint32_t t) {
  const __m256i f = _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, _mm256_set1_epi32(-1))));
  return _mm256_add_epi32(b, Rotl<Shift>(_mm256_add_epi32(Settled(Early(a, x, t)), f)));
}

template <uint32_t Groups>
OSTREL_AVX2 void MD5LanesAvx2Run(uint32_t* States, const TLaneMessage* Messages) {
  constexpr uint32_t lanes = 8 * Groups;
  TLaneAddresses<lanes> at(Messages);
  const uint32_t most = at.Most();
  if (most == 0) return;
  // As in the AVX-512 kernel: the first steps wait only for the first half of the first
  // block and the states, and each later block loads a piece at a time between the rounds
  // of the block before.
  __m256i x[2][Groups][16];
  LoadWords<Groups>(at, 0, x[0]);
  LoadWords<Groups>(at, 1, x[0]);
  __m256i a[Groups], b[Groups], c[Groups], d[Groups];
  for (uint32_t g = 0; g < Groups; ++g) {
    __m256i s[4];
    LoadStates(States + 32 * g, s);
    a[g] = s[0], b[g] = s[1], c[g] = s[2], d[g] = s[3];
  }
  alignas(32) uint32_t counts[lanes];  // blocks of each lane, in element order
  for (uint32_t block = 0; block < most; ++block) {
    __m256i(*w)[16] = x[block & 1];
    __m256i(*next)[16] = x[(block + 1) & 1];
    const bool more = block + 1 < most;
    __m256i a0[Groups], b0[Groups], c0[Groups], d0[Groups];
    for (uint32_t g = 0; g < Groups; ++g) a0[g] = a[g], b0[g] = b[g], c0[g] = c[g], d0[g] = d[g];

#define STEP(f, a, b, c, d, k, t, s) \
  for (uint32_t g = 0; g < Groups; ++g) a[g] = Step##f<s>(a[g], b[g], c[g], d[g], w[g][k], t);
#define FIRST_ROUND_STEP(f, a, b, c, d, k, t, s) \
  if constexpr (k == 4 || k == 8) { \
    if (block == 0) LoadWords<Groups>(at, k / 4 + 1, w); \
  } \
  STEP(f, a, b, c, d, k, t, s)
    OSTREL_MD5_ROUND1(FIRST_ROUND_STEP)
    if (block == 0)
      for (uint32_t lane = 0; lane < lanes; ++lane)
        counts[8 * (lane / 8) + Element(lane % 8)] = Messages[lane].BodyBlocks + Messages[lane].TailBlocks;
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
      const __m256i active = _mm256_cmpgt_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(counts + 8 * g)),
                                                _mm256_set1_epi32(static_cast<int>(block)));
      a[g] = _mm256_add_epi32(a0[g], _mm256_and_si256(a[g], active));
      b[g] = _mm256_add_epi32(b0[g], _mm256_and_si256(b[g], active));
      c[g] = _mm256_add_epi32(c0[g], _mm256_and_si256(c[g], active));
      d[g] = _mm256_add_epi32(d0[g], _mm256_and_si256(d[g], active));
    }
  }
  for (uint32_t g = 0; g < Groups; ++g) {
    __m256i s[4] = {a[g], b[g], c[g], d[g]};
    StoreStates(States + 32 * g, s);
  }
}

#undef OSTREL_AVX2

}  // namespace

const TLanesKernel<uint32_t> MD5LanesAvx2x8{"avx2-8", 8, &MD5LanesAvx2Run<1>};
const TLanesKernel<uint32_t> MD5LanesAvx2x16{"avx2-16", 16, &MD5LanesAvx2Run<2>};

}  // namespace ostrel::digest_internal

#endif
