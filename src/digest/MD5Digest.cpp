#include "digest/MD5Digest.h"

#include "digest/CompressionVariants.h"
#include "digest/MD5Steps.h"

namespace ostrel {

namespace digest_internal {

namespace {

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

// One macro per round function. The message word and the constant are added first: they
// do not wait for the previous step, so only the round function sits on the critical path.
// G is written as (b & d) + (c & ~d), which equals the OR of two disjoint bit sets and lets
// the half that does not depend on b start early.
#define MD5_F(a, b, c, d, x, t, s)                  \
  a += (x) + (t);                                   \
  a += ((c ^ d) & b) ^ d;                           \
  a = Rotl(a, s) + b;
#define MD5_G(a, b, c, d, x, t, s)                  \
  a += (x) + (t) + (c & ~d);                        \
  a += b & d;                                       \
  a = Rotl(a, s) + b;
#define MD5_H(a, b, c, d, x, t, s)                  \
  a += (x) + (t);                                   \
  a += (c ^ d) ^ b;                                 \
  a = Rotl(a, s) + b;
#define MD5_I(a, b, c, d, x, t, s)                  \
  a += (x) + (t);                                   \
  a += (b | ~d) ^ c;                                \
  a = Rotl(a, s) + b;

void TMD5Traits::Compress(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  for (; Count != 0; --Count, Blocks += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE<uint32_t>(Blocks + 4 * i);
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

#define STEP(f, a, b, c, d, k, t, s) MD5_##f(a, b, c, d, x[k], t, s)
    OSTREL_MD5_STEPS(STEP)
#undef STEP

    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  State[0] = a;
  State[1] = b;
  State[2] = c;
  State[3] = d;
}

#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

template class TBlockHashDigest<TMD5Traits>;

const TLanesKernel<uint32_t> MD5LanesPortable{"portable", 8, &PortableLanesRun<TMD5Traits, 8>};

}  // namespace digest_internal

namespace {
constexpr uint32_t kInitial[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
}  // namespace

void TMD5Digest::Init() { InitHash(kInitial); }

void TMD5Digest::Final(void* Digest) { FinalHash(Digest, 16); }

void TMD5Digest::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                uint8_t* Digests) {
  Burn();
  digest_internal::DigestInLanes<digest_internal::TMD5Traits>(
      digest_internal::ChosenLanes(digest_internal::MD5Lanes), kInitial, 16, Messages, Sizes, Count, Digests,
      [](const uint8_t* const* m, const uint32_t* s, size_t n, uint8_t* d) {
        digest_internal::DigestOneByOne<digest_internal::TMD5Traits>(kInitial, 16, m, s, n, d);
      });
}

bool TMD5Digest::ClassSelfTest() {
  TMD5Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"abc", "900150983cd24fb0d6963f7d28e17f72"},
               {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"}});
}

}  // namespace ostrel
