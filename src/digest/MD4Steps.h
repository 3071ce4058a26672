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
