#pragma once
// The BLAKE2 rounds, written once for the portable compression (BLAKE2Digest.cpp) and the
// AVX2 and AVX-512 lanes kernels of BLAKE2s and BLAKE2b, over operations each defines: V_ADD,
// V_XOR, V_SET(x) (x in every lane) and V_ROR1 to V_ROR4, the four rotations of G (16, 12, 8,
// 7 for BLAKE2s; 32, 24, 16, 63 for BLAKE2b). v0 to v15 are the working values, m[16] the
// message words.
#include "digest/BLAKE2Digest.h"

#define BLAKE2_G(a, b, c, d, x, y) \
  a = V_ADD(V_ADD(a, x), b);       \
  d = V_ROR1(V_XOR(d, a));         \
  c = V_ADD(c, d);                 \
  b = V_ROR2(V_XOR(b, c));         \
  a = V_ADD(V_ADD(a, y), b);       \
  d = V_ROR3(V_XOR(d, a));         \
  c = V_ADD(c, d);                 \
  b = V_ROR4(V_XOR(b, c));
#define BLAKE2_ROUND(r)                                                     \
  BLAKE2_G(v0, v4, v8, v12, m[BLAKE2Sigma[r][0]], m[BLAKE2Sigma[r][1]])     \
  BLAKE2_G(v1, v5, v9, v13, m[BLAKE2Sigma[r][2]], m[BLAKE2Sigma[r][3]])     \
  BLAKE2_G(v2, v6, v10, v14, m[BLAKE2Sigma[r][4]], m[BLAKE2Sigma[r][5]])    \
  BLAKE2_G(v3, v7, v11, v15, m[BLAKE2Sigma[r][6]], m[BLAKE2Sigma[r][7]])    \
  BLAKE2_G(v0, v5, v10, v15, m[BLAKE2Sigma[r][8]], m[BLAKE2Sigma[r][9]])    \
  BLAKE2_G(v1, v6, v11, v12, m[BLAKE2Sigma[r][10]], m[BLAKE2Sigma[r][11]])  \
  BLAKE2_G(v2, v7, v8, v13, m[BLAKE2Sigma[r][12]], m[BLAKE2Sigma[r][13]])   \
  BLAKE2_G(v3, v4, v9, v14, m[BLAKE2Sigma[r][14]], m[BLAKE2Sigma[r][15]])
// One compression of type TValue (a word, or a vector of one word per lane) from the chain
// h[0..7], the counter words t0 and t1 and the last-block flag f (all ones or zero); IV is the
// algorithm's initial value, Rounds 10 or 12. UPDATE(k, x, y) then folds the working values x
// and y (v_k and v_k+8) into chain word k.
#define BLAKE2_COMPRESS(TValue, IV, Rounds, t0, t1, f, UPDATE)                                      \
  {                                                                                                 \
    TValue v0 = h[0], v1 = h[1], v2 = h[2], v3 = h[3], v4 = h[4], v5 = h[5], v6 = h[6], v7 = h[7];  \
    TValue v8 = V_SET(IV[0]), v9 = V_SET(IV[1]), v10 = V_SET(IV[2]), v11 = V_SET(IV[3]);            \
    TValue v12 = V_XOR(V_SET(IV[4]), t0), v13 = V_XOR(V_SET(IV[5]), t1);                            \
    TValue v14 = V_XOR(V_SET(IV[6]), f), v15 = V_SET(IV[7]);                                        \
    BLAKE2_ROUND(0)                                                                                 \
    BLAKE2_ROUND(1)                                                                                 \
    BLAKE2_ROUND(2)                                                                                 \
    BLAKE2_ROUND(3)                                                                                 \
    BLAKE2_ROUND(4)                                                                                 \
    BLAKE2_ROUND(5)                                                                                 \
    BLAKE2_ROUND(6)                                                                                 \
    BLAKE2_ROUND(7)                                                                                 \
    BLAKE2_ROUND(8)                                                                                 \
    BLAKE2_ROUND(9)                                                                                 \
    if constexpr ((Rounds) == 12) {                                                                 \
      BLAKE2_ROUND(0)                                                                               \
      BLAKE2_ROUND(1)                                                                               \
    }                                                                                               \
    UPDATE(0, v0, v8) UPDATE(1, v1, v9) UPDATE(2, v2, v10) UPDATE(3, v3, v11)                       \
    UPDATE(4, v4, v12) UPDATE(5, v5, v13) UPDATE(6, v6, v14) UPDATE(7, v7, v15)                     \
  }
