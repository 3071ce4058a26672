#include "digest/BLAKE2Digest.h"

#include <type_traits>

#include "digest/CompressionVariants.h"

namespace ostrel {

namespace digest_internal {

namespace {

template <typename TWord>
inline TWord Rotr(TWord x, int n) {
  return static_cast<TWord>((x >> n) | (x << (8 * sizeof(TWord) - n)));
}

// The mixing function G on one column or diagonal, with the rotations of the word size.
#define BLAKE2_G(a, b, c, d, x, y)   \
  a += b + (x);                      \
  d = Rotr<TWord>(d ^ a, R1);        \
  c += d;                            \
  b = Rotr<TWord>(b ^ c, R2);        \
  a += b + (y);                      \
  d = Rotr<TWord>(d ^ a, R3);        \
  c += d;                            \
  b = Rotr<TWord>(b ^ c, R4);
#define BLAKE2_ROUND(r)                                                       \
  BLAKE2_G(v0, v4, v8, v12, m[BLAKE2Sigma[r][0]], m[BLAKE2Sigma[r][1]])                 \
  BLAKE2_G(v1, v5, v9, v13, m[BLAKE2Sigma[r][2]], m[BLAKE2Sigma[r][3]])                 \
  BLAKE2_G(v2, v6, v10, v14, m[BLAKE2Sigma[r][4]], m[BLAKE2Sigma[r][5]])                \
  BLAKE2_G(v3, v7, v11, v15, m[BLAKE2Sigma[r][6]], m[BLAKE2Sigma[r][7]])                \
  BLAKE2_G(v0, v5, v10, v15, m[BLAKE2Sigma[r][8]], m[BLAKE2Sigma[r][9]])                \
  BLAKE2_G(v1, v6, v11, v12, m[BLAKE2Sigma[r][10]], m[BLAKE2Sigma[r][11]])              \
  BLAKE2_G(v2, v7, v8, v13, m[BLAKE2Sigma[r][12]], m[BLAKE2Sigma[r][13]])               \
  BLAKE2_G(v3, v4, v9, v14, m[BLAKE2Sigma[r][14]], m[BLAKE2Sigma[r][15]])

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
    TWord v0 = State[0], v1 = State[1], v2 = State[2], v3 = State[3];
    TWord v4 = State[4], v5 = State[5], v6 = State[6], v7 = State[7];
    TWord v8 = IV[0], v9 = IV[1], v10 = IV[2], v11 = IV[3];
    TWord v12 = IV[4] ^ CountLo, v13 = IV[5] ^ CountHi, v14 = IV[6] ^ Last, v15 = IV[7];
    BLAKE2_ROUND(0)
    BLAKE2_ROUND(1)
    BLAKE2_ROUND(2)
    BLAKE2_ROUND(3)
    BLAKE2_ROUND(4)
    BLAKE2_ROUND(5)
    BLAKE2_ROUND(6)
    BLAKE2_ROUND(7)
    BLAKE2_ROUND(8)
    BLAKE2_ROUND(9)
    if constexpr (Rounds == 12) {
      BLAKE2_ROUND(0)
      BLAKE2_ROUND(1)
    }
    State[0] ^= v0 ^ v8;
    State[1] ^= v1 ^ v9;
    State[2] ^= v2 ^ v10;
    State[3] ^= v3 ^ v11;
    State[4] ^= v4 ^ v12;
    State[5] ^= v5 ^ v13;
    State[6] ^= v6 ^ v14;
    State[7] ^= v7 ^ v15;
  }
}

#undef BLAKE2_G
#undef BLAKE2_ROUND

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

bool TBLAKE2sDigest::ClassSelfTest() {
  TBLAKE2sDigest digest;
  return digest_internal::CheckVectors(
      digest, {{"", "69217a3079908094e11121d042354a7c1f55b6482ca1a51e1b250dfd1ed0eef9"},
               {"abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"}});
}

}  // namespace ostrel
