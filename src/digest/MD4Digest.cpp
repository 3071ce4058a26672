#include "digest/MD4Digest.h"

#include "digest/CompressionVariants.h"
#include "digest/MD4Steps.h"

namespace ostrel {

namespace digest_internal {

namespace {

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

// The message word and the constant are added first: they do not wait for the previous step.
// The majority function of round 2 is (b & c) + ((b ^ c) & d): the two terms share no bits.
#define MD4_F(a, b, c, d, x, s)       \
  a += x;                             \
  a += ((c ^ d) & b) ^ d;             \
  a = Rotl(a, s);
#define MD4_G(a, b, c, d, x, s)       \
  a += x + 0x5a827999u;               \
  a += (b & c) + ((b ^ c) & d);       \
  a = Rotl(a, s);
#define MD4_H(a, b, c, d, x, s)       \
  a += x + 0x6ed9eba1u;               \
  a += b ^ c ^ d;                     \
  a = Rotl(a, s);

void TMD4Traits::Compress(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  for (; Count != 0; --Count, Blocks += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE<uint32_t>(Blocks + 4 * i);
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

#define STEP(f, a, b, c, d, k, s) MD4_##f(a, b, c, d, x[k], s)
    OSTREL_MD4_STEPS(STEP)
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

#undef MD4_F
#undef MD4_G
#undef MD4_H

template class TBlockHashDigest<TMD4Traits>;

const TLanesKernel<uint32_t> MD4LanesPortable{"portable", 8, &PortableLanesRun<TMD4Traits, 8>};

void MD4DigestMessages(THashDigest& Digest, const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                       uint8_t* Digests) {
  Digest.Burn();
  DigestInLanes<TMD4Traits>(ChosenLanes(MD4Lanes), MD4Initial, 16, Messages, Sizes, Count, Digests,
                            [](const uint8_t* const* m, const uint32_t* s, size_t n, uint8_t* d) {
                              DigestOneByOne<TMD4Traits>(MD4Initial, 16, m, s, n, d);
                            });
}

}  // namespace digest_internal

void TMD4Digest::Init() { InitHash(digest_internal::MD4Initial); }

void TMD4Digest::Final(void* Digest) { FinalHash(Digest, 16); }

void TMD4Digest::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                uint8_t* Digests) {
  digest_internal::MD4DigestMessages(*this, Messages, Sizes, Count, Digests);
}

bool TMD4Digest::ClassSelfTest() {
  TMD4Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"abc", "a448017aaf21d8525fc10ae87aa6729d"},
               {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"}});
}

}  // namespace ostrel
