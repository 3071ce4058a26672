#pragma once
// The SHA-512 rounds over vector lanes, one 64-bit word of each message per lane, written
// once for the AVX2 and the AVX-512 kernels (SHA512LanesAvx2.cpp, SHA512LanesAvx512.cpp),
// and the block each lane reads at a step. Included only by those two: the helpers below
// stay private to each.
#include <cstddef>
#include <cstdint>

#include "digest/LanesKernel.h"

namespace ostrel::digest_internal {

namespace {

alignas(64) constexpr uint8_t kIdle[128] = {};  // read by lanes whose message has ended

// The block a lane reads at a step of its kernel.
inline const uint8_t* LaneBlock(const TLaneMessage& m, uint32_t step) {
  if (step < m.BodyBlocks) return m.Body + 128 * size_t{step};
  if (step - m.BodyBlocks < m.TailBlocks) return m.Tail + 128 * size_t{step - m.BodyBlocks};
  return kIdle;
}

// Blocks per lane into Counts; returns the most of them.
template <uint32_t Lanes, typename TCount>
uint32_t CountBlocks(const TLaneMessage* Messages, TCount (&Counts)[Lanes]) {
  uint32_t most = 0;
  for (uint32_t lane = 0; lane < Lanes; ++lane) {
    const uint32_t blocks = Messages[lane].BodyBlocks + Messages[lane].TailBlocks;
    Counts[lane] = blocks;
    most = blocks > most ? blocks : most;
  }
  return most;
}

}  // namespace

// The rounds, written once over vector operations that each kernel defines as V_ADD, V_S0,
// V_S1, V_CH, V_MAJ, V_s0, V_s1 and V_K(t) (K[t] in every lane), for Groups groups of lanes
// side by side: a group's rounds wait on each other, so where that latency exceeds the cost
// of the operations, a second group fills the time. The working variables are arrays with a
// vector per group; w[group] is that group's ring of sixteen message words, extended in
// place as the rounds go. Sixteen rounds bring both the ring and the roles of the working
// variables back to where they started.
#if defined(__GNUC__)
#define SHA512V_EACH_GROUP _Pragma("GCC unroll 4") for (int q = 0; q < Groups; ++q)
#else
#define SHA512V_EACH_GROUP for (int q = 0; q < Groups; ++q)
#endif
#define SHA512V_ROUND(a, b, c, d, e, f, g, h, t, i)                                                   \
  SHA512V_EACH_GROUP {                                                                                \
    const auto t1 = V_ADD(V_ADD(V_ADD(h[q], V_ADD(w[q][i], V_K((t) + (i)))), V_CH(e[q], f[q], g[q])), \
                          V_S1(e[q]));                                                                \
    d[q] = V_ADD(d[q], t1);                                                                           \
    h[q] = V_ADD(t1, V_ADD(V_S0(a[q]), V_MAJ(a[q], b[q], c[q])));                                     \
  }
#define SHA512V_EXTEND(i)                                                      \
  SHA512V_EACH_GROUP {                                                         \
    w[q][i] = V_ADD(V_ADD(w[q][i], V_s0(w[q][((i) + 1) & 15])),                \
                    V_ADD(w[q][((i) + 9) & 15], V_s1(w[q][((i) + 14) & 15]))); \
  }
#define SHA512V_KEEP(i)
#define SHA512V_SIXTEEN(t, PREPARE)                        \
  PREPARE(0) SHA512V_ROUND(a, b, c, d, e, f, g, h, t, 0)   \
  PREPARE(1) SHA512V_ROUND(h, a, b, c, d, e, f, g, t, 1)   \
  PREPARE(2) SHA512V_ROUND(g, h, a, b, c, d, e, f, t, 2)   \
  PREPARE(3) SHA512V_ROUND(f, g, h, a, b, c, d, e, t, 3)   \
  PREPARE(4) SHA512V_ROUND(e, f, g, h, a, b, c, d, t, 4)   \
  PREPARE(5) SHA512V_ROUND(d, e, f, g, h, a, b, c, t, 5)   \
  PREPARE(6) SHA512V_ROUND(c, d, e, f, g, h, a, b, t, 6)   \
  PREPARE(7) SHA512V_ROUND(b, c, d, e, f, g, h, a, t, 7)   \
  PREPARE(8) SHA512V_ROUND(a, b, c, d, e, f, g, h, t, 8)   \
  PREPARE(9) SHA512V_ROUND(h, a, b, c, d, e, f, g, t, 9)   \
  PREPARE(10) SHA512V_ROUND(g, h, a, b, c, d, e, f, t, 10) \
  PREPARE(11) SHA512V_ROUND(f, g, h, a, b, c, d, e, t, 11) \
  PREPARE(12) SHA512V_ROUND(e, f, g, h, a, b, c, d, t, 12) \
  PREPARE(13) SHA512V_ROUND(d, e, f, g, h, a, b, c, t, 13) \
  PREPARE(14) SHA512V_ROUND(c, d, e, f, g, h, a, b, t, 14) \
  PREPARE(15) SHA512V_ROUND(b, c, d, e, f, g, h, a, t, 15)
// One block in every lane of every group, from state word k in s[group][k] and the message
// words in w[group][0..15]; UPDATE(group, k, x) then adds the result x to state word k.
#define SHA512V_BLOCK(TVector, UPDATE)                                                            \
  TVector a[Groups], b[Groups], c[Groups], d[Groups], e[Groups], f[Groups], g[Groups], h[Groups]; \
  SHA512V_EACH_GROUP {                                                                            \
    a[q] = s[q][0], b[q] = s[q][1], c[q] = s[q][2], d[q] = s[q][3];                               \
    e[q] = s[q][4], f[q] = s[q][5], g[q] = s[q][6], h[q] = s[q][7];                               \
  }                                                                                               \
  SHA512V_SIXTEEN(0, SHA512V_KEEP)                                                                \
  for (int t = 16; t < 80; t += 16) {                                                             \
    SHA512V_SIXTEEN(t, SHA512V_EXTEND)                                                            \
  }                                                                                               \
  SHA512V_EACH_GROUP {                                                                            \
    UPDATE(q, 0, a[q]) UPDATE(q, 1, b[q]) UPDATE(q, 2, c[q]) UPDATE(q, 3, d[q])                   \
    UPDATE(q, 4, e[q]) UPDATE(q, 5, f[q]) UPDATE(q, 6, g[q]) UPDATE(q, 7, h[q])                   \
  }

}  // namespace ostrel::digest_internal
