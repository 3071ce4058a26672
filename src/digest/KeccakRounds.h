#pragma once
// The Keccak-f[1600] rounds, written once for the one-message code (the portable version in
// KeccakDigest.cpp and the BMI one in KeccakAbsorbBmi.cpp, the same code compiled for more
// instructions) and the multi-buffer kernels (KeccakLanesAvx2.cpp, KeccakLanesAvx512.cpp),
// with the one-message absorbing loop. Included only by those.
#include <array>
#include <cstdint>

#include "digest/BlockHashDigest.h"

namespace ostrel::digest_internal {

namespace {

inline uint64_t Rotl(uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }

// The round constants from the linear feedback shift register of FIPS 202 (rc and iota):
// bit 2^j - 1 of round i's constant is rc(j + 7 i).
constexpr std::array<uint64_t, 24> RoundConstants() {
  std::array<uint64_t, 24> rc{};
  uint32_t r = 1;  // the register R, bit k holding R[k]
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 7; ++j) {
      if (r & 1) rc[i] |= uint64_t{1} << ((1 << j) - 1);
      r = (r << 1) ^ ((r & 0x80) ? 0x71 : 0);  // one step: x^8 = x^6 + x^5 + x^4 + 1
      r &= 0xff;
    }
  return rc;
}

alignas(64) constexpr std::array<uint64_t, 24> kRoundConstants = RoundConstants();
static_assert(kRoundConstants[0] == 1 && kRoundConstants[1] == 0x8082 && kRoundConstants[23] == 0x8000000080008008ULL);

}  // namespace

}  // namespace ostrel::digest_internal

// The rounds are written over the operations of a lane of the state: a kernel defines
// KECCAK_LANE (its type), KECCAK_XOR(x, y), KECCAK_XOR5(a, b, c, d, e), KECCAK_ROL(x, n),
// KECCAK_CHI(a, b, c) for a ^ (~b & c) and KECCAK_IOTA(x, round) for x ^ RC[round] before it
// includes this header; without them the lanes are plain 64-bit words.
#ifndef KECCAK_LANE
#define KECCAK_LANE uint64_t
#define KECCAK_XOR(x, y) ((x) ^ (y))
#define KECCAK_XOR5(a, b, c, d, e) ((a) ^ (b) ^ (c) ^ (d) ^ (e))
#define KECCAK_ROL(x, n) Rotl(x, n)
#define KECCAK_CHI(a, b, c) ((a) ^ (~(b) & (c)))
#define KECCAK_IOTA(x, round) ((x) ^ kRoundConstants[round])
#endif

// Lane names: the first letter is y (b g k m s for 0..4), the second x (a e i o u for 0..4).
// One round reads the A lanes and writes the E lanes; the next goes back. Each output row
// gathers the five lanes that rho and pi bring into it (with theta's D folded in first),
// then chi mixes the row.
#define KECCAK_CHI_ROW(E, y, B0, B1, B2, B3, B4) \
  E##y##a = KECCAK_CHI(B0, B1, B2);              \
  E##y##e = KECCAK_CHI(B1, B2, B3);              \
  E##y##i = KECCAK_CHI(B2, B3, B4);              \
  E##y##o = KECCAK_CHI(B3, B4, B0);              \
  E##y##u = KECCAK_CHI(B4, B0, B1);
