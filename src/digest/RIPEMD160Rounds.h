#pragma once
// The 160 steps of RIPEMD-160's compression function, its two lines of five rounds, written
// once for the scalar function and the lane kernels. Each caller defines
// STEP(F, a, b, c, d, e, k, s, K): boolean function F (F1 to F5) turns a into
// ((a + F(b, c, d) + X[k] + K) <<< s) + e, and c into c <<< 10; and names the working
// words of the left line al to el, of the right line ar to er.
#include <cstdint>

namespace ostrel::digest_internal {

// Message word order (r, r') and rotations (s, s') per round, as in the algorithm's
// definition; constant to the compiler, so every index and shift folds away.
inline constexpr uint8_t kLeftWord[5][16] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                      {7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8},
                                      {3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12},
                                      {1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2},
                                      {4, 0, 5, 9, 7, 12, 2, 10, 14, 1, 3, 8, 11, 6, 15, 13}};
inline constexpr uint8_t kRightWord[5][16] = {{5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12},
                                       {6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2},
                                       {15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13},
                                       {8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14},
                                       {12, 15, 10, 4, 1, 5, 8, 7, 6, 2, 13, 14, 0, 3, 9, 11}};
inline constexpr uint8_t kLeftShift[5][16] = {{11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8},
                                       {7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 11, 7, 13, 12},
                                       {11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5},
                                       {11, 12, 14, 15, 14, 15, 9, 8, 9, 14, 5, 6, 8, 6, 5, 12},
                                       {9, 15, 5, 11, 6, 8, 13, 12, 5, 12, 13, 14, 11, 8, 5, 6}};
inline constexpr uint8_t kRightShift[5][16] = {{8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6},
                                        {9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7, 6, 15, 13, 11},
                                        {9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5},
                                        {15, 5, 8, 11, 14, 14, 6, 14, 6, 9, 12, 9, 12, 5, 15, 8},
                                        {8, 5, 12, 9, 12, 5, 14, 6, 8, 13, 6, 5, 15, 13, 11, 11}};

}  // namespace ostrel::digest_internal

// Sixteen steps of one round of one line: word order and shifts of the round; five steps
// bring the roles back (16 = 3 * 5 + 1, so the caller passes the roles in force).
#define OSTREL_RIPEMD160_ROUND(STEP, F, K, a, b, c, d, e, k, s)                               \
  STEP(F, a, b, c, d, e, k[0], s[0], K) STEP(F, e, a, b, c, d, k[1], s[1], K)                 \
  STEP(F, d, e, a, b, c, k[2], s[2], K) STEP(F, c, d, e, a, b, k[3], s[3], K)                 \
  STEP(F, b, c, d, e, a, k[4], s[4], K) STEP(F, a, b, c, d, e, k[5], s[5], K)                 \
  STEP(F, e, a, b, c, d, k[6], s[6], K) STEP(F, d, e, a, b, c, k[7], s[7], K)                 \
  STEP(F, c, d, e, a, b, k[8], s[8], K) STEP(F, b, c, d, e, a, k[9], s[9], K)                 \
  STEP(F, a, b, c, d, e, k[10], s[10], K) STEP(F, e, a, b, c, d, k[11], s[11], K)             \
  STEP(F, d, e, a, b, c, k[12], s[12], K) STEP(F, c, d, e, a, b, k[13], s[13], K)             \
  STEP(F, b, c, d, e, a, k[14], s[14], K) STEP(F, a, b, c, d, e, k[15], s[15], K)

// Round r (1 to 5) of both lines; the left line uses F1 to F5 in turn, the right line the
// reverse. After each round of 16 steps the roles have moved by one place (16 mod 5).
#define OSTREL_RIPEMD160_ROUND1(STEP)                                                               \
  OSTREL_RIPEMD160_ROUND(STEP, F1, 0x00000000u, al, bl, cl, dl, el, kLeftWord[0], kLeftShift[0])   \
  OSTREL_RIPEMD160_ROUND(STEP, F5, 0x50a28be6u, ar, br, cr, dr, er, kRightWord[0], kRightShift[0])
#define OSTREL_RIPEMD160_ROUND2(STEP)                                                               \
  OSTREL_RIPEMD160_ROUND(STEP, F2, 0x5a827999u, el, al, bl, cl, dl, kLeftWord[1], kLeftShift[1])   \
  OSTREL_RIPEMD160_ROUND(STEP, F4, 0x5c4dd124u, er, ar, br, cr, dr, kRightWord[1], kRightShift[1])
#define OSTREL_RIPEMD160_ROUND3(STEP)                                                               \
  OSTREL_RIPEMD160_ROUND(STEP, F3, 0x6ed9eba1u, dl, el, al, bl, cl, kLeftWord[2], kLeftShift[2])   \
  OSTREL_RIPEMD160_ROUND(STEP, F3, 0x6d703ef3u, dr, er, ar, br, cr, kRightWord[2], kRightShift[2])
