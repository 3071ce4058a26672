#pragma once
// What the x86 Keccak kernels share (KeccakLanesAvx2.cpp, KeccakLanesAvx512.cpp): the run
// over the lanes' blocks, with the rounds of KeccakRounds.h. Each kernel defines first the
// lane operations of KeccakRounds.h, KECCAK_TARGET (its target attribute) and, in its own
// unnamed namespace:
//   TKeccakVector, TKeccakMask               a vector of lanes; which lanes are busy
//   KeccakLoad(p), KeccakStore(p, v)         Lanes words at p
//   KeccakBusy(bits)                         the mask of the lanes whose bit is set
//   KeccakKeep(before, after, busy)          after in busy lanes, before elsewhere
//   KeccakWords<R>(at, w)                    words 0 .. R - 1 of the blocks at at[lane]
#include <cstdint>

#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include "digest/KeccakRounds.h"

namespace ostrel::digest_internal {

namespace {

// Read by lanes whose message has ended; what the rounds make of it is dropped.
alignas(64) constexpr uint8_t kKeccakIdle[200] = {};

// The blocks of Lanes messages of Rate bytes a block, step by step.
template <uint32_t Lanes>
class TKeccakLaneBlocks {
 public:
  TKeccakLaneBlocks(const TLaneMessage* Messages, uint32_t Rate) : FMessages(Messages), FRate(Rate) {
    for (uint32_t lane = 0; lane < Lanes; ++lane) {
      FBlocks[lane] = Messages[lane].BodyBlocks + Messages[lane].TailBlocks;
      FMost = FBlocks[lane] > FMost ? FBlocks[lane] : FMost;
    }
  }

  // The blocks of the longest message.
  uint32_t Most() const { return FMost; }

  // Bit i set where lane i has a block at Step.
  uint32_t Busy(uint32_t Step) const {
    uint32_t bits = 0;
    for (uint32_t lane = 0; lane < Lanes; ++lane) bits |= uint32_t{FBlocks[lane] > Step} << lane;
    return bits;
  }

  // Where each lane's block is at Step; the idle block where its message has ended.
  const uint8_t* const* Find(uint32_t Step) {
    for (uint32_t lane = 0; lane < Lanes; ++lane) {
      const TLaneMessage& m = FMessages[lane];
      if (Step < m.BodyBlocks)
        FAt[lane] = m.Body + size_t{FRate} * Step;
      else if (Step - m.BodyBlocks < m.TailBlocks)
        FAt[lane] = m.Tail + size_t{FRate} * (Step - m.BodyBlocks);
      else
        FAt[lane] = kKeccakIdle;
    }
    return FAt;
  }

 private:
  const TLaneMessage* FMessages;
  uint32_t FRate;
  uint32_t FMost = 0;
  uint32_t FBlocks[Lanes];
  alignas(64) const uint8_t* FAt[Lanes];
};

#define KECCAK_VLOAD(lane, i) TKeccakVector lane = KeccakLoad(States + Lanes * (i));
#define KECCAK_VSTORE(lane, i) KeccakStore(States + Lanes * (i), lane);
#define KECCAK_VABSORB(lane, i) \
  if constexpr ((i) < RateWords) lane = KECCAK_XOR(lane, w[(i) < RateWords ? (i) : 0]);
#define KECCAK_VSAVE(lane, i) before[i] = lane;
#define KECCAK_VKEEP(lane, i) lane = KeccakKeep(before[i], lane, busy);

// The lanes' blocks at a rate of RateWords words, the state in named variables throughout.
template <uint32_t Lanes, uint32_t RateWords>
KECCAK_TARGET void KeccakLanesAt(uint64_t* States, const TLaneMessage* Messages) {
  TKeccakLaneBlocks<Lanes> blocks(Messages, 8 * RateWords);
  KECCAK_EACH_LANE(KECCAK_VLOAD, A)
  KECCAK_EACH_LANE(KECCAK_DECLARE, E)
  for (uint32_t step = 0; step < blocks.Most(); ++step) {
    const uint32_t bits = blocks.Busy(step);
    TKeccakVector w[RateWords];
    KeccakWords<RateWords>(blocks.Find(step), w);
    KECCAK_EACH_LANE(KECCAK_VABSORB, A)
    // A lane whose message has ended absorbed zeros; its state is put back after the rounds.
    const bool all = bits == (uint32_t{1} << Lanes) - 1;
    TKeccakVector before[25];
    if (!all) {
      KECCAK_EACH_LANE(KECCAK_VSAVE, A)
    }
    for (int round = 0; round < 24; round += 2) {
      KECCAK_ROUND(A, E, round)
      KECCAK_ROUND(E, A, round + 1)
    }
    if (!all) {
      const TKeccakMask busy = KeccakBusy(bits);
      KECCAK_EACH_LANE(KECCAK_VKEEP, A)
    }
  }
  KECCAK_EACH_LANE(KECCAK_VSTORE, A)
}

#undef KECCAK_VLOAD
#undef KECCAK_VSTORE
#undef KECCAK_VABSORB
#undef KECCAK_VSAVE
#undef KECCAK_VKEEP

// The kernel's Run: the rates of the digests we offer have code of their own; any other rate
// runs lane by lane through the one-message code.
template <uint32_t Lanes>
KECCAK_TARGET void KeccakLanesRun(uint64_t* States, const TLaneMessage* Messages, uint32_t RateWords) {
  switch (RateWords) {
    case 9: return KeccakLanesAt<Lanes, 9>(States, Messages);
    case 13: return KeccakLanesAt<Lanes, 13>(States, Messages);
    case 17: return KeccakLanesAt<Lanes, 17>(States, Messages);
    case 18: return KeccakLanesAt<Lanes, 18>(States, Messages);
    default: break;
  }
  for (uint32_t lane = 0; lane < Lanes; ++lane) {
    const TLaneMessage& m = Messages[lane];
    uint64_t state[25];
    for (int k = 0; k < 25; ++k) state[k] = States[Lanes * k + lane];
    if (m.BodyBlocks != 0) KeccakAbsorbPortable(state, m.Body, m.BodyBlocks, RateWords);
    if (m.TailBlocks != 0) KeccakAbsorbPortable(state, m.Tail, m.TailBlocks, RateWords);
    for (int k = 0; k < 25; ++k) States[Lanes * k + lane] = state[k];
  }
}

}  // namespace

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
