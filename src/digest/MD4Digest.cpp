#include "digest/MD4Digest.h"

namespace ostrel {

namespace digest_internal {

namespace {

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

// The message word and the constant are added first: they do not wait for the previous step.
// The majority function of round 2 is (b & c) + ((b ^ c) & d): the two terms share no bits.
#define MD4_F(a, b, c, d, k, s)       \
  a += x[k];                          \
  a += ((c ^ d) & b) ^ d;             \
  a = Rotl(a, s);
#define MD4_G(a, b, c, d, k, s)       \
  a += x[k] + 0x5a827999u;            \
  a += (b & c) + ((b ^ c) & d);       \
  a = Rotl(a, s);
#define MD4_H(a, b, c, d, k, s)       \
  a += x[k] + 0x6ed9eba1u;            \
  a += b ^ c ^ d;                     \
  a = Rotl(a, s);
// Four steps rotate the roles of a, b, c and d back to where they started.
#define MD4_FOUR(R, k0, k1, k2, k3, s0, s1, s2, s3) \
  R(a, b, c, d, k0, s0)                             \
  R(d, a, b, c, k1, s1)                             \
  R(c, d, a, b, k2, s2)                             \
  R(b, c, d, a, k3, s3)

void TMD4Traits::Compress(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  for (; Count != 0; --Count, Blocks += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE<uint32_t>(Blocks + 4 * i);
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

    MD4_FOUR(MD4_F, 0, 1, 2, 3, 3, 7, 11, 19)
    MD4_FOUR(MD4_F, 4, 5, 6, 7, 3, 7, 11, 19)
    MD4_FOUR(MD4_F, 8, 9, 10, 11, 3, 7, 11, 19)
    MD4_FOUR(MD4_F, 12, 13, 14, 15, 3, 7, 11, 19)

    MD4_FOUR(MD4_G, 0, 4, 8, 12, 3, 5, 9, 13)
    MD4_FOUR(MD4_G, 1, 5, 9, 13, 3, 5, 9, 13)
    MD4_FOUR(MD4_G, 2, 6, 10, 14, 3, 5, 9, 13)
    MD4_FOUR(MD4_G, 3, 7, 11, 15, 3, 5, 9, 13)

    MD4_FOUR(MD4_H, 0, 8, 4, 12, 3, 9, 11, 15)
    MD4_FOUR(MD4_H, 2, 10, 6, 14, 3, 9, 11, 15)
    MD4_FOUR(MD4_H, 1, 9, 5, 13, 3, 9, 11, 15)
    MD4_FOUR(MD4_H, 3, 11, 7, 15, 3, 9, 11, 15)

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
#undef MD4_FOUR

template class TBlockHashDigest<TMD4Traits>;

}  // namespace digest_internal

void TMD4Digest::Init() { InitHash(digest_internal::MD4Initial); }

void TMD4Digest::Final(void* Digest) { FinalHash(Digest, 16); }

bool TMD4Digest::ClassSelfTest() {
  TMD4Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"abc", "a448017aaf21d8525fc10ae87aa6729d"},
               {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"}});
}

}  // namespace ostrel