#define OSTREL_RIPEMD160_ROUND4(STEP)                                                               \
  OSTREL_RIPEMD160_ROUND(STEP, F4, 0x8f1bbcdcu, cl, dl, el, al, bl, kLeftWord[3], kLeftShift[3])   \
  OSTREL_RIPEMD160_ROUND(STEP, F2, 0x7a6d76e9u, cr, dr, er, ar, br, kRightWord[3], kRightShift[3])
#define OSTREL_RIPEMD160_ROUND5(STEP)                                                               \
  OSTREL_RIPEMD160_ROUND(STEP, F5, 0xa953fd4eu, bl, cl, dl, el, al, kLeftWord[4], kLeftShift[4])   \
  OSTREL_RIPEMD160_ROUND(STEP, F1, 0x00000000u, br, cr, dr, er, ar, kRightWord[4], kRightShift[4])
#define OSTREL_RIPEMD160_STEPS(STEP)                                                                \
  OSTREL_RIPEMD160_ROUND1(STEP) OSTREL_RIPEMD160_ROUND2(STEP) OSTREL_RIPEMD160_ROUND3(STEP)          \
  OSTREL_RIPEMD160_ROUND4(STEP) OSTREL_RIPEMD160_ROUND5(STEP)

// Five rounds moved the roles by five places, back to the start: the new state from the
// old, S0 to S4, and both lines' words, each followed by AT (empty, or an index).
#define OSTREL_RIPEMD160_FINISH(ADD3, S0, S1, S2, S3, S4, AT) \
  {                                                          \
    const auto t = ADD3(S1, cl AT, dr AT);                   \
    S1 = ADD3(S2, dl AT, er AT);                             \
    S2 = ADD3(S3, el AT, ar AT);                             \
    S3 = ADD3(S4, al AT, br AT);                             \
    S4 = ADD3(S0, bl AT, cr AT);                             \
    S0 = t;                                                  \
  }

// One block through the lanes of a vector kernel (RIPEMD160LanesAvx2.cpp and ...Avx512.cpp),
// in its Block<Groups>(s, w, loads): s[word][group] the states, w[group][word] the block's
// words, loads its instruction set's TPieceLoads. The kernel defines F1 to F5,
// Step<F, Shift, K>(a, b, c, d, e, x) giving the new a, Rotl<Shift>, Add3 and
// Select(old, new, mask).
#define OSTREL_RIPEMD160_LANE_STEP(F, a, b, c, d, e, k, s, K)                \
  for (uint32_t g = 0; g < Groups; ++g) {                                   \
    a[g] = Step<F, s, K>(a[g], b[g], c[g], d[g], e[g], w[g][k]);            \
    c[g] = Rotl<10>(c[g]);                                                  \
  }
#define OSTREL_RIPEMD160_LANE_BLOCK(TVec)                                   \
  TVec al[Groups], bl[Groups], cl[Groups], dl[Groups], el[Groups];          \
  TVec ar[Groups], br[Groups], cr[Groups], dr[Groups], er[Groups];          \
  for (uint32_t g = 0; g < Groups; ++g) {                                   \
    al[g] = ar[g] = s[0][g];                                                \
    bl[g] = br[g] = s[1][g];                                                \
    cl[g] = cr[g] = s[2][g];                                                \
    dl[g] = dr[g] = s[3][g];                                                \
    el[g] = er[g] = s[4][g];                                                \
  }                                                                         \
  /* The right line reads the last half of the block from its first steps:  \
     the first block's last pieces load before them. */                     \
  loads.Rest(2);                                                            \
  loads.Rest(3);                                                            \
  OSTREL_RIPEMD160_ROUND1(OSTREL_RIPEMD160_LANE_STEP)                       \
  loads.Next(0);                                                            \
  OSTREL_RIPEMD160_ROUND2(OSTREL_RIPEMD160_LANE_STEP)                       \
  loads.Next(1);                                                            \
  OSTREL_RIPEMD160_ROUND3(OSTREL_RIPEMD160_LANE_STEP)                       \
  loads.Next(2);                                                            \
  OSTREL_RIPEMD160_ROUND4(OSTREL_RIPEMD160_LANE_STEP)                       \
  loads.Next(3);                                                            \
  OSTREL_RIPEMD160_ROUND5(OSTREL_RIPEMD160_LANE_STEP)                       \
  /* Lanes whose message has ended keep their state. */                     \
  for (uint32_t g = 0; g < Groups; ++g) {                                   \
    TVec n[5] = {s[0][g], s[1][g], s[2][g], s[3][g], s[4][g]};              \
    OSTREL_RIPEMD160_FINISH(Add3, n[0], n[1], n[2], n[3], n[4], [g])        \
    const auto active = loads.Active(g);                                    \
    for (uint32_t i = 0; i < 5; ++i) s[i][g] = Select(s[i][g], n[i], active); \
  }
