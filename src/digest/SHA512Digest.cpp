/*
 * Computes the SHA-512 family: a portable compression function, the call to whichever kernel is
 * selected, and the start values of four digests. Streamed data runs from Init through the
 * block-hash template to TSHA512Traits::Compress, and Final cuts the state to the digest length.
 * The lane path of DigestMessages takes its start from InitialState and its length from
 * GetHashSize, so these must agree with Init and Final or a batch would give other digests than a
 * stream.
 */
#include "digest/SHA512Digest.h"

#include "digest/CompressionVariants.h"
#include "digest/SHA512Rounds.h"

namespace ostrel {

namespace digest_internal {

// Portable: the schedule is a ring of 16 words, extended as the rounds go.
#define SHA512_s0(x) (Rotr(x, 1) ^ Rotr(x, 8) ^ ((x) >> 7))
// Both sigma macros use their argument three times, so it must have no side effects. The last term
// is a shift, not a rotate: its low bits are dropped.
#define SHA512_s1(x) (Rotr(x, 19) ^ Rotr(x, 61) ^ ((x) >> 6))
// For rounds 0 to 15 only, as the index is not masked.
#define SHA512_WK_BLOCK(t) (SHA512K[t] + w[t])
// Slot t & 15 still holds W[t-16], and adding to it in place turns it into W[t]. The offsets 14, 9
// and 1 reach W[t-2], W[t-7] and W[t-15]: for t = 16, slot 0 gains s1(w[14]) + w[9] + s0(w[1]). It
// changes the ring, so it must be evaluated once per round, with t ascending.
#define SHA512_WK_RING(t) \
  (SHA512K[t] + (w[(t) & 15] += SHA512_s1(w[((t) + 14) & 15]) + w[((t) + 9) & 15] + SHA512_s0(w[((t) + 1) & 15])))

void SHA512BlocksPortable(uint64_t* State, const uint8_t* Blocks, size_t Count) {
  // Loaded once, outside the loop, so the working variables must equal the updated state when the
  // next block begins. A Count of 0 runs no rounds.
  SHA512_LOAD_STATE
  for (; Count != 0; --Count, Blocks += 128) {
    uint64_t w[16];
    // Message words are big-endian, whatever the host's byte order; sixteen of 8 bytes make up the
    // 128-byte block.
    for (int i = 0; i < 16; ++i) w[i] = LoadBE<uint64_t>(Blocks + 8 * i);
    // Maj(a, b, c) equals b ^ ((a ^ b) & (b ^ c)), and one round's a ^ b is the next round's b ^
    // c. Only the first value has to be computed, afresh for each block because adding the state
    // changes b and c.
    uint64_t bc = b ^ c;
    SHA512_EIGHT(0, SHA512_WK_BLOCK)
    SHA512_EIGHT(8, SHA512_WK_BLOCK)
    SHA512_EIGHT(16, SHA512_WK_RING)
    SHA512_EIGHT(24, SHA512_WK_RING)
    SHA512_EIGHT(32, SHA512_WK_RING)
    SHA512_EIGHT(40, SHA512_WK_RING)
    SHA512_EIGHT(48, SHA512_WK_RING)
    SHA512_EIGHT(56, SHA512_WK_RING)
    SHA512_EIGHT(64, SHA512_WK_RING)
    SHA512_EIGHT(72, SHA512_WK_RING)
    SHA512_ADD_STATE
  }
}

#undef SHA512_S0
#undef SHA512_S1
#undef SHA512_ROUND
#undef SHA512_EIGHT_STEPS
#undef SHA512_NO_STEP
#undef SHA512_EIGHT
#undef SHA512_LOAD_STATE
#undef SHA512_ADD_STATE
#undef SHA512_s0
#undef SHA512_s1
#undef SHA512_WK_BLOCK
#undef SHA512_WK_RING

// One load serves the whole run of blocks, so a call never mixes kernels. Relaxed order is enough
// for a pointer to code, with no other data to be seen along with it.
void TSHA512Traits::Compress(uint64_t* State, const uint8_t* Blocks, size_t Count) {
  SHA512Blocks.load(std::memory_order_relaxed)(State, Blocks, Count);
}

// The single instantiation that the extern declaration in the header relies on; without it the
// link would fail.
template class TBlockHashDigest<TSHA512Traits>;

}  // namespace digest_internal

namespace {
// Its own start values are why a SHA-384 digest is not the first 48 bytes of a SHA-512 one.
constexpr uint64_t kInitial384[8] = {0xcbbb9d5dc1059ed8ULL, 0x629a292a367cd507ULL, 0x9159015a3070dd17ULL,
                                     0x152fecd8f70e5939ULL, 0x67332667ffc00b31ULL, 0x8eb44a8768581511ULL,
                                     0xdb0c2e0d64f98fa7ULL, 0x47b5481dbefa4fa4ULL};
constexpr uint64_t kInitial512[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                                     0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                                     0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};
// FIPS 180-4 5.3.6: SHA-512 of "SHA-512/224" and "SHA-512/256" from the SHA-512 initial value
// with every byte xored with a5.
constexpr uint64_t kInitial512_224[8] = {0x8c3d37c819544da2ULL, 0x73e1996689dcd4d6ULL, 0x1dfab7ae32ff9c82ULL,
                                         0x679dd514582f9fcfULL, 0x0f6d2b697bd44da8ULL, 0x77e36f7304c48942ULL,
                                         0x3f9d85a86a1d36c8ULL, 0x1112e6ad91d692a1ULL};
constexpr uint64_t kInitial512_256[8] = {0x22312194fc2bf72cULL, 0x9f555fa3c84c64c2ULL, 0x2393b86b6f53b151ULL,
                                         0x963877195940eabdULL, 0x96283ee2a88effe3ULL, 0xbe5e1e2553863992ULL,
                                         0x2b0199fc2c85b8aaULL, 0x0eb72ddc81c52ca2ULL};
}  // namespace

void TSHA512BaseDigest::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                       uint8_t* Digests) {
  // Null means the class names no start state, and the general implementation of THashDigest takes
  // over.
  const TState* initial = InitialState();
  if (initial == nullptr) return THashDigest::DigestMessages(Messages, Sizes, Count, Digests);
  Burn();
  // The hash size is in bits: 224 / 8 gives 28 bytes.
  const auto size = static_cast<size_t>(GetHashSize() / 8);
  // The lambda offers the one-by-one route with the same start state and length, so a message gets
  // the same digest by either route. It copies the pointer, which stays valid because the initial
  // values have static storage.
  digest_internal::DigestInLanes<digest_internal::TSHA512Traits>(
      digest_internal::ChosenLanes(digest_internal::SHA512Lanes), *initial, size, Messages, Sizes, Count, Digests,
      [initial, size](const uint8_t* const* m, const uint32_t* s, size_t n, uint8_t* d) {
        digest_internal::DigestOneByOne<digest_internal::TSHA512Traits>(*initial, size, m, s, n, d);
      });
}

