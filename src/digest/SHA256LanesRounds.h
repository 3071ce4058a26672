#pragma once
// The SHA-256 rounds over vector lanes, one message in each 32-bit lane, written once for
// the AVX2 and the AVX-512 kernels (SHA256LanesAvx2.cpp, SHA256LanesAvx512.cpp). Included
// only by those two: the constants below stay private to each.
#include <cstddef>
#include <cstdint>

#include "digest/SHA256Digest.h"

namespace ostrel::digest_internal {

namespace {

// The round constants repeated across sixteen lanes, for the rounds to add straight from
// memory: a broadcast the compiler builds from an immediate costs two more instructions.
struct TLaneConstants {
  alignas(64) uint32_t Lanes[64][16];
};

constexpr TLaneConstants SpreadOverLanes() {
  TLaneConstants spread{};
  for (size_t t = 0; t < 64; ++t)
    for (uint32_t& lane : spread.Lanes[t]) lane = SHA256K[t];
  return spread;
}

constexpr TLaneConstants kRoundConstants = SpreadOverLanes();

}  // namespace

}  // namespace ostrel::digest_internal

// The rounds, written once over vector operations each kernel defines: V_ADD, V_K(t) (round
// t's constant in every lane), V_S0, V_S1, V_s0, V_s1 (the four sigma functions), V_CH, and
// V_MAJ(m, a, b, c), a statement that sets m. Rounds 0..15 take the block's words; from 16
// on the schedule is extended in a ring of 16 as the rounds go.
#define SHA256V_W(t)                                                 \
  (w[(t) & 15] = V_ADD(V_ADD(w[(t) & 15], V_s0(w[((t) + 1) & 15])), \
                       V_ADD(w[((t) + 9) & 15], V_s1(w[((t) + 14) & 15]))))
#define SHA256V_BLOCKWORD(t) w[t]
// What does not wait for e is summed first, so e's successor is two adds after S1(e).
#define SHA256V_ROUND(a, b, c, d, e, f, g, h, t, x)                                   \
  {                                                                                   \
    const TVec t1 = V_ADD(V_ADD(V_ADD(h, V_ADD(x, V_K(t))), V_CH(e, f, g)), V_S1(e)); \
    TVec maj;                                                                         \
    V_MAJ(maj, a, b, c)                                                               \
    d = V_ADD(d, t1);                                                                 \
    h = V_ADD(t1, V_ADD(V_S0(a), maj));                                               \
  }
#define SHA256V_EIGHT(t, X)                                  \
  SHA256V_ROUND(a, b, c, d, e, f, g, h, (t), X((t)))         \
  SHA256V_ROUND(h, a, b, c, d, e, f, g, (t) + 1, X((t) + 1)) \
  SHA256V_ROUND(g, h, a, b, c, d, e, f, (t) + 2, X((t) + 2)) \
  SHA256V_ROUND(f, g, h, a, b, c, d, e, (t) + 3, X((t) + 3)) \
  SHA256V_ROUND(e, f, g, h, a, b, c, d, (t) + 4, X((t) + 4)) \
  SHA256V_ROUND(d, e, f, g, h, a, b, c, (t) + 5, X((t) + 5)) \
  SHA256V_ROUND(c, d, e, f, g, h, a, b, (t) + 6, X((t) + 6)) \
  SHA256V_ROUND(b, c, d, e, f, g, h, a, (t) + 7, X((t) + 7))
#define SHA256V_BLOCK                    \
  SHA256V_EIGHT(0, SHA256V_BLOCKWORD)    \
  SHA256V_EIGHT(8, SHA256V_BLOCKWORD)    \
  SHA256V_EIGHT(16, SHA256V_W)           \
  SHA256V_EIGHT(24, SHA256V_W)           \
  SHA256V_EIGHT(32, SHA256V_W)           \
  SHA256V_EIGHT(40, SHA256V_W)           \
  SHA256V_EIGHT(48, SHA256V_W)           \
  SHA256V_EIGHT(56, SHA256V_W)
