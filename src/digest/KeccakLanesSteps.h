#pragma once
// What the x86 Keccak kernels share (KeccakLanesAvx2.cpp, KeccakLanesAvx512.cpp): the
// rounds of KeccakRounds.h over the vector operations each defines before including this,
// and where each lane's block is at a step. Included only by those two.
#include <cstdint>

#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include "digest/KeccakRounds.h"
#include "digest/LaneAddresses.h"

namespace ostrel::digest_internal {

namespace {

// The blocks of Lanes messages of Rate bytes a block, step by step.
template <uint32_t Lanes>
class TKeccakLaneBlocks {
 public:
  TKeccakLaneBlocks(const TLaneMessage* Messages, uint32_t RateWords) : FMessages(Messages), FRate(8 * RateWords) {
    for (uint32_t lane = 0; lane < Lanes; ++lane) {
      FBlocks[lane] = Messages[lane].BodyBlocks + Messages[lane].TailBlocks;
      FMost = FBlocks[lane] > FMost ? FBlocks[lane] : FMost;
    }
  }

  // The blocks of the longest message.
  uint32_t Most() const { return FMost; }

  // Bit i set where lane i has a block at Step.
  uint32_t Active(uint32_t Step) const {
    uint32_t bits = 0;
    for (uint32_t lane = 0; lane < Lanes; ++lane) bits |= uint32_t{FBlocks[lane] > Step} << lane;
    return bits;
  }

  // The address of each lane's block at Step, as the vector code's 64-bit numbers; 0 where
  // the message has ended (those lanes must not read).
  const uint64_t* Find(uint32_t Step) {
    for (uint32_t lane = 0; lane < Lanes; ++lane) {
      const TLaneMessage& m = FMessages[lane];
      const uint8_t* p = nullptr;
      if (Step < m.BodyBlocks)
        p = m.Body + size_t{FRate} * Step;
      else if (Step - m.BodyBlocks < m.TailBlocks)
        p = m.Tail + size_t{FRate} * (Step - m.BodyBlocks);
      FAt[lane] = reinterpret_cast<uintptr_t>(p);
    }
    return FAt;
  }

 private:
  const TLaneMessage* FMessages;
  uint32_t FRate;
  uint32_t FMost = 0;
  uint32_t FBlocks[Lanes];
  alignas(64) uint64_t FAt[Lanes];
};

}  // namespace

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
