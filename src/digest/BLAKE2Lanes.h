#pragma once
// What the AVX2 and AVX-512 kernels of BLAKE2s and BLAKE2b share besides the rounds: the
// block each lane reads at a step, and the counter and flag of each. A lane's message is its
// BodyBlocks whole blocks and then its one tail block, the last block of the message,
// zero-padded (see DigestInBLAKE2Lanes).
#include <cstddef>
#include <cstdint>

#include "digest/BLAKE2Digest.h"
#include "digest/BLAKE2Rounds.h"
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
