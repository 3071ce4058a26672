#include "digest/RIPEMD160Digest.h"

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
// One step: a takes the new value, c is rotated by 10; the roles then move one place on.
#define RMD_STEP(F, a, b, c, d, e, k, s, K) \
  a += x[k] + (K);                          \
  a += F(b, c, d);                          \
  a = Rotl(a, s) + e;                       \
  c = Rotl(c, 10);
// Sixteen steps of one round of one line: word order and shifts of the round, five steps
// bring the roles back (16 = 3 * 5 + 1, so the caller passes the roles in force).
#define RMD_ROUND(F, K, a, b, c, d, e, k, s)                                          \
  RMD_STEP(F, a, b, c, d, e, k[0], s[0], K) RMD_STEP(F, e, a, b, c, d, k[1], s[1], K)   \
  RMD_STEP(F, d, e, a, b, c, k[2], s[2], K) RMD_STEP(F, c, d, e, a, b, k[3], s[3], K)   \
  RMD_STEP(F, b, c, d, e, a, k[4], s[4], K) RMD_STEP(F, a, b, c, d, e, k[5], s[5], K)   \
  RMD_STEP(F, e, a, b, c, d, k[6], s[6], K) RMD_STEP(F, d, e, a, b, c, k[7], s[7], K)   \
  RMD_STEP(F, c, d, e, a, b, k[8], s[8], K) RMD_STEP(F, b, c, d, e, a, k[9], s[9], K)   \
  RMD_STEP(F, a, b, c, d, e, k[10], s[10], K) RMD_STEP(F, e, a, b, c, d, k[11], s[11], K) \
  RMD_STEP(F, d, e, a, b, c, k[12], s[12], K) RMD_STEP(F, c, d, e, a, b, k[13], s[13], K) \
  RMD_STEP(F, b, c, d, e, a, k[14], s[14], K) RMD_STEP(F, a, b, c, d, e, k[15], s[15], K)

namespace {

// Message word order (r, r') and rotations (s, s') per round, as in the algorithm's
// definition; constant to the compiler, so every index and shift folds away.
constexpr uint8_t kLeftWord[5][16] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                      {7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8},
                                      {3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12},
                                      {1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2},
                                      {4, 0, 5, 9, 7, 12, 2, 10, 14, 1, 3, 8, 11, 6, 15, 13}};
constexpr uint8_t kRightWord[5][16] = {{5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12},
                                       {6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2},
                                       {15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13},
                                       {8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14},
                                       {12, 15, 10, 4, 1, 5, 8, 7, 6, 2, 13, 14, 0, 3, 9, 11}};
constexpr uint8_t kLeftShift[5][16] = {{11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8},
                                       {7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 11, 7, 13, 12},
                                       {11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5},
                                       {11, 12, 14, 15, 14, 15, 9, 8, 9, 14, 5, 6, 8, 6, 5, 12},
                                       {9, 15, 5, 11, 6, 8, 13, 12, 5, 12, 13, 14, 11, 8, 5, 6}};
constexpr uint8_t kRightShift[5][16] = {{8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6},
                                        {9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7, 6, 15, 13, 11},
                                        {9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5},
                                        {15, 5, 8, 11, 14, 14, 6, 14, 6, 9, 12, 9, 12, 5, 15, 8},
                                        {8, 5, 12, 9, 12, 5, 14, 6, 8, 13, 6, 5, 15, 13, 11, 11}};

}  // namespace

void TRIPEMD160Traits::Compress(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  for (; Count != 0; --Count, Blocks += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE<uint32_t>(Blocks + 4 * i);
    // The two lines are independent until the end: interleaved by the compiler, each fills
    // the other's waiting time.
    uint32_t al = State[0], bl = State[1], cl = State[2], dl = State[3], el = State[4];
    uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;
    // After each round of 16 steps the roles have moved by one place (16 mod 5).
    RMD_ROUND(RMD_F1, 0x00000000u, al, bl, cl, dl, el, kLeftWord[0], kLeftShift[0])
    RMD_ROUND(RMD_F5, 0x50a28be6u, ar, br, cr, dr, er, kRightWord[0], kRightShift[0])
    RMD_ROUND(RMD_F2, 0x5a827999u, el, al, bl, cl, dl, kLeftWord[1], kLeftShift[1])
    RMD_ROUND(RMD_F4, 0x5c4dd124u, er, ar, br, cr, dr, kRightWord[1], kRightShift[1])
    RMD_ROUND(RMD_F3, 0x6ed9eba1u, dl, el, al, bl, cl, kLeftWord[2], kLeftShift[2])
    RMD_ROUND(RMD_F3, 0x6d703ef3u, dr, er, ar, br, cr, kRightWord[2], kRightShift[2])
    RMD_ROUND(RMD_F4, 0x8f1bbcdcu, cl, dl, el, al, bl, kLeftWord[3], kLeftShift[3])
    RMD_ROUND(RMD_F2, 0x7a6d76e9u, cr, dr, er, ar, br, kRightWord[3], kRightShift[3])
    RMD_ROUND(RMD_F5, 0xa953fd4eu, bl, cl, dl, el, al, kLeftWord[4], kLeftShift[4])
    RMD_ROUND(RMD_F1, 0x00000000u, br, cr, dr, er, ar, kRightWord[4], kRightShift[4])
    // Five rounds moved the roles by five places, back to the start.
    const uint32_t t = State[1] + cl + dr;
    State[1] = State[2] + dl + er;
    State[2] = State[3] + el + ar;
    State[3] = State[4] + al + br;
    State[4] = State[0] + bl + cr;
    State[0] = t;
  }
}

#undef RMD_F1
#undef RMD_F2
#undef RMD_F3
#undef RMD_F4
#undef RMD_F5
#undef RMD_STEP
#undef RMD_ROUND

template class TBlockHashDigest<TRIPEMD160Traits>;

}  // namespace digest_internal

namespace {
constexpr uint32_t kInitial[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
}  // namespace

void TRIPEMD160Digest::Init() { InitHash(kInitial); }

void TRIPEMD160Digest::Final(void* Digest) { FinalHash(Digest, 20); }

bool TRIPEMD160Digest::ClassSelfTest() {
  TRIPEMD160Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
               {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "12a053384a9c0c88e405a06c27dcf49ada62eb2b"}});
}

}  // namespace ostrel
