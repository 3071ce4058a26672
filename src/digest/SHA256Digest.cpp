/*
 * Computes SHA-256 and SHA-224, which share one compression function and differ here in start
 * values and digest length. Streamed blocks reach Compress, which calls the block function held in
 * the atomic pointer SHA256Blocks; SHA256BlocksPortable is the plain C++ one. Batches of either
 * digest go through DigestInSHA256Lanes, which hands the chosen lane kernel and a callback for
 * hashing messages singly to DigestInLanes. The start values used by Init and by the batch path
 * must be the same for both to agree.
 */
#include "digest/SHA256Digest.h"

#include "digest/CompressionVariants.h"

namespace ostrel {

namespace digest_internal {

namespace {

// n must be 1..31: with 0 the left shift would be by 32, which is undefined.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

// Rounds 0..15 take the block's words; from 16 on the schedule is extended in a ring of 16.
#define SHA256_S0(x) (Rotr(x, 2) ^ Rotr(x, 13) ^ Rotr(x, 22))
#define SHA256_S1(x) (Rotr(x, 6) ^ Rotr(x, 11) ^ Rotr(x, 25))
// The last term is a plain shift, not a rotate, so the top bits of x drop out of it; the same
// holds for SHA256_s1.
#define SHA256_s0(x) (Rotr(x, 7) ^ Rotr(x, 18) ^ ((x) >> 3))
#define SHA256_s1(x) (Rotr(x, 17) ^ Rotr(x, 19) ^ ((x) >> 10))
// Slot t & 15 still holds the word from 16 rounds back, so += supplies that term. For t = 16, w[0]
// gains s1(w[14]) + w[9] + s0(w[1]). The macro changes w, so a round may expand it only once, and
// rounds must run in order.
#define SHA256_W(t) \
  (w[(t) & 15] += SHA256_s1(w[((t) + 14) & 15]) + w[((t) + 9) & 15] + SHA256_s0(w[((t) + 1) & 15]))
// e's successor is formed as (d + h + K + W + Ch) + S1, which keeps one add off the chain
// from e to e. Maj(a, b, c) = ((a ^ b) & (b ^ c)) ^ b, and a ^ b is the next round's b ^ c.
#define SHA256_ROUND(a, b, c, d, e, f, g, h, t, x)           \
  {                                                          \
    const uint32_t hkc = h + SHA256K[t] + (x) + (g ^ (e & (f ^ g))); \
    const uint32_t s1 = SHA256_S1(e);                        \
    d += hkc;                                                \
    d += s1;                                                 \
    h = hkc + s1;                                            \
    const uint32_t ab = a ^ b;                               \
    h += SHA256_S0(a) + ((ab & bc) ^ b);                     \
    bc = ab;                                                 \
  }
// Each round shifts the variable names by one instead of moving values, so after eight rounds
// every name is back in its place. X is the macro that supplies the word for a round.
#define SHA256_EIGHT(t, X)                        \
  SHA256_ROUND(a, b, c, d, e, f, g, h, (t), X((t)))         \
  SHA256_ROUND(h, a, b, c, d, e, f, g, (t) + 1, X((t) + 1)) \
  SHA256_ROUND(g, h, a, b, c, d, e, f, (t) + 2, X((t) + 2)) \
  SHA256_ROUND(f, g, h, a, b, c, d, e, (t) + 3, X((t) + 3)) \
  SHA256_ROUND(e, f, g, h, a, b, c, d, (t) + 4, X((t) + 4)) \
  SHA256_ROUND(d, e, f, g, h, a, b, c, (t) + 5, X((t) + 5)) \
  SHA256_ROUND(c, d, e, f, g, h, a, b, (t) + 6, X((t) + 6)) \
  SHA256_ROUND(b, c, d, e, f, g, h, a, (t) + 7, X((t) + 7))
#define SHA256_BLOCKWORD(t) w[t]

void SHA256BlocksPortable(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  uint32_t e = State[4], f = State[5], g = State[6], h = State[7];
  for (; Count != 0; --Count, Blocks += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE<uint32_t>(Blocks + 4 * i);
    // Seeds the b ^ c that the first round's Maj expects; later rounds take it from the round
    // before. It has to be set anew for each block, because adding the old state changes b and c.
    uint32_t bc = b ^ c;
    SHA256_EIGHT(0, SHA256_BLOCKWORD)
    SHA256_EIGHT(8, SHA256_BLOCKWORD)
    SHA256_EIGHT(16, SHA256_W)
    SHA256_EIGHT(24, SHA256_W)
    SHA256_EIGHT(32, SHA256_W)
    SHA256_EIGHT(40, SHA256_W)
    SHA256_EIGHT(48, SHA256_W)
    SHA256_EIGHT(56, SHA256_W)
    a = State[0] += a;
    // State still holds the value from before the block, so no saved copies are needed. Each line
    // adds the round result to it and reloads the variable with the sum for the next block.
    b = State[1] += b;
    c = State[2] += c;
    d = State[3] += d;
    e = State[4] += e;
    f = State[5] += f;
    g = State[6] += g;
    h = State[7] += h;
  }
}

#undef SHA256_S0
#undef SHA256_S1
#undef SHA256_s0
#undef SHA256_s1
#undef SHA256_W
#undef SHA256_ROUND
#undef SHA256_EIGHT
#undef SHA256_BLOCKWORD

void TSHA256Traits::Compress(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  // The pointer is read once per call, so all Count blocks go through the same block function.
  SHA256Blocks.load(std::memory_order_relaxed)(State, Blocks, Count);
}

// The template's members are generated here for SHA-256's traits, with Compress above as their
// block step.
template class TBlockHashDigest<TSHA256Traits>;

}  // namespace digest_internal

namespace {

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
// SHA-224 starts from its own eight words, so its output is not merely a shortened SHA-256 digest.
constexpr uint32_t kInitial224[8] = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
                                     0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};

// Both members run several messages at once through the SHA-256 multi-buffer kernels.
void DigestInSHA256Lanes(THashDigest& Digest, const uint32_t (&Initial)[8], const uint8_t* const* Messages,
                         const uint32_t* Sizes, size_t Count, uint8_t* Digests) {
  Digest.Burn();
  // The hash size is in bits: 256 gives 32 bytes per message and 224 gives 28. This is what lets
  // one function serve both classes.
  const auto size = static_cast<size_t>(Digest.GetHashSize() / 8);
  digest_internal::DigestInLanes<digest_internal::TSHA256Traits>(
      digest_internal::ChosenLanes(digest_internal::SHA256Lanes), Initial, size, Messages, Sizes, Count, Digests,
      [&Initial, size](const uint8_t* const* m, const uint32_t* s, size_t n, uint8_t* d) {
        // The callback starts from the same words and uses the same length as the lane path, so a
        // message's digest does not depend on which route hashed it. Initial is captured by
        // reference and must outlive the callback; both callers pass namespace constants.
        digest_internal::DigestOneByOne<digest_internal::TSHA256Traits>(Initial, size, m, s, n, d);
      });
}

}  // namespace

void TSHA256Digest::Init() { InitHash(kInitial); }

void TSHA256Digest::Final(void* Digest) { FinalHash(Digest, 32); }

void TSHA256Digest::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                   uint8_t* Digests) {
  DigestInSHA256Lanes(*this, kInitial, Messages, Sizes, Count, Digests);
}

// The second message is 56 bytes, so the padding byte and 8-byte length no longer fit in its block
// and a second block is compressed.
bool TSHA256Digest::ClassSelfTest() {
  TSHA256Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
               {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"}});
}

void TSHA224Digest::Init() { InitHash(kInitial224); }

// 28 bytes are seven of the eight state words; the last one is left out of the digest.
void TSHA224Digest::Final(void* Digest) { FinalHash(Digest, 28); }

void TSHA224Digest::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                   uint8_t* Digests) {
  DigestInSHA256Lanes(*this, kInitial224, Messages, Sizes, Count, Digests);
}

// Uses the same messages as the SHA-256 test, but checks the separate start values and the shorter
// output.
bool TSHA224Digest::ClassSelfTest() {
  TSHA224Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
               {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"}});
}

}  // namespace ostrel
