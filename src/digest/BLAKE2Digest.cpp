#include "digest/BLAKE2Digest.h"

#include <type_traits>

#include "digest/BLAKE2Rounds.h"
#include "digest/CompressionVariants.h"

namespace ostrel {

namespace digest_internal {

namespace {

template <typename TWord>
inline TWord Rotr(TWord x, int n) {
  return static_cast<TWord>((x >> n) | (x << (8 * sizeof(TWord) - n)));
}

// The rounds of BLAKE2Rounds.h on plain words, with the rotations of the word size.
#define V_ADD(x, y) static_cast<TWord>((x) + (y))
#define V_XOR(x, y) static_cast<TWord>((x) ^ (y))
#define V_SET(x) (x)
#define V_ROR1(x) Rotr<TWord>(x, R1)
#define V_ROR2(x) Rotr<TWord>(x, R2)
#define V_ROR3(x) Rotr<TWord>(x, R3)
#define V_ROR4(x) Rotr<TWord>(x, R4)
#define BLAKE2_PORTABLE_UPDATE(k, x, y) State[k] ^= x ^ y;

// Compresses Count blocks, adding Increment to the counter before each; Last is all ones for
// the last block of a message, zero otherwise.
template <typename TWord, int Rounds, int R1, int R2, int R3, int R4>
inline void CompressBlocks(TWord* State, const TWord (&IV)[8], const uint8_t* Blocks, size_t Count,
                           uint32_t Increment, TWord Last, TWord& CountLo, TWord& CountHi) {
  for (; Count != 0; --Count, Blocks += 16 * sizeof(TWord)) {
    TWord m[16];
    for (int i = 0; i < 16; ++i) m[i] = LoadLE<TWord>(Blocks + sizeof(TWord) * i);
    CountLo += Increment;
    if (CountLo < Increment) ++CountHi;
    const TWord* h = State;
    BLAKE2_COMPRESS(TWord, IV, Rounds, CountLo, CountHi, Last, BLAKE2_PORTABLE_UPDATE)
  }
}

}  // namespace

void TBLAKE2bTraits::Compress(uint64_t* State, const uint8_t* Blocks, size_t Count, uint64_t& CountLo,
                              uint64_t& CountHi) {
  CompressBlocks<uint64_t, 12, 32, 24, 16, 63>(State, BLAKE2bIV, Blocks, Count, BlockSize, 0, CountLo, CountHi);
}

void TBLAKE2bTraits::CompressLast(uint64_t* State, const uint8_t* Block, uint32_t Bytes, uint64_t& CountLo,
                                  uint64_t& CountHi) {
  CompressBlocks<uint64_t, 12, 32, 24, 16, 63>(State, BLAKE2bIV, Block, 1, Bytes, ~uint64_t{0}, CountLo, CountHi);
}

void TBLAKE2sTraits::Compress(uint32_t* State, const uint8_t* Blocks, size_t Count, uint32_t& CountLo,
                              uint32_t& CountHi) {
  CompressBlocks<uint32_t, 10, 16, 12, 8, 7>(State, BLAKE2sIV, Blocks, Count, BlockSize, 0, CountLo, CountHi);
}

void TBLAKE2sTraits::CompressLast(uint32_t* State, const uint8_t* Block, uint32_t Bytes, uint32_t& CountLo,
                                  uint32_t& CountHi) {
  CompressBlocks<uint32_t, 10, 16, 12, 8, 7>(State, BLAKE2sIV, Block, 1, Bytes, ~uint32_t{0}, CountLo, CountHi);
}

namespace {

template <typename TTraits>
std::atomic<const TLanesKernel<typename TTraits::TWord>*>& LanesOf() {
  if constexpr (std::is_same_v<TTraits, TBLAKE2bTraits>)
    return BLAKE2bLanes;
  else
    return BLAKE2sLanes;
}

}  // namespace

template <typename TTraits>
void TBLAKE2Digest<TTraits>::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                            uint8_t* Digests) {
  Burn();
  const size_t digestBytes = static_cast<size_t>(GetHashSize() / 8);
  TWord initial[8];
  StartState(initial, digestBytes);
  DigestInBLAKE2Lanes<BlockSize>(ChosenLanes(LanesOf<TTraits>()), initial, digestBytes, Messages, Sizes, Count,
                                 Digests, [this](const uint8_t* const* m, const uint32_t* s, size_t n, uint8_t* d) {
                                   THashDigest::DigestMessages(m, s, n, d);
                                 });
}

template class TBLAKE2Digest<TBLAKE2bTraits>;
template class TBLAKE2Digest<TBLAKE2sTraits>;

}  // namespace digest_internal

void TBLAKE2bDigest::Init() { InitHash(64); }

void TBLAKE2bDigest::Final(void* Digest) { FinalHash(Digest, 64); }

// RFC 7693 appendix A gives "abc"; the empty message checks a last block with no bytes.
bool TBLAKE2bDigest::ClassSelfTest() {
  TBLAKE2bDigest digest;
  return digest_internal::CheckVectors(
      digest, {{"",
                "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419"
                "d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce"},
               {"abc",
                "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
                "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"}});
}

void TBLAKE2sDigest::Init() { InitHash(32); }

void TBLAKE2sDigest::Final(void* Digest) { FinalHash(Digest, 32); }

// Both messages are shorter than a block, so each digest comes from one CompressLast call, with a
// counter of 0 and of 3.
bool TBLAKE2sDigest::ClassSelfTest() {
  TBLAKE2sDigest digest;
  return digest_internal::CheckVectors(
      digest, {{"", "69217a3079908094e11121d042354a7c1f55b6482ca1a51e1b250dfd1ed0eef9"},
               {"abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"}});
}

}  // namespace ostrel