#define KECCAK_ROUND(A, E, round)                                                   \
  {                                                                                 \
    const KECCAK_LANE c0 = KECCAK_XOR5(A##ba, A##ga, A##ka, A##ma, A##sa);          \
    const KECCAK_LANE c1 = KECCAK_XOR5(A##be, A##ge, A##ke, A##me, A##se);          \
    const KECCAK_LANE c2 = KECCAK_XOR5(A##bi, A##gi, A##ki, A##mi, A##si);          \
    const KECCAK_LANE c3 = KECCAK_XOR5(A##bo, A##go, A##ko, A##mo, A##so);          \
    const KECCAK_LANE c4 = KECCAK_XOR5(A##bu, A##gu, A##ku, A##mu, A##su);          \
    const KECCAK_LANE d0 = KECCAK_XOR(c4, KECCAK_ROL(c1, 1));                       \
    const KECCAK_LANE d1 = KECCAK_XOR(c0, KECCAK_ROL(c2, 1));                       \
    const KECCAK_LANE d2 = KECCAK_XOR(c1, KECCAK_ROL(c3, 1));                       \
    const KECCAK_LANE d3 = KECCAK_XOR(c2, KECCAK_ROL(c4, 1));                       \
    const KECCAK_LANE d4 = KECCAK_XOR(c3, KECCAK_ROL(c0, 1));                       \
    KECCAK_LANE b0, b1, b2, b3, b4;                                                 \
    b0 = KECCAK_XOR(A##ba, d0);                                                     \
    b1 = KECCAK_ROL(KECCAK_XOR(A##ge, d1), 44);                                     \
    b2 = KECCAK_ROL(KECCAK_XOR(A##ki, d2), 43);                                     \
    b3 = KECCAK_ROL(KECCAK_XOR(A##mo, d3), 21);                                     \
    b4 = KECCAK_ROL(KECCAK_XOR(A##su, d4), 14);                                     \
    KECCAK_CHI_ROW(E, b, b0, b1, b2, b3, b4)                                        \
    E##ba = KECCAK_IOTA(E##ba, round);                                              \
    b0 = KECCAK_ROL(KECCAK_XOR(A##bo, d3), 28);                                     \
    b1 = KECCAK_ROL(KECCAK_XOR(A##gu, d4), 20);                                     \
    b2 = KECCAK_ROL(KECCAK_XOR(A##ka, d0), 3);                                      \
    b3 = KECCAK_ROL(KECCAK_XOR(A##me, d1), 45);                                     \
    b4 = KECCAK_ROL(KECCAK_XOR(A##si, d2), 61);                                     \
    KECCAK_CHI_ROW(E, g, b0, b1, b2, b3, b4)                                        \
    b0 = KECCAK_ROL(KECCAK_XOR(A##be, d1), 1);                                      \
    b1 = KECCAK_ROL(KECCAK_XOR(A##gi, d2), 6);                                      \
    b2 = KECCAK_ROL(KECCAK_XOR(A##ko, d3), 25);                                     \
    b3 = KECCAK_ROL(KECCAK_XOR(A##mu, d4), 8);                                      \
    b4 = KECCAK_ROL(KECCAK_XOR(A##sa, d0), 18);                                     \
    KECCAK_CHI_ROW(E, k, b0, b1, b2, b3, b4)                                        \
    b0 = KECCAK_ROL(KECCAK_XOR(A##bu, d4), 27);                                     \
    b1 = KECCAK_ROL(KECCAK_XOR(A##ga, d0), 36);                                     \
    b2 = KECCAK_ROL(KECCAK_XOR(A##ke, d1), 10);                                     \
    b3 = KECCAK_ROL(KECCAK_XOR(A##mi, d2), 15);                                     \
    b4 = KECCAK_ROL(KECCAK_XOR(A##so, d3), 56);                                     \
    KECCAK_CHI_ROW(E, m, b0, b1, b2, b3, b4)                                        \
    b0 = KECCAK_ROL(KECCAK_XOR(A##bi, d2), 62);                                     \
    b1 = KECCAK_ROL(KECCAK_XOR(A##go, d3), 55);                                     \
    b2 = KECCAK_ROL(KECCAK_XOR(A##ku, d4), 39);                                     \
    b3 = KECCAK_ROL(KECCAK_XOR(A##ma, d0), 41);                                     \
    b4 = KECCAK_ROL(KECCAK_XOR(A##se, d1), 2);                                      \
    KECCAK_CHI_ROW(E, s, b0, b1, b2, b3, b4)                                        \
  }
// F(lane, index) for every lane of X, in memory order.
#define KECCAK_EACH_LANE(F, X)                                                      \
  F(X##ba, 0) F(X##be, 1) F(X##bi, 2) F(X##bo, 3) F(X##bu, 4)                       \
  F(X##ga, 5) F(X##ge, 6) F(X##gi, 7) F(X##go, 8) F(X##gu, 9)                       \
  F(X##ka, 10) F(X##ke, 11) F(X##ki, 12) F(X##ko, 13) F(X##ku, 14)                  \
  F(X##ma, 15) F(X##me, 16) F(X##mi, 17) F(X##mo, 18) F(X##mu, 19)                  \
  F(X##sa, 20) F(X##se, 21) F(X##si, 22) F(X##so, 23) F(X##su, 24)
#define KECCAK_LOAD(lane, i) KECCAK_LANE lane = State[i];
#define KECCAK_DECLARE(lane, i) KECCAK_LANE lane;
#define KECCAK_STORE(lane, i) State[i] = lane;
// The 24 rounds on State (25 lanes in an array), two per turn of the loop so that the lanes
// come back to A.
#define KECCAK_PERMUTE                                   \
  {                                                      \
    KECCAK_EACH_LANE(KECCAK_LOAD, A)                     \
    KECCAK_EACH_LANE(KECCAK_DECLARE, E)                  \
    for (int round = 0; round < 24; round += 2) {        \
      KECCAK_ROUND(A, E, round)                          \
      KECCAK_ROUND(E, A, round + 1)                      \
    }                                                    \
    KECCAK_EACH_LANE(KECCAK_STORE, A)                    \
  }
#define KECCAK_ABSORB                                                                 \
  for (; Count != 0; --Count, Blocks += 8 * size_t{RateWords}) {                      \
    for (uint32_t i = 0; i < RateWords; ++i) State[i] ^= LoadLE<uint64_t>(Blocks + 8 * i); \
    KECCAK_PERMUTE                                                                    \
  }
