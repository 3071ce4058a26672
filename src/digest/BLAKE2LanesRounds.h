#pragma once
// The BLAKE2 rounds over vector lanes, one word of each message per lane, written once for
// the AVX2 and AVX-512 kernels of BLAKE2s and BLAKE2b, and the block each lane reads at a
// step. A lane's message is its BodyBlocks whole blocks and then its one tail block, the
// last block of the message, zero-padded (see DigestInBLAKE2Lanes).
#include <cstddef>
#include <cstdint>

#include "digest/BLAKE2Digest.h"
#include "digest/LanesKernel.h"

namespace ostrel::digest_internal {

// Read in the steps after a lane's message has ended; what the rounds make of it is dropped.
alignas(64) inline constexpr uint8_t BLAKE2IdleBlock[128] = {};

// The block Message reads at Step: its body, then its last block, then the idle block.
template <uint32_t BlockSize>
inline const uint8_t* BLAKE2LaneBlock(const TLaneMessage& Message, uint32_t Step) {
  if (Step < Message.BodyBlocks) return Message.Body + BlockSize * size_t{Step};
  if (Step == Message.BodyBlocks && Message.TailBlocks != 0) return Message.Tail;
  return BLAKE2IdleBlock;
}

// The steps the longest message of Lanes lanes takes.
inline uint32_t BLAKE2LaneSteps(const TLaneMessage* Messages, uint32_t Lanes) {
  uint32_t most = 0;
  for (uint32_t lane = 0; lane < Lanes; ++lane) {
    const uint32_t steps = Messages[lane].TailBlocks == 0 ? 0 : Messages[lane].BodyBlocks + 1;
    most = steps > most ? steps : most;
  }
  return most;
}

// What a step feeds each lane's compression: a lane compresses at steps 0 to BodyBlocks; its
// counter is (step + 1) blocks until the last block, where it is the message's length and the
// last-block flag is set. Last holds the lane's BodyBlocks (-1 for an idle lane), Bytes its
// length; the kernels compare them with the step in vectors.
template <typename TWord, uint32_t Lanes>
struct TBLAKE2LaneCounts {
  alignas(64) TWord Last[Lanes];
  alignas(64) TWord Bytes[Lanes];

  explicit TBLAKE2LaneCounts(const TLaneMessage* Messages) {
    for (uint32_t lane = 0; lane < Lanes; ++lane) {
      const TLaneMessage& m = Messages[lane];
      Last[lane] = m.TailBlocks == 0 ? static_cast<TWord>(-1) : static_cast<TWord>(m.BodyBlocks);
      Bytes[lane] = m.Bytes;
    }
  }
};

}  // namespace ostrel::digest_internal

// The rounds over operations each kernel defines: V_ADD, V_XOR and V_ROR1 to V_ROR4, the four
// rotations of G (16, 12, 8, 7 for BLAKE2s; 32, 24, 16, 63 for BLAKE2b). v0 to v15 are the
// working vectors, m[16] the message words of every lane.
#define BLAKE2V_G(a, b, c, d, x, y) \
  a = V_ADD(V_ADD(a, x), b);        \
  d = V_ROR1(V_XOR(d, a));          \
  c = V_ADD(c, d);                  \
  b = V_ROR2(V_XOR(b, c));          \
  a = V_ADD(V_ADD(a, y), b);        \
  d = V_ROR3(V_XOR(d, a));          \
  c = V_ADD(c, d);                  \
  b = V_ROR4(V_XOR(b, c));
#define BLAKE2V_ROUND(r)                                                              \
  BLAKE2V_G(v0, v4, v8, v12, m[BLAKE2Sigma[r][0]], m[BLAKE2Sigma[r][1]])              \
  BLAKE2V_G(v1, v5, v9, v13, m[BLAKE2Sigma[r][2]], m[BLAKE2Sigma[r][3]])              \
  BLAKE2V_G(v2, v6, v10, v14, m[BLAKE2Sigma[r][4]], m[BLAKE2Sigma[r][5]])             \
  BLAKE2V_G(v3, v7, v11, v15, m[BLAKE2Sigma[r][6]], m[BLAKE2Sigma[r][7]])             \
  BLAKE2V_G(v0, v5, v10, v15, m[BLAKE2Sigma[r][8]], m[BLAKE2Sigma[r][9]])             \
  BLAKE2V_G(v1, v6, v11, v12, m[BLAKE2Sigma[r][10]], m[BLAKE2Sigma[r][11]])           \
  BLAKE2V_G(v2, v7, v8, v13, m[BLAKE2Sigma[r][12]], m[BLAKE2Sigma[r][13]])            \
  BLAKE2V_G(v3, v4, v9, v14, m[BLAKE2Sigma[r][14]], m[BLAKE2Sigma[r][15]])
// One compression in every lane, from the chain h[0..7], the counter's low word t (the high
// word is zero: a message is shorter than 4 GiB), the last-block flag f (all ones or zero)
// and V_SET(x), x in every lane; leaves the working vectors in v0 to v15. IV is the
// algorithm's initial value, Rounds 10 or 12.
#define BLAKE2V_COMPRESS(TVector, IV, Rounds, t, f)                                          \
  TVector v0 = h[0], v1 = h[1], v2 = h[2], v3 = h[3], v4 = h[4], v5 = h[5], v6 = h[6], v7 = h[7]; \
  TVector v8 = V_SET(IV[0]), v9 = V_SET(IV[1]), v10 = V_SET(IV[2]), v11 = V_SET(IV[3]);      \
  TVector v12 = V_XOR(V_SET(IV[4]), t), v13 = V_SET(IV[5]);                                  \
  TVector v14 = V_XOR(V_SET(IV[6]), f), v15 = V_SET(IV[7]);                                  \
  BLAKE2V_ROUND(0)                                                                           \
  BLAKE2V_ROUND(1)                                                                           \
  BLAKE2V_ROUND(2)                                                                           \
  BLAKE2V_ROUND(3)                                                                           \
  BLAKE2V_ROUND(4)                                                                           \
  BLAKE2V_ROUND(5)                                                                           \
  BLAKE2V_ROUND(6)                                                                           \
  BLAKE2V_ROUND(7)                                                                           \
  BLAKE2V_ROUND(8)                                                                           \
  BLAKE2V_ROUND(9)                                                                           \
  if constexpr ((Rounds) == 12) {                                                            \
    BLAKE2V_ROUND(0)                                                                         \
    BLAKE2V_ROUND(1)                                                                         \
  }
