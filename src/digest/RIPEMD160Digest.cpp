#include "digest/RIPEMD160Digest.h"

#include "digest/CompressionVariants.h"
#include "digest/RIPEMD160Rounds.h"

namespace ostrel {

namespace digest_internal {

namespace {

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

// The five boolean functions, in the order the left line uses them (the right line uses
// them in reverse).
#define RMD_F1(x, y, z) ((x) ^ (y) ^ (z))
#define RMD_F2(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
#define RMD_F3(x, y, z) (((x) | ~(y)) ^ (z))
#define RMD_F4(x, y, z) ((((x) ^ (y)) & (z)) ^ (y))
#define RMD_F5(x, y, z) ((x) ^ ((y) | ~(z)))
#define RMD_STEP(F, a, b, c, d, e, k, s, K) \
  a += x[k] + (K);                          \
  a += RMD_##F(b, c, d);                    \
  a = Rotl(a, s) + e;                       \
  c = Rotl(c, 10);
#define RMD_ADD3(x, y, z) ((x) + (y) + (z))

void TRIPEMD160Traits::Compress(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  for (; Count != 0; --Count, Blocks += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE<uint32_t>(Blocks + 4 * i);
    // The two lines are independent until the end: interleaved by the compiler, each fills
    // the other's waiting time.
    uint32_t al = State[0], bl = State[1], cl = State[2], dl = State[3], el = State[4];
    uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;
    OSTREL_RIPEMD160_STEPS(RMD_STEP)
    OSTREL_RIPEMD160_FINISH(RMD_ADD3, State[0], State[1], State[2], State[3], State[4], )
  }
}

#undef RMD_F1
#undef RMD_F2
#undef RMD_F3
#undef RMD_F4
#undef RMD_F5
#undef RMD_STEP
#undef RMD_ADD3

template class TBlockHashDigest<TRIPEMD160Traits>;

const TLanesKernel<uint32_t> RIPEMD160LanesPortable{"portable", 8, &PortableLanesRun<TRIPEMD160Traits, 8>};

}  // namespace digest_internal

namespace {
constexpr uint32_t kInitial[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
}  // namespace

void TRIPEMD160Digest::Init() { InitHash(kInitial); }

void TRIPEMD160Digest::Final(void* Digest) { FinalHash(Digest, 20); }

void TRIPEMD160Digest::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                      uint8_t* Digests) {
  Burn();
  digest_internal::DigestInLanes<digest_internal::TRIPEMD160Traits>(
      digest_internal::ChosenLanes(digest_internal::RIPEMD160Lanes), kInitial, 20, Messages, Sizes, Count, Digests,
      [](const uint8_t* const* m, const uint32_t* s, size_t n, uint8_t* d) {
        digest_internal::DigestOneByOne<digest_internal::TRIPEMD160Traits>(kInitial, 20, m, s, n, d);
      });
}

bool TRIPEMD160Digest::ClassSelfTest() {
  TRIPEMD160Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
               {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "12a053384a9c0c88e405a06c27dcf49ada62eb2b"}});
}

}  // namespace ostrel
