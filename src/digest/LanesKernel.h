#pragma once
// Several independent messages through one compression function at once (multi-buffer
// hashing). One message's steps wait on each other; lanes in vector registers fill that
// time with other messages. Each algorithm's kernels live beside it; the driver below pads
// the messages, runs a kernel over groups of them and writes the digests.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "digest/BlockHashDigest.h"

namespace ostrel::digest_internal {

// The most lanes any kernel has.
inline constexpr uint32_t MaxLanes = 32;

// One message in a lane: BodyBlocks whole blocks read straight from the message, then
// TailBlocks (1 or 2) blocks holding the rest of it and its padding. A lane with no blocks at
// all is left alone, and its pointers are not read. Bytes, the message's length, is read only
// by kernels whose compression counts bytes (BLAKE2, whose one tail block is the last block).
struct TLaneMessage {
  const uint8_t* Body;
  const uint8_t* Tail;
  uint32_t BodyBlocks;
  uint32_t TailBlocks;
  uint32_t Bytes;
};

// A kernel runs Lanes messages side by side: States holds Lanes states of the algorithm's
// state words, lane after lane, set to the initial values by the caller; each lane's state
// goes through all of its blocks. A kernel without Run stands for one message at a time.
// TParameters are what the algorithm's blocks need besides (Keccak's rate).
template <typename TWord, typename... TParameters>
struct TLanesKernel {
  const char* Name;
  uint32_t Lanes;
  void (*Run)(TWord* States, const TLaneMessage* Messages, TParameters... Parameters);
};

// Keccak's kernels take the rate in 64-bit words, and keep States word by word as their
// vectors hold them: word k of lane i at States[Lanes * k + i], for the 25 words.
using TKeccakLanesKernel = TLanesKernel<uint64_t, uint32_t>;

// Several messages at once, each lane on its own through TTraits::Compress: the reference
// for the vector kernels, and the lanes of a CPU that has none.
template <typename TTraits, uint32_t Lanes>
void PortableLanesRun(typename TTraits::TWord* States, const TLaneMessage* Messages) {
  for (uint32_t lane = 0; lane < Lanes; ++lane) {
    const TLaneMessage& m = Messages[lane];
    typename TTraits::TWord* state = States + TTraits::StateWords * lane;
    if (m.BodyBlocks) TTraits::Compress(state, m.Body, m.BodyBlocks);
    if (m.TailBlocks) TTraits::Compress(state, m.Tail, m.TailBlocks);
  }
}

// Copies Count bytes, at most a block, without a library call: the driver copies the end of
// every message, and a call per message costs as much as the copy.
inline void CopyShort(uint8_t* To, const uint8_t* From, size_t Count) {
  if (Count >= 16) {
    for (size_t i = 0; i + 16 <= Count; i += 16) std::memcpy(To + i, From + i, 16);
    std::memcpy(To + Count - 16, From + Count - 16, 16);  // overlaps the last copy
  } else if (Count >= 8) {
    std::memcpy(To, From, 8);
    std::memcpy(To + Count - 8, From + Count - 8, 8);
  } else if (Count >= 4) {
    std::memcpy(To, From, 4);
    std::memcpy(To + Count - 4, From + Count - 4, 4);
  } else if (Count != 0) {
    To[0] = From[0];
    To[Count / 2] = From[Count / 2];
    To[Count - 1] = From[Count - 1];
  }
}

// Splits Count messages into groups of Kernel.Lanes: Group(First, N) runs the kernel over a
// group of N, and groups too small to fill the lanes usefully go to OneByOne (a digest
// object's own DigestMessages loop), as does everything when the kernel has no Run.
template <typename TKernel, typename TGroup, typename TOneByOne>
void InLaneGroups(const TKernel& Kernel, size_t DigestBytes, const uint8_t* const* Messages, const uint32_t* Sizes,
                  size_t Count, uint8_t* Digests, TGroup&& Group, TOneByOne&& OneByOne) {
  const uint32_t lanes = Kernel.Lanes;
  for (size_t first = 0; first < Count; first += lanes) {
    const size_t n = Count - first < lanes ? Count - first : lanes;
    // A quarter of the lanes or less does not pay for the vector work of the rest.
    if (Kernel.Run == nullptr || 4 * n <= lanes)
      OneByOne(Messages + first, Sizes + first, n, Digests + DigestBytes * first);
    else
      Group(first, n);
  }
}

// Digests Count messages with Kernel, Kernel.Lanes at a time; what differs between the
// constructions is how a lane is set up. Prepare(Message, Size, Tail, State) fills the lane's
// TailBytes tail buffer (clearing the part of it the lane uses) and its LaneWords state words
// and returns the lane; Store(Digest, State, DigestBytes) writes a digest, DigestBytes passed
// along so that it stays a constant to the compiler where the caller's is. Groups go as
// InLaneGroups sends them.
template <size_t LaneWords, size_t TailBytes, typename TWord, typename TPrepare, typename TStore, typename TOneByOne>
void DigestInLaneGroups(const TLanesKernel<TWord>& Kernel, size_t DigestBytes, const uint8_t* const* Messages,
                        const uint32_t* Sizes, size_t Count, uint8_t* Digests, TPrepare&& Prepare, TStore&& Store,
                        TOneByOne&& OneByOne) {
  const uint32_t lanes = Kernel.Lanes;
  alignas(64) uint8_t tails[MaxLanes][TailBytes];
  TWord states[MaxLanes * LaneWords];
  TLaneMessage lane[MaxLanes];
  InLaneGroups(Kernel, DigestBytes, Messages, Sizes, Count, Digests, [&](size_t first, size_t n) {
    for (size_t i = 0; i < lanes; ++i) {
      if (i >= n) {
        std::memset(states + LaneWords * i, 0, LaneWords * sizeof(TWord));
        lane[i] = {nullptr, nullptr, 0, 0, 0};
        continue;
      }
      lane[i] = Prepare(Messages[first + i], Sizes[first + i], tails[i], states + LaneWords * i);
    }
    Kernel.Run(states, lane);
    for (size_t i = 0; i < n; ++i) Store(Digests + DigestBytes * (first + i), states + LaneWords * i, DigestBytes);
  }, OneByOne);
  // Only the lanes that were filled hold anything of the messages.
  const size_t used = Count < lanes ? Count : lanes;
  SecureZero(tails, used * sizeof tails[0]);
  SecureZero(states, used * LaneWords * sizeof(TWord));
}

// Sets up one message of a Merkle-Damgard hash: State gets Initial, Tail (two blocks) its last
// bytes with the padding and the length; the lane reads the whole blocks from the message.
// Only the tail blocks the message takes are cleared: most short messages take one. Inlined
// into each loop that fills lanes: a call there costs as much as the work.
template <typename TTraits>
[[gnu::always_inline]] inline TLaneMessage PrepareTail(const typename TTraits::TWord (&Initial)[TTraits::StateWords],
                                                       const uint8_t* Message, uint32_t Size, uint8_t* Tail,
                                                       typename TTraits::TWord* State) {
  using TLength = typename TTraits::TLength;
  constexpr uint32_t blockSize = TTraits::BlockSize;
  constexpr bool be = TTraits::BigEndian;
  constexpr uint32_t lengthBytes = 2 * sizeof(TLength);
  std::memcpy(State, Initial, sizeof Initial);
  const uint32_t body = Size / blockSize, rest = Size % blockSize;
  const uint32_t tailBlocks = rest + 1 + lengthBytes <= blockSize ? 1 : 2;
  if (tailBlocks == 1)
    ZeroFixed<blockSize>(Tail);
  else
    ZeroFixed<2 * blockSize>(Tail);
  CopyShort(Tail, Message + size_t{body} * blockSize, rest);
  Tail[rest] = 0x80;
  uint8_t* length = Tail + size_t{tailBlocks} * blockSize - lengthBytes;
  const uint64_t bits = uint64_t{Size} * 8;
  if constexpr (sizeof(TLength) == 4)
    StoreWord<uint64_t, be>(length, bits);
  else  // the high half of a 128-bit length stays zero
    StoreWord<uint64_t, be>(be ? length + 8 : length, bits);
  return TLaneMessage{Message, Tail, body, tailBlocks, Size};
}

// Digests Count messages one at a time, as Init, Update and Final would: the whole blocks
// from the message, then the tail in one call, with none of the digest object's buffering.
template <typename TTraits>
void DigestOneByOne(const typename TTraits::TWord (&Initial)[TTraits::StateWords], size_t DigestBytes,
                    const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count, uint8_t* Digests) {
  using TWord = typename TTraits::TWord;
  alignas(64) uint8_t tail[2 * TTraits::BlockSize];
  TWord state[TTraits::StateWords];
  for (size_t i = 0; i < Count; ++i) {
    const TLaneMessage m = PrepareTail<TTraits>(Initial, Messages[i], Sizes[i], tail, state);
    if (m.BodyBlocks != 0) TTraits::Compress(state, m.Body, m.BodyBlocks);
    TTraits::Compress(state, m.Tail, m.TailBlocks);
    StoreDigest<TWord, TTraits::BigEndian>(Digests + DigestBytes * i, state, DigestBytes);
  }
  if (Count != 0) {
    SecureZero(tail, sizeof tail);
    SecureZero(state, sizeof state);
  }
}

// Digests Count messages with Kernel, Kernel.Lanes at a time, as Init, Update and Final would
// one by one; the first DigestBytes bytes of each state make its digest. Groups too small for
// the lanes, and every group where the kernel is none, go to OneByOne (DigestOneByOne, given
// by the caller with its own digest size: a constant there keeps the stores here short).
template <typename TTraits, typename TOneByOne>
void DigestInLanes(const TLanesKernel<typename TTraits::TWord>& Kernel,
                   const typename TTraits::TWord (&Initial)[TTraits::StateWords], size_t DigestBytes,
                   const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count, uint8_t* Digests,
                   TOneByOne&& OneByOne) {
  using TWord = typename TTraits::TWord;
  constexpr bool be = TTraits::BigEndian;
  DigestInLaneGroups<TTraits::StateWords, 2 * TTraits::BlockSize>(
      Kernel, DigestBytes, Messages, Sizes, Count, Digests,
      [&Initial](const uint8_t* message, uint32_t size, uint8_t* tail, TWord* state) {
        return PrepareTail<TTraits>(Initial, message, size, tail, state);
      },
      [](uint8_t* digest, const TWord* state, size_t bytes) { StoreDigest<TWord, be>(digest, state, bytes); },
      OneByOne);
}

// Digests Count messages with a BLAKE2 Kernel: the last block, zero-padded, is the lane's
// one tail block, and a message of no bytes is one block of zeros. Initial holds the eight
// chain words with the parameter block applied; they make the digest, little-endian.
template <uint32_t BlockSize, typename TWord, typename TOneByOne>
void DigestInBLAKE2Lanes(const TLanesKernel<TWord>& Kernel, const TWord (&Initial)[8], size_t DigestBytes,
                         const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count, uint8_t* Digests,
                         TOneByOne&& OneByOne) {
  DigestInLaneGroups<8, BlockSize>(
      Kernel, DigestBytes, Messages, Sizes, Count, Digests,
      [&Initial](const uint8_t* message, uint32_t size, uint8_t* tail, TWord* state) {
        std::memcpy(state, Initial, sizeof Initial);
        const uint32_t body = size == 0 ? 0 : (size - 1) / BlockSize;
        ZeroFixed<BlockSize>(tail);
        CopyShort(tail, message + size_t{body} * BlockSize, size - body * BlockSize);
        return TLaneMessage{message, tail, body, 1, size};
      },
      [](uint8_t* digest, const TWord* state, size_t bytes) { StoreDigest<TWord, false>(digest, state, bytes); },
      OneByOne);
}

// The Keccak sponge of Count messages with Kernel, as Init, Update and Final would one by one:
// the state starts at zero, each message is absorbed Rate bytes at a time, its last block
// padded with Pad (the domain bits and the first 1 of pad10*1) after the message and 0x80 in
// the block's last byte; the first DigestBytes bytes of the state (never more than the rate)
// make the digest.
template <uint32_t Rate, typename TOneByOne>
void SpongeInLanes(const TKeccakLanesKernel& Kernel, uint8_t Pad, size_t DigestBytes, const uint8_t* const* Messages,
                   const uint32_t* Sizes, size_t Count, uint8_t* Digests, TOneByOne&& OneByOne) {
  constexpr size_t words = 25;
  const uint32_t lanes = Kernel.Lanes;
  // The message never fills its last block, so one tail block takes the padding.
  alignas(64) uint8_t tails[MaxLanes][(Rate + 15) / 16 * 16];
  uint64_t states[MaxLanes * words];
  uint64_t out[8];  // one lane's digest words; the longest digest has eight
  TLaneMessage lane[MaxLanes];
  InLaneGroups(Kernel, DigestBytes, Messages, Sizes, Count, Digests, [&](size_t first, size_t n) {
    std::memset(states, 0, lanes * words * sizeof(uint64_t));
    for (size_t i = 0; i < lanes; ++i) {
      if (i >= n) {
        lane[i] = {nullptr, nullptr, 0, 0, 0};
        continue;
      }
      const uint32_t size = Sizes[first + i];
      const uint32_t body = size / Rate, rest = size % Rate;
      uint8_t* tail = tails[i];
      ZeroFixed<sizeof tails[i]>(tail);
      CopyShort(tail, Messages[first + i] + size_t{body} * Rate, rest);
      tail[rest] ^= Pad;
      tail[Rate - 1] ^= 0x80;
      lane[i] = {Messages[first + i], tail, body, 1, size};
    }
    Kernel.Run(states, lane, Rate / 8);
    for (size_t i = 0; i < n; ++i) {
      for (size_t k = 0; k < 8; ++k) out[k] = states[lanes * k + i];
      StoreDigest<uint64_t, false>(Digests + DigestBytes * (first + i), out, DigestBytes);
    }
  }, OneByOne);
  // Every word of the lanes' states may hold a digest: they are kept word by word.
  const size_t used = Count < lanes ? Count : lanes;
  SecureZero(tails, used * sizeof tails[0]);
  SecureZero(states, lanes * words * sizeof(uint64_t));
  SecureZero(out, sizeof out);
}

}  // namespace ostrel::digest_internal
