#pragma once
// The SHA-512 rounds on one message, written once for the portable compression function
// (SHA512Digest.cpp) and the vector ones (SHA512BlocksAvx.cpp, SHA512BlocksAvx2.cpp,
// SHA512BlocksAvx512.cpp), which differ from it only in where the schedule comes from.
// Included only by those four.
#include <cstdint>

#include "digest/CompressionVariants.h"
#include "digest/SHA512Digest.h"

namespace ostrel::digest_internal {

namespace {

inline uint64_t Rotr(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

}  // namespace

}  // namespace ostrel::digest_internal

// One round with the roles of the working variables given by the caller. wk is W[t] + K[t].
// e's successor is formed as (d + h + wk + Ch) + S1 rather than d + T1, which takes one add
// off the chain from e to e. Maj(a, b, c) = ((a ^ b) & (b ^ c)) ^ b, and a ^ b is the next
// round's b ^ c, so it is carried in bc.
#define SHA512_S0(x) (Rotr(x, 28) ^ Rotr(x, 34) ^ Rotr(x, 39))
#define SHA512_S1(x) (Rotr(x, 14) ^ Rotr(x, 18) ^ Rotr(x, 41))
#define SHA512_ROUND(a, b, c, d, e, f, g, h, wk)          \
  {                                                       \
    const uint64_t hkc = h + (wk) + (g ^ (e & (f ^ g)));  \
    const uint64_t s1 = SHA512_S1(e);                     \
    d += hkc;                                             \
    d += s1;                                              \
    h = hkc + s1;                                         \
    const uint64_t ab = a ^ b;                            \
    h += SHA512_S0(a) + ((ab & bc) ^ b);                  \
    bc = ab;                                              \
  }
// Eight rounds bring the roles back to where they started; WK(t) gives W[t] + K[t]. STEP(j),
// for j from t / 2 on, comes before every second round: where a schedule works in between.
#define SHA512_EIGHT_STEPS(t, WK, STEP)              \
  STEP((t) / 2)                                     \
  SHA512_ROUND(a, b, c, d, e, f, g, h, WK((t)))     \
  SHA512_ROUND(h, a, b, c, d, e, f, g, WK((t) + 1)) \
  STEP((t) / 2 + 1)                                 \
  SHA512_ROUND(g, h, a, b, c, d, e, f, WK((t) + 2)) \
  SHA512_ROUND(f, g, h, a, b, c, d, e, WK((t) + 3)) \
  STEP((t) / 2 + 2)                                 \
  SHA512_ROUND(e, f, g, h, a, b, c, d, WK((t) + 4)) \
  SHA512_ROUND(d, e, f, g, h, a, b, c, WK((t) + 5)) \
  STEP((t) / 2 + 3)                                 \
  SHA512_ROUND(c, d, e, f, g, h, a, b, WK((t) + 6)) \
  SHA512_ROUND(b, c, d, e, f, g, h, a, WK((t) + 7))
#define SHA512_NO_STEP(j)
#define SHA512_EIGHT(t, WK) SHA512_EIGHT_STEPS(t, WK, SHA512_NO_STEP)
#define SHA512_LOAD_STATE                                              \
  uint64_t a = State[0], b = State[1], c = State[2], d = State[3];    \
  uint64_t e = State[4], f = State[5], g = State[6], h = State[7];
#define SHA512_ADD_STATE \
  a = State[0] += a;     \
  b = State[1] += b;     \
  c = State[2] += c;     \
  d = State[3] += d;     \
  e = State[4] += e;     \
  f = State[5] += f;     \
  g = State[6] += g;     \
  h = State[7] += h;

#ifdef OSTREL_DIGEST_X86

// x86 with AVX: the schedule runs two words at a time in vector registers, on other execution
// units than the rounds, which read W + K back from a stack array. The rounds use BMI's
// three-operand rotate and and-not. The two versions differ only in the small sigmas:
// AVX-512 VL has a vector rotate and a three-way exclusive or.
//
// Sixteen rounds make one turn of a loop, which the schedule of the next sixteen words rides
// along in; only the last sixteen rounds, which need no schedule, follow it. Written out in
// full, the 80 rounds and the schedule are some 15 KB of instructions, more than the processor's
// cache of decoded instructions holds well: one block then took up to a fifth longer, and by
// how much depended on where the linker happened to put the function.
#define SHA512_AVX_SCHEDULE_STEP(j)                                                              \
  {                                                                                                     \
    __m128i& x = v[(j)]; /* W[t-16], W[t-15]; becomes W[t], W[t+1] */                                 \
    const __m128i w15 = _mm_alignr_epi8(v[((j) + 1) & 7], x, 8);                                        \
    const __m128i w7 = _mm_alignr_epi8(v[((j) + 5) & 7], v[((j) + 4) & 7], 8);                          \
    x = _mm_add_epi64(_mm_add_epi64(x, SHA512_AVX_s0(w15)), _mm_add_epi64(w7, SHA512_AVX_s1(v[((j) + 7) & 7])));             \
    _mm_store_si128(reinterpret_cast<__m128i*>(k + 16 + 2 * (j)),                                       \
                    _mm_add_epi64(x, _mm_load_si128(reinterpret_cast<const __m128i*>(kt + 16 + 2 * (j))))); \
  }
#define SHA512_WK_STACK(t) k[t]
// Sixteen rounds from k, with STEP(0) to STEP(7) of the schedule for the sixteen words after
// them worked in between.
#define SHA512_AVX_SIXTEEN(STEP) \
  SHA512_EIGHT_STEPS(0, SHA512_WK_STACK, STEP) SHA512_EIGHT_STEPS(8, SHA512_WK_STACK, STEP)
// The loop around it: LOAD puts the block's first sixteen words in the schedule's registers
// and their W + K in wk; then four turns of sixteen rounds, and the last sixteen without
// schedule.
#define SHA512_AVX_BLOCKS(LOAD, STEP)                                                          \
  SHA512_LOAD_STATE                                                                           \
  for (; Count != 0; --Count, Blocks += 128) {                                                \
    alignas(32) uint64_t wk[80];                                                              \
    LOAD                                                                                      \
    uint64_t bc = b ^ c;                                                                      \
    uint64_t* k = wk;                                                                         \
    const uint64_t* kt = SHA512K;                                                             \
    for (int turn = 0; turn < 4; ++turn, k += 16, kt += 16) {                                 \
      /* Read W + K through a pointer the compiler cannot trace, so that each round adds */   \
      /* it from memory instead of moving it out of a vector register.                   */   \
      SHA512_OPAQUE(k);                                                                       \
      SHA512_AVX_SIXTEEN(STEP)                                                                \
    }                                                                                         \
    SHA512_OPAQUE(k);                                                                         \
    SHA512_EIGHT(0, SHA512_WK_STACK)                                                          \
    SHA512_EIGHT(8, SHA512_WK_STACK)                                                          \
    SHA512_ADD_STATE                                                                          \
  }
#define SHA512_AVX_LOAD                                                                          \
  __m128i v[8];                                                                                  \
  for (int i = 0; i < 8; ++i) {                                                                  \
    v[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks + 16 * i)), byteSwap); \
    _mm_store_si128(reinterpret_cast<__m128i*>(wk + 2 * i),                                      \
                    _mm_add_epi64(v[i], _mm_load_si128(reinterpret_cast<const __m128i*>(SHA512K + 2 * i)))); \
  }
// The including file defines the small sigmas SHA512_AVX_s0 and SHA512_AVX_s1 on 128-bit vectors.
#define SHA512_AVX_BODY                                                                          \
  const __m128i byteSwap = _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);  \
  SHA512_AVX_BLOCKS(SHA512_AVX_LOAD, SHA512_AVX_SCHEDULE_STEP)

#if defined(__GNUC__) || defined(__clang__)
#define SHA512_OPAQUE(p) __asm__("" : "+r"(p))
#else
#define SHA512_OPAQUE(p) (void)0
#endif

#endif  // OSTREL_DIGEST_X86
