/*
 * Computes SHA-1 digests, either for one streamed message or for a batch through DigestMessages.
 * Streaming starts from kInitial in Init, and its blocks reach Compress, which calls whichever
 * block function the atomic pointer SHA1Blocks holds; SHA1BlocksPortable is the plain C++ one. A
 * batch goes to the lane kernel that ChosenLanes returns, with a callback beside it that hashes
 * messages singly. Both routes start from the same five words and ask for 20 bytes per message.
 */
#include "digest/SHA1Digest.h"

#include "digest/CompressionVariants.h"

namespace ostrel {

namespace digest_internal {

namespace {

// n must stay within 1..31, as shifting a 32-bit value by 32 is undefined; the rounds use 1, 5 and
// 30.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

// The schedule is kept as a ring of 16 words, extended in place as the rounds go.
#define SHA1_W(t) (w[(t) & 15] = Rotl(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t) & 15], 1))
// The next round's a is built in place in e, and callers rename the variables instead of moving
// them. f reads b, so it must be evaluated before b is rotated.
#define SHA1_ROUND(a, b, c, d, e, f, k, x) \
  e += Rotl(a, 5) + (f) + (k) + (x);       \
  b = Rotl(b, 30);
#define SHA1_CH(b, c, d) (d ^ (b & (c ^ d)))
#define SHA1_PARITY(b, c, d) (b ^ c ^ d)
#define SHA1_MAJ(b, c, d) ((b & c) | (d & (b | c)))
#define SHA1_R0(a, b, c, d, e, t) SHA1_ROUND(a, b, c, d, e, SHA1_CH(b, c, d), 0x5a827999, w[t])
// Rounds 16 to 19 keep the function and constant of SHA1_R0 but derive their word: t = 16 replaces
// w[0] with Rotl(w[13] ^ w[8] ^ w[2] ^ w[0], 1).
#define SHA1_R1(a, b, c, d, e, t) SHA1_ROUND(a, b, c, d, e, SHA1_CH(b, c, d), 0x5a827999, SHA1_W(t))
#define SHA1_R2(a, b, c, d, e, t) SHA1_ROUND(a, b, c, d, e, SHA1_PARITY(b, c, d), 0x6ed9eba1, SHA1_W(t))
#define SHA1_R3(a, b, c, d, e, t) SHA1_ROUND(a, b, c, d, e, SHA1_MAJ(b, c, d), 0x8f1bbcdc, SHA1_W(t))
#define SHA1_R4(a, b, c, d, e, t) SHA1_ROUND(a, b, c, d, e, SHA1_PARITY(b, c, d), 0xca62c1d6, SHA1_W(t))
// Five rounds rotate the roles of the working variables back to where they started.
#define SHA1_FIVE(R, t)       \
  R(a, b, c, d, e, (t))       \
  R(e, a, b, c, d, (t) + 1)   \
  R(d, e, a, b, c, (t) + 2)   \
  R(c, d, e, a, b, (t) + 3)   \
  R(b, c, d, e, a, (t) + 4)

void SHA1BlocksPortable(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];
  for (; Count != 0; --Count, Blocks += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE<uint32_t>(Blocks + 4 * i);
    // State is not written until the loop ends, so these copies are what the block's result is
    // added to. With Count 0 the state is stored back unchanged.
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d, e0 = e;
    // After 15 rounds the roles are back in place, so the group 15 to 19 is spelled out by hand:
    // its word source changes at 16.
    SHA1_FIVE(SHA1_R0, 0)
    SHA1_FIVE(SHA1_R0, 5)
    SHA1_FIVE(SHA1_R0, 10)
    SHA1_R0(a, b, c, d, e, 15)
    SHA1_R1(e, a, b, c, d, 16)
    SHA1_R1(d, e, a, b, c, 17)
    SHA1_R1(c, d, e, a, b, 18)
    SHA1_R1(b, c, d, e, a, 19)
    SHA1_FIVE(SHA1_R2, 20)
    SHA1_FIVE(SHA1_R2, 25)
    SHA1_FIVE(SHA1_R2, 30)
    SHA1_FIVE(SHA1_R2, 35)
    SHA1_FIVE(SHA1_R3, 40)
    SHA1_FIVE(SHA1_R3, 45)
    SHA1_FIVE(SHA1_R3, 50)
    SHA1_FIVE(SHA1_R3, 55)
    SHA1_FIVE(SHA1_R4, 60)
    SHA1_FIVE(SHA1_R4, 65)
    SHA1_FIVE(SHA1_R4, 70)
    SHA1_FIVE(SHA1_R4, 75)
    a += a0;
    b += b0;
    c += c0;
    d += d0;
    e += e0;
  }
  State[0] = a;
  State[1] = b;
  State[2] = c;
  State[3] = d;
  State[4] = e;
}

#undef SHA1_W
#undef SHA1_ROUND
#undef SHA1_CH
#undef SHA1_PARITY
#undef SHA1_MAJ
#undef SHA1_R0
#undef SHA1_R1
#undef SHA1_R2
#undef SHA1_R3
#undef SHA1_R4
#undef SHA1_FIVE

void TSHA1Traits::Compress(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  SHA1Blocks.load(std::memory_order_relaxed)(State, Blocks, Count);
}

template class TBlockHashDigest<TSHA1Traits>;

}  // namespace digest_internal

namespace {
constexpr uint32_t kInitial[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
}  // namespace

void TSHA1Digest::Init() { InitHash(kInitial); }

void TSHA1Digest::Final(void* Digest) { FinalHash(Digest, 20); }

void TSHA1Digest::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                 uint8_t* Digests) {
  // The batch takes its start value from kInitial and writes to Digests, so no earlier input of
  // this object enters it.
  Burn();
  digest_internal::DigestInLanes<digest_internal::TSHA1Traits>(
      digest_internal::ChosenLanes(digest_internal::SHA1Lanes), kInitial, 20, Messages, Sizes, Count, Digests,
      [](const uint8_t* const* m, const uint32_t* s, size_t n, uint8_t* d) {
        digest_internal::DigestOneByOne<digest_internal::TSHA1Traits>(kInitial, 20, m, s, n, d);
      });
}

// "abc" fits one block; the 56-byte message needs a second, since 56 + 1 padding byte + 8 length
// bytes is 65.
bool TSHA1Digest::ClassSelfTest() {
  TSHA1Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
               {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "84983e441c3bd26ebaae4aa1f95129e5e54670f1"}});
}

}  // namespace ostrel
