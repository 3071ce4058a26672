// MD5 of several independent messages at once. One message's steps depend on each other, so
// a lone MD5 waits on latency; lanes in vector registers fill that time.
#include <cstring>

#include "digest/BlockDigest.h"
#include "digest/DigestCpu.h"
#include "digest/MD5Digest.h"

#ifdef OSTREL_DIGEST_X86
#include <immintrin.h>
#endif

namespace ostrel::digest_internal {

namespace {

// The reference for the vector kernels: each lane on its own.
void MD5LanesPortableRun(uint32_t* States, const TLaneMessage* Messages) {
  for (uint32_t lane = 0; lane < 8; ++lane) {
    const TLaneMessage& m = Messages[lane];
    if (m.BodyBlocks) TMD5Traits::Compress(States + 4 * lane, m.Body, m.BodyBlocks);
    if (m.TailBlocks) TMD5Traits::Compress(States + 4 * lane, m.Tail, m.TailBlocks);
  }
}

}  // namespace

const TLanesKernel<uint32_t> MD5LanesPortable{"portable", 8, &MD5LanesPortableRun};

#ifdef OSTREL_DIGEST_X86

namespace {

// Row r of the eight rows becomes lane r of the eight columns.
OSTREL_TARGET("avx2") inline void Transpose8(__m256i r[8]) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

#define V_ADD(x, y) _mm256_add_epi32(x, y)
#define V_ROTL(x, s) _mm256_or_si256(_mm256_slli_epi32(x, s), _mm256_srli_epi32(x, 32 - (s)))
#define V_K(t) _mm256_set1_epi32(static_cast<int>(t))
#define MD5V_STEP(f, a, b, c, d, x, t, s) a = V_ADD(b, V_ROTL(V_ADD(V_ADD(a, f(b, c, d)), V_ADD(x, V_K(t))), s));
#define MD5V_F(b, c, d) _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d)))
#define MD5V_G(b, c, d) _mm256_xor_si256(c, _mm256_and_si256(d, _mm256_xor_si256(b, c)))
#define MD5V_H(b, c, d) _mm256_xor_si256(_mm256_xor_si256(b, c), d)
#define MD5V_I(b, c, d) _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, ones)))

}  // namespace

namespace {

OSTREL_TARGET("avx2") void MD5LanesAvx2Run(uint32_t* States, const TLaneMessage* Messages) {
  alignas(32) static constexpr uint8_t kIdle[64] = {};  // read by lanes that are done
  uint32_t blocks[8], most = 0;
  for (int lane = 0; lane < 8; ++lane) {
    blocks[lane] = Messages[lane].BodyBlocks + Messages[lane].TailBlocks;
    most = blocks[lane] > most ? blocks[lane] : most;
  }
  __m256i st[8];
  for (int lane = 0; lane < 8; ++lane)
    st[lane] = _mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(States + 4 * lane)));
  Transpose8(st);  // st[0..3] now hold A, B, C, D of every lane
  const __m256i ones = _mm256_set1_epi32(-1);
  const __m256i counts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks));
  for (uint32_t step = 0; step < most; ++step) {
  __m256i x[16];
  for (int half = 0; half < 2; ++half) {
    __m256i* rows = x + 8 * half;
    for (int lane = 0; lane < 8; ++lane) {
      const TLaneMessage& m = Messages[lane];
      const uint8_t* block = step < m.BodyBlocks ? m.Body + 64 * size_t{step}
                             : step < blocks[lane] ? m.Tail + 64 * size_t{step - m.BodyBlocks}
                                                   : kIdle;
      rows[lane] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * half));
    }
    Transpose8(rows);  // rows[k] now holds word 8 * half + k of every lane
  }
  __m256i a = st[0], b = st[1], c = st[2], d = st[3];

  MD5V_STEP(MD5V_F, a, b, c, d, x[0], 0xd76aa478, 7)
  MD5V_STEP(MD5V_F, d, a, b, c, x[1], 0xe8c7b756, 12)
  MD5V_STEP(MD5V_F, c, d, a, b, x[2], 0x242070db, 17)
  MD5V_STEP(MD5V_F, b, c, d, a, x[3], 0xc1bdceee, 22)
  MD5V_STEP(MD5V_F, a, b, c, d, x[4], 0xf57c0faf, 7)
  MD5V_STEP(MD5V_F, d, a, b, c, x[5], 0x4787c62a, 12)
  MD5V_STEP(MD5V_F, c, d, a, b, x[6], 0xa8304613, 17)
  MD5V_STEP(MD5V_F, b, c, d, a, x[7], 0xfd469501, 22)
  MD5V_STEP(MD5V_F, a, b, c, d, x[8], 0x698098d8, 7)
  MD5V_STEP(MD5V_F, d, a, b, c, x[9], 0x8b44f7af, 12)
  MD5V_STEP(MD5V_F, c, d, a, b, x[10], 0xffff5bb1, 17)
  MD5V_STEP(MD5V_F, b, c, d, a, x[11], 0x895cd7be, 22)
  MD5V_STEP(MD5V_F, a, b, c, d, x[12], 0x6b901122, 7)
  MD5V_STEP(MD5V_F, d, a, b, c, x[13], 0xfd987193, 12)
  MD5V_STEP(MD5V_F, c, d, a, b, x[14], 0xa679438e, 17)
  MD5V_STEP(MD5V_F, b, c, d, a, x[15], 0x49b40821, 22)

  MD5V_STEP(MD5V_G, a, b, c, d, x[1], 0xf61e2562, 5)
  MD5V_STEP(MD5V_G, d, a, b, c, x[6], 0xc040b340, 9)
  MD5V_STEP(MD5V_G, c, d, a, b, x[11], 0x265e5a51, 14)
  MD5V_STEP(MD5V_G, b, c, d, a, x[0], 0xe9b6c7aa, 20)
  MD5V_STEP(MD5V_G, a, b, c, d, x[5], 0xd62f105d, 5)
  MD5V_STEP(MD5V_G, d, a, b, c, x[10], 0x02441453, 9)
  MD5V_STEP(MD5V_G, c, d, a, b, x[15], 0xd8a1e681, 14)
  MD5V_STEP(MD5V_G, b, c, d, a, x[4], 0xe7d3fbc8, 20)
  MD5V_STEP(MD5V_G, a, b, c, d, x[9], 0x21e1cde6, 5)
  MD5V_STEP(MD5V_G, d, a, b, c, x[14], 0xc33707d6, 9)
  MD5V_STEP(MD5V_G, c, d, a, b, x[3], 0xf4d50d87, 14)
  MD5V_STEP(MD5V_G, b, c, d, a, x[8], 0x455a14ed, 20)
  MD5V_STEP(MD5V_G, a, b, c, d, x[13], 0xa9e3e905, 5)
  MD5V_STEP(MD5V_G, d, a, b, c, x[2], 0xfcefa3f8, 9)
  MD5V_STEP(MD5V_G, c, d, a, b, x[7], 0x676f02d9, 14)
  MD5V_STEP(MD5V_G, b, c, d, a, x[12], 0x8d2a4c8a, 20)

  MD5V_STEP(MD5V_H, a, b, c, d, x[5], 0xfffa3942, 4)
  MD5V_STEP(MD5V_H, d, a, b, c, x[8], 0x8771f681, 11)
  MD5V_STEP(MD5V_H, c, d, a, b, x[11], 0x6d9d6122, 16)
  MD5V_STEP(MD5V_H, b, c, d, a, x[14], 0xfde5380c, 23)
  MD5V_STEP(MD5V_H, a, b, c, d, x[1], 0xa4beea44, 4)
  MD5V_STEP(MD5V_H, d, a, b, c, x[4], 0x4bdecfa9, 11)
  MD5V_STEP(MD5V_H, c, d, a, b, x[7], 0xf6bb4b60, 16)
  MD5V_STEP(MD5V_H, b, c, d, a, x[10], 0xbebfbc70, 23)
  MD5V_STEP(MD5V_H, a, b, c, d, x[13], 0x289b7ec6, 4)
  MD5V_STEP(MD5V_H, d, a, b, c, x[0], 0xeaa127fa, 11)
  MD5V_STEP(MD5V_H, c, d, a, b, x[3], 0xd4ef3085, 16)
  MD5V_STEP(MD5V_H, b, c, d, a, x[6], 0x04881d05, 23)
  MD5V_STEP(MD5V_H, a, b, c, d, x[9], 0xd9d4d039, 4)
  MD5V_STEP(MD5V_H, d, a, b, c, x[12], 0xe6db99e5, 11)
  MD5V_STEP(MD5V_H, c, d, a, b, x[15], 0x1fa27cf8, 16)
  MD5V_STEP(MD5V_H, b, c, d, a, x[2], 0xc4ac5665, 23)

  MD5V_STEP(MD5V_I, a, b, c, d, x[0], 0xf4292244, 6)
  MD5V_STEP(MD5V_I, d, a, b, c, x[7], 0x432aff97, 10)
  MD5V_STEP(MD5V_I, c, d, a, b, x[14], 0xab9423a7, 15)
  MD5V_STEP(MD5V_I, b, c, d, a, x[5], 0xfc93a039, 21)
  MD5V_STEP(MD5V_I, a, b, c, d, x[12], 0x655b59c3, 6)
  MD5V_STEP(MD5V_I, d, a, b, c, x[3], 0x8f0ccc92, 10)
  MD5V_STEP(MD5V_I, c, d, a, b, x[10], 0xffeff47d, 15)
  MD5V_STEP(MD5V_I, b, c, d, a, x[1], 0x85845dd1, 21)
  MD5V_STEP(MD5V_I, a, b, c, d, x[8], 0x6fa87e4f, 6)
  MD5V_STEP(MD5V_I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
  MD5V_STEP(MD5V_I, c, d, a, b, x[6], 0xa3014314, 15)
  MD5V_STEP(MD5V_I, b, c, d, a, x[13], 0x4e0811a1, 21)
  MD5V_STEP(MD5V_I, a, b, c, d, x[4], 0xf7537e82, 6)
  MD5V_STEP(MD5V_I, d, a, b, c, x[11], 0xbd3af235, 10)
  MD5V_STEP(MD5V_I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
  MD5V_STEP(MD5V_I, b, c, d, a, x[9], 0xeb86d391, 21)

  // Lanes whose message has ended keep their state.
  const __m256i active = _mm256_cmpgt_epi32(counts, _mm256_set1_epi32(static_cast<int>(step)));
  st[0] = _mm256_blendv_epi8(st[0], V_ADD(a, st[0]), active);
  st[1] = _mm256_blendv_epi8(st[1], V_ADD(b, st[1]), active);
  st[2] = _mm256_blendv_epi8(st[2], V_ADD(c, st[2]), active);
  st[3] = _mm256_blendv_epi8(st[3], V_ADD(d, st[3]), active);
  }
  for (int k = 4; k < 8; ++k) st[k] = _mm256_setzero_si256();
  Transpose8(st);  // st[lane] now begins with that lane's A, B, C, D
  for (int lane = 0; lane < 8; ++lane)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(States + 4 * lane), _mm256_castsi256_si128(st[lane]));
}

}  // namespace

const TLanesKernel<uint32_t> MD5LanesAvx2{"avx2", 8, &MD5LanesAvx2Run};

#undef V_ADD
#undef V_ROTL
#undef V_K
#undef MD5V_STEP
#undef MD5V_F
#undef MD5V_G
#undef MD5V_H
#undef MD5V_I

#endif

}  // namespace ostrel::digest_internal
