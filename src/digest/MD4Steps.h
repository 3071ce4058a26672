#pragma once
// The 48 steps of MD4's compression function (RFC 1320, 3.4) in its three rounds, written
// once for the scalar function and the lane kernels. Each caller defines STEP(f, a, b, c, d,
// k, s): round function f (F, G or H, with its round's constant) turns a into
// (a + f(b, c, d) + X[k] + constant) <<< s.
#define OSTREL_MD4_ROUND1(STEP) \
  STEP(F, a, b, c, d, 0, 3) \
  STEP(F, d, a, b, c, 1, 7) \
  STEP(F, c, d, a, b, 2, 11) \
  STEP(F, b, c, d, a, 3, 19) \
  STEP(F, a, b, c, d, 4, 3) \
  STEP(F, d, a, b, c, 5, 7) \
  STEP(F, c, d, a, b, 6, 11) \
  STEP(F, b, c, d, a, 7, 19) \
  STEP(F, a, b, c, d, 8, 3) \
  STEP(F, d, a, b, c, 9, 7) \
  STEP(F, c, d, a, b, 10, 11) \
  STEP(F, b, c, d, a, 11, 19) \
  STEP(F, a, b, c, d, 12, 3) \
  STEP(F, d, a, b, c, 13, 7) \
  STEP(F, c, d, a, b, 14, 11) \
  STEP(F, b, c, d, a, 15, 19)

#define OSTREL_MD4_ROUND2(STEP) \
  STEP(G, a, b, c, d, 0, 3) \
  STEP(G, d, a, b, c, 4, 5) \
  STEP(G, c, d, a, b, 8, 9) \
  STEP(G, b, c, d, a, 12, 13) \
  STEP(G, a, b, c, d, 1, 3) \
  STEP(G, d, a, b, c, 5, 5) \
  STEP(G, c, d, a, b, 9, 9) \
  STEP(G, b, c, d, a, 13, 13) \
  STEP(G, a, b, c, d, 2, 3) \
  STEP(G, d, a, b, c, 6, 5) \
  STEP(G, c, d, a, b, 10, 9) \
  STEP(G, b, c, d, a, 14, 13) \
  STEP(G, a, b, c, d, 3, 3) \
  STEP(G, d, a, b, c, 7, 5) \
  STEP(G, c, d, a, b, 11, 9) \
  STEP(G, b, c, d, a, 15, 13)

#define OSTREL_MD4_ROUND3(STEP) \
  STEP(H, a, b, c, d, 0, 3) \
  STEP(H, d, a, b, c, 8, 9) \
  STEP(H, c, d, a, b, 4, 11) \
  STEP(H, b, c, d, a, 12, 15) \
  STEP(H, a, b, c, d, 2, 3) \
  STEP(H, d, a, b, c, 10, 9) \
  STEP(H, c, d, a, b, 6, 11) \
  STEP(H, b, c, d, a, 14, 15) \
  STEP(H, a, b, c, d, 1, 3) \
  STEP(H, d, a, b, c, 9, 9) \
  STEP(H, c, d, a, b, 5, 11) \
  STEP(H, b, c, d, a, 13, 15) \
  STEP(H, a, b, c, d, 3, 3) \
  STEP(H, d, a, b, c, 11, 9) \
  STEP(H, c, d, a, b, 7, 11) \
  STEP(H, b, c, d, a, 15, 15)

#define OSTREL_MD4_STEPS(STEP) OSTREL_MD4_ROUND1(STEP) OSTREL_MD4_ROUND2(STEP) OSTREL_MD4_ROUND3(STEP)

// One block through the lanes of a vector kernel (MD4LanesAvx2.cpp, MD4LanesAvx512.cpp), in
// its Block<Groups>(s, w, loads): s[word][group] the states, w[group][word] the block's
// words, loads its instruction set's TPieceLoads. The kernel defines StepF, StepG and
// StepH<Shift>(a, b, c, d, x) and AddToStart. The next block loads between the rounds.
#define OSTREL_MD4_LANE_STEP(f, a, b, c, d, k, s) \
  for (uint32_t g = 0; g < Groups; ++g) a[g] = Step##f<s>(a[g], b[g], c[g], d[g], w[g][k]);
#define OSTREL_MD4_LANE_FIRST_STEP(f, a, b, c, d, k, s) \
  if constexpr (k == 4 || k == 8) loads.Rest(k / 4 + 1); \
  OSTREL_MD4_LANE_STEP(f, a, b, c, d, k, s)
#define OSTREL_MD4_LANE_BLOCK(TVec)                               \
  TVec(&a)[Groups] = s[0];                                        \
  TVec(&b)[Groups] = s[1];                                        \
  TVec(&c)[Groups] = s[2];                                        \
  TVec(&d)[Groups] = s[3];                                        \
  TVec start[4][Groups];                                          \
  for (uint32_t i = 0; i < 4; ++i)                                \
    for (uint32_t g = 0; g < Groups; ++g) start[i][g] = s[i][g];  \
  OSTREL_MD4_ROUND1(OSTREL_MD4_LANE_FIRST_STEP)                   \
  loads.Next(0);                                                  \
  loads.Next(1);                                                  \
  OSTREL_MD4_ROUND2(OSTREL_MD4_LANE_STEP)                         \
  loads.Next(2);                                                  \
  OSTREL_MD4_ROUND3(OSTREL_MD4_LANE_STEP)                         \
  loads.Next(3);                                                  \
  /* Lanes whose message has ended keep their state. */           \
  AddToStart(s, start, loads);