void TSHA384Digest::Init() { InitHash(kInitial384); }

const TSHA512BaseDigest::TState* TSHA384Digest::InitialState() const { return &kInitial384; }

// The first six of the eight state words.
void TSHA384Digest::Final(void* Digest) { FinalHash(Digest, 48); }

bool TSHA384Digest::ClassSelfTest() {
  TSHA384Digest digest;
  // "abc" fits one block with its padding. The second message has 112 bytes, and with the 0x80
  // byte and the 16-byte length that makes 129, one too many for a block, so it tests padding that
  // spills into a second.
  return digest_internal::CheckVectors(
      digest,
      {{"abc",
        "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
       {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
        "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"}});
}

void TSHA512Digest::Init() { InitHash(kInitial512); }

const TSHA512BaseDigest::TState* TSHA512Digest::InitialState() const { return &kInitial512; }

void TSHA512Digest::Final(void* Digest) { FinalHash(Digest, 64); }

bool TSHA512Digest::ClassSelfTest() {
  TSHA512Digest digest;
  return digest_internal::CheckVectors(
      digest,
      {{"abc",
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
       {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
        "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"}});
}

void TSHA512_224Digest::Init() { InitHash(kInitial512_224); }

const TSHA512BaseDigest::TState* TSHA512_224Digest::InitialState() const { return &kInitial512_224; }

// 28 bytes: the digest ends in the middle of the fourth word.
void TSHA512_224Digest::Final(void* Digest) { FinalHash(Digest, 28); }

bool TSHA512_224Digest::ClassSelfTest() {
  TSHA512_224Digest digest;
  return digest_internal::CheckVectors(
      digest,
      {{"abc", "4634270f707b6a54daae7530460842e20e37ed265ceee9a43e8924aa"},
       {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
        "23fec5bb94d60b23308192640b0c453335d664734fe40e7268674af9"}});
}

void TSHA512_256Digest::Init() { InitHash(kInitial512_256); }

const TSHA512BaseDigest::TState* TSHA512_256Digest::InitialState() const { return &kInitial512_256; }

// Exactly four state words, so unlike the 28-byte digest it splits none.
void TSHA512_256Digest::Final(void* Digest) { FinalHash(Digest, 32); }

bool TSHA512_256Digest::ClassSelfTest() {
  TSHA512_256Digest digest;
  return digest_internal::CheckVectors(
      digest,
      {{"abc", "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
       {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
        "3928e184fb8690f840da3988121d31be65cb9d3ef83ee6146feac861e19b563a"}});
}

}  // namespace ostrel
