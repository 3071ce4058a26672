/*
 * Compresses BLAKE2 blocks for both word sizes with one template and gives the two digests their
 * entry points. Init seeds the state through InitHash, Update in the base template hands blocks
 * known not to be last to Compress, and Final reaches CompressLast through FinalHash. State and
 * counter belong to the digest object and carry over from call to call, so blocks must arrive in
 * message order, with the last one once at the end.
 */
#include "digest/BLAKE2Digest.h"

namespace ostrel {

namespace digest_internal {

namespace {

// The message word permutations of the rounds; BLAKE2b's rounds 10 and 11 reuse the first two.
constexpr uint8_t kSigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0}};

// BLAKE2b's initial value is SHA-512's, BLAKE2s's SHA-256's.
constexpr uint64_t kIV64[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                               0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                               0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};
constexpr uint32_t kIV32[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Rotates right. n must lie strictly between 0 and the word width, since n = 0 would shift left by
// the full width, which is undefined. For a 32-bit word and n = 7 it joins x >> 7 with x << 25.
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
// Four column mixes, then four diagonal mixes that read what the columns wrote, so the two groups
// can't be swapped. The macro takes v0..v15, m, TWord and R1..R4 from the function around it.
#define BLAKE2_ROUND(r)                                                       \
  BLAKE2_G(v0, v4, v8, v12, m[kSigma[r][0]], m[kSigma[r][1]])                 \
  BLAKE2_G(v1, v5, v9, v13, m[kSigma[r][2]], m[kSigma[r][3]])                 \
  BLAKE2_G(v2, v6, v10, v14, m[kSigma[r][4]], m[kSigma[r][5]])                \
  BLAKE2_G(v3, v7, v11, v15, m[kSigma[r][6]], m[kSigma[r][7]])                \
  BLAKE2_G(v0, v5, v10, v15, m[kSigma[r][8]], m[kSigma[r][9]])                \
  BLAKE2_G(v1, v6, v11, v12, m[kSigma[r][10]], m[kSigma[r][11]])              \
  BLAKE2_G(v2, v7, v8, v13, m[kSigma[r][12]], m[kSigma[r][13]])               \
  BLAKE2_G(v3, v4, v9, v14, m[kSigma[r][14]], m[kSigma[r][15]])

// Compresses Count blocks, adding Increment to the counter before each; Last is all ones for
// the last block of a message, zero otherwise.
template <typename TWord, int Rounds, int R1, int R2, int R3, int R4>
inline void CompressBlocks(TWord* State, const TWord (&IV)[8], const uint8_t* Blocks, size_t Count,
                           uint32_t Increment, TWord Last, TWord& CountLo, TWord& CountHi) {
  for (; Count != 0; --Count, Blocks += 16 * sizeof(TWord)) {
    TWord m[16];
    for (int i = 0; i < 16; ++i) m[i] = LoadLE<TWord>(Blocks + sizeof(TWord) * i);
    CountLo += Increment;
    // An unsigned sum smaller than what was added has wrapped: with 32-bit words, 0xFFFFFFC0 + 64
    // gives 0, and 0 < 64 carries 1 into CountHi. An Increment of 0, from an empty message,
    // carries nothing.
    if (CountLo < Increment) ++CountHi;
    TWord v0 = State[0], v1 = State[1], v2 = State[2], v3 = State[3];
    TWord v4 = State[4], v5 = State[5], v6 = State[6], v7 = State[7];
    TWord v8 = IV[0], v9 = IV[1], v10 = IV[2], v11 = IV[3];
    // The counter must already include this block's bytes here. All ones in Last inverts v14,
    // which sets the final block apart from an otherwise equal middle one.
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
    // State kept its old value through the rounds; folding both halves of the working words into
    // it chains this block to those before.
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
  CompressBlocks<uint64_t, 12, 32, 24, 16, 63>(State, kIV64, Blocks, Count, BlockSize, 0, CountLo, CountHi);
}

void TBLAKE2bTraits::CompressLast(uint64_t* State, const uint8_t* Block, uint32_t Bytes, uint64_t& CountLo,
                                  uint64_t& CountHi) {
  // The counter grows by the message bytes alone although the whole block is compressed: for "abc"
  // it ends at 3, not 128. The rest of the block must be zero.
  CompressBlocks<uint64_t, 12, 32, 24, 16, 63>(State, kIV64, Block, 1, Bytes, ~uint64_t{0}, CountLo, CountHi);
}

void TBLAKE2sTraits::Compress(uint32_t* State, const uint8_t* Blocks, size_t Count, uint32_t& CountLo,
                              uint32_t& CountHi) {
  CompressBlocks<uint32_t, 10, 16, 12, 8, 7>(State, kIV32, Blocks, Count, BlockSize, 0, CountLo, CountHi);
}

void TBLAKE2sTraits::CompressLast(uint32_t* State, const uint8_t* Block, uint32_t Bytes, uint32_t& CountLo,
                                  uint32_t& CountHi) {
  CompressBlocks<uint32_t, 10, 16, 12, 8, 7>(State, kIV32, Block, 1, Bytes, ~uint32_t{0}, CountLo, CountHi);
}

template class TBLAKE2Digest<TBLAKE2bTraits>;
template class TBLAKE2Digest<TBLAKE2sTraits>;

}  // namespace digest_internal

// InitHash mixes the length into the first state word, here as 0x01010000 ^ 64 = 0x01010040, so it
// must match the length in Final.
void TBLAKE2bDigest::Init() { InitHash(digest_internal::kIV64, 64); }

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

void TBLAKE2sDigest::Init() { InitHash(digest_internal::kIV32, 32); }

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
