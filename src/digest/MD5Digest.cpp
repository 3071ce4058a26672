#include "digest/MD5Digest.h"

#include "digest/DigestCpu.h"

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

    MD5_F(a, b, c, d, x[0], 0xd76aa478, 7)
    MD5_F(d, a, b, c, x[1], 0xe8c7b756, 12)
    MD5_F(c, d, a, b, x[2], 0x242070db, 17)
    MD5_F(b, c, d, a, x[3], 0xc1bdceee, 22)
    MD5_F(a, b, c, d, x[4], 0xf57c0faf, 7)
    MD5_F(d, a, b, c, x[5], 0x4787c62a, 12)
    MD5_F(c, d, a, b, x[6], 0xa8304613, 17)
    MD5_F(b, c, d, a, x[7], 0xfd469501, 22)
    MD5_F(a, b, c, d, x[8], 0x698098d8, 7)
    MD5_F(d, a, b, c, x[9], 0x8b44f7af, 12)
    MD5_F(c, d, a, b, x[10], 0xffff5bb1, 17)
    MD5_F(b, c, d, a, x[11], 0x895cd7be, 22)
    MD5_F(a, b, c, d, x[12], 0x6b901122, 7)
    MD5_F(d, a, b, c, x[13], 0xfd987193, 12)
    MD5_F(c, d, a, b, x[14], 0xa679438e, 17)
    MD5_F(b, c, d, a, x[15], 0x49b40821, 22)

    MD5_G(a, b, c, d, x[1], 0xf61e2562, 5)
    MD5_G(d, a, b, c, x[6], 0xc040b340, 9)
    MD5_G(c, d, a, b, x[11], 0x265e5a51, 14)
    MD5_G(b, c, d, a, x[0], 0xe9b6c7aa, 20)
    MD5_G(a, b, c, d, x[5], 0xd62f105d, 5)
    MD5_G(d, a, b, c, x[10], 0x02441453, 9)
    MD5_G(c, d, a, b, x[15], 0xd8a1e681, 14)
    MD5_G(b, c, d, a, x[4], 0xe7d3fbc8, 20)
    MD5_G(a, b, c, d, x[9], 0x21e1cde6, 5)
    MD5_G(d, a, b, c, x[14], 0xc33707d6, 9)
    MD5_G(c, d, a, b, x[3], 0xf4d50d87, 14)
    MD5_G(b, c, d, a, x[8], 0x455a14ed, 20)
    MD5_G(a, b, c, d, x[13], 0xa9e3e905, 5)
    MD5_G(d, a, b, c, x[2], 0xfcefa3f8, 9)
    MD5_G(c, d, a, b, x[7], 0x676f02d9, 14)
    MD5_G(b, c, d, a, x[12], 0x8d2a4c8a, 20)

    MD5_H(a, b, c, d, x[5], 0xfffa3942, 4)
    MD5_H(d, a, b, c, x[8], 0x8771f681, 11)
    MD5_H(c, d, a, b, x[11], 0x6d9d6122, 16)
    MD5_H(b, c, d, a, x[14], 0xfde5380c, 23)
    MD5_H(a, b, c, d, x[1], 0xa4beea44, 4)
    MD5_H(d, a, b, c, x[4], 0x4bdecfa9, 11)
    MD5_H(c, d, a, b, x[7], 0xf6bb4b60, 16)
    MD5_H(b, c, d, a, x[10], 0xbebfbc70, 23)
    MD5_H(a, b, c, d, x[13], 0x289b7ec6, 4)
    MD5_H(d, a, b, c, x[0], 0xeaa127fa, 11)
    MD5_H(c, d, a, b, x[3], 0xd4ef3085, 16)
    MD5_H(b, c, d, a, x[6], 0x04881d05, 23)
    MD5_H(a, b, c, d, x[9], 0xd9d4d039, 4)
    MD5_H(d, a, b, c, x[12], 0xe6db99e5, 11)
    MD5_H(c, d, a, b, x[15], 0x1fa27cf8, 16)
    MD5_H(b, c, d, a, x[2], 0xc4ac5665, 23)

    MD5_I(a, b, c, d, x[0], 0xf4292244, 6)
    MD5_I(d, a, b, c, x[7], 0x432aff97, 10)
    MD5_I(c, d, a, b, x[14], 0xab9423a7, 15)
    MD5_I(b, c, d, a, x[5], 0xfc93a039, 21)
    MD5_I(a, b, c, d, x[12], 0x655b59c3, 6)
    MD5_I(d, a, b, c, x[3], 0x8f0ccc92, 10)
    MD5_I(c, d, a, b, x[10], 0xffeff47d, 15)
    MD5_I(b, c, d, a, x[1], 0x85845dd1, 21)
    MD5_I(a, b, c, d, x[8], 0x6fa87e4f, 6)
    MD5_I(d, a, b, c, x[15], 0xfe2ce6e0, 10)
    MD5_I(c, d, a, b, x[6], 0xa3014314, 15)
    MD5_I(b, c, d, a, x[13], 0x4e0811a1, 21)
    MD5_I(a, b, c, d, x[4], 0xf7537e82, 6)
    MD5_I(d, a, b, c, x[11], 0xbd3af235, 10)
    MD5_I(c, d, a, b, x[2], 0x2ad7d2bb, 15)
    MD5_I(b, c, d, a, x[9], 0xeb86d391, 21)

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

}  // namespace digest_internal

namespace {
constexpr uint32_t kInitial[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
}  // namespace

void TMD5Digest::Init() { InitHash(kInitial); }

void TMD5Digest::Final(void* Digest) { FinalHash(Digest, 4); }

void TMD5Digest::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                uint8_t* Digests) {
  Burn();
  digest_internal::DigestInLanes<digest_internal::TMD5Traits>(
      digest_internal::ChosenLanes(digest_internal::MD5Lanes), kInitial, 4, Messages, Sizes, Count, Digests,
      [this](const uint8_t* const* m, const uint32_t* s, size_t n, uint8_t* d) {
        THashDigest::DigestMessages(m, s, n, d);
      });
}

bool TMD5Digest::ClassSelfTest() {
  TMD5Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"abc", "900150983cd24fb0d6963f7d28e17f72"},
               {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"}});
}

}  // namespace ostrel
