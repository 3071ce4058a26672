/*
 * Implements the Twofish key schedule and the encryption and decryption of single 16-byte blocks.
 * InitKey turns the key into two tables: the subkeys, and FSBox, which holds the key-dependent
 * part of the round function ready for lookup. EncryptECB and DecryptECB only read those tables,
 * through G, so the cipher must be keyed before either is called. The fixed q permutations are
 * computed once and shared by all ciphers.
 */
#include "settings/TwofishCipher.h"

#include <algorithm>
#include <cstring>

#include "digest/SHA1Digest.h"

namespace ostrel {

namespace {

// The 4-bit permutations that define q0 and q1.
const uint8_t QT[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};

// Rotates a 4-bit value right by one; x must be below 16. The mask drops what x << 3 pushes above
// bit 3, so 0x1 becomes 0x8.
uint8_t Ror4(uint8_t x) { return static_cast<uint8_t>(((x >> 1) | (x << 3)) & 0xF); }

// Splits x into nibbles, then twice mixes them and sends each through its own 4-bit table. For
// which 0 and x 0x00: a2 = 8 and b2 = 0xE mix to a3 = 6 and b3 = 0xF, giving a4 = 9 and b4 = 0xA.
// The halves change places at the end, so the result is 0xA9.
uint8_t ComputeQ(int which, uint8_t x) {
  const auto& t = QT[which];
  uint8_t a = x >> 4, b = x & 0xF;
  uint8_t a1 = a ^ b, b1 = static_cast<uint8_t>((a ^ Ror4(b) ^ (a << 3)) & 0xF);
  uint8_t a2 = t[0][a1], b2 = t[1][b1];
  uint8_t a3 = a2 ^ b2, b3 = static_cast<uint8_t>((a2 ^ Ror4(b2) ^ (a2 << 3)) & 0xF);
  uint8_t a4 = t[2][a3], b4 = t[3][b3];
  return static_cast<uint8_t>((b4 << 4) | a4);
}

struct QTables {
  uint8_t q[2][256];
  QTables() {
    for (int w = 0; w < 2; ++w)
      for (int x = 0; x < 256; ++x) q[w][x] = ComputeQ(w, static_cast<uint8_t>(x));
  }
};

// Built on the first call; a function-local static is initialised once even when several threads
// arrive together.
const QTables& Qs() {
  static const QTables tables;
  return tables;
}

// Multiplication in GF(2^8) modulo the given polynomial.
uint8_t GfMul(uint8_t a, uint8_t b, uint32_t poly) {
  uint32_t r = 0, x = a;
  for (; b; b >>= 1) {
    if (b & 1) r ^= x;
    x <<= 1;
    // Both polynomials include bit 8, so the XOR also clears the overflow and x stays a byte: 0x80
    // doubled under 0x169 becomes 0x100 ^ 0x169 = 0x69.
    if (x & 0x100) x ^= poly;
  }
  return static_cast<uint8_t>(r);
}

constexpr uint32_t kMdsPoly = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr uint32_t kRsPoly = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1

const uint8_t MDS[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01}, {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};

const uint8_t RS[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                          {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                          {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                          {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// For both rotations n must be 1 to 31: at 0 or 32 one of the shifts would be by the full width,
// which is undefined.
uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
uint8_t ByteOf(uint32_t x, int i) { return static_cast<uint8_t>(x >> (8 * i)); }

// The MDS matrix times a byte in column j, as a little-endian word.
uint32_t MdsColumn(int j, uint8_t y) {
  uint32_t z = 0;
  // Row i supplies output byte i: with j = 0 and y = 1 the column 01, 5B, EF, EF becomes
  // 0xEFEF5B01.
  for (int i = 0; i < 4; ++i) z |= static_cast<uint32_t>(GfMul(MDS[i][j], y, kMdsPoly)) << (8 * i);
  return z;
}

// The q-chain of byte position j of h for a key of k 64-bit words (L holds k words).
uint8_t HByte(int j, uint8_t x, const uint32_t* L, int k) {
  const auto& q = Qs().q;
  // Which q each stage uses per byte position: stage for L[3], for L[2], then L[1], L[0], final.
  static const int Q4[4] = {1, 0, 0, 1};
  static const int Q3[4] = {1, 1, 0, 0};
  static const int Q2[4] = {0, 1, 0, 1};
  static const int Q1[4] = {0, 0, 1, 1};
  static const int Q0[4] = {1, 0, 1, 0};
  // A longer key only adds stages in front: k = 4 runs both optional lines, k = 3 the second one,
  // and k = 2 starts at L[1].
  if (k == 4) x = q[Q4[j]][x] ^ ByteOf(L[3], j);
  if (k >= 3) x = q[Q3[j]][x] ^ ByteOf(L[2], j);
  x = q[Q2[j]][x] ^ ByteOf(L[1], j);
  x = q[Q1[j]][x] ^ ByteOf(L[0], j);
  return q[Q0[j]][x];
}

uint32_t H(uint32_t X, const uint32_t* L, int k) {
  uint32_t z = 0;
  for (int j = 0; j < 4; ++j) z ^= MdsColumn(j, HByte(j, ByteOf(X, j), L, k));
  return z;
}

uint32_t LoadLE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void StoreLE(uint32_t v, uint8_t* p) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

uint8_t TTwofishCipher::Q(int Which, uint8_t X) { return Qs().q[Which & 1][X]; }

// Burn has to run here, because in the base destructor a virtual call no longer reaches this
// override.
TTwofishCipher::~TTwofishCipher() { Burn(); }

void TTwofishCipher::Burn() {
  SecureZero(FSubKeys, sizeof FSubKeys);
  SecureZero(FSBox, sizeof FSBox);
  TBlockCipher::Burn();
}

void TTwofishCipher::InitKey(const void* Key, int32_t Size) {
  // Pad to 128, 192 or 256 bits with zero bytes.
  uint8_t key[32] = {};
  const int32_t bytes = Size / 8;
  // Size must be at most 256 here, the limit stated for Init, because key holds 32 bytes.
  std::memcpy(key, Key, static_cast<size_t>(bytes));
  // k counts 64-bit key words. A 160-bit digest is 20 bytes, so k = 3 and bytes 20 to 23 stay
  // zero.
  const int k = bytes <= 16 ? 2 : (bytes <= 24 ? 3 : 4);

  uint32_t me[4] = {}, mo[4] = {}, s[4] = {};
  for (int i = 0; i < k; ++i) {
    me[i] = LoadLE(key + 8 * i);
    mo[i] = LoadLE(key + 8 * i + 4);
    // S_i = RS . (m_8i .. m_8i+7); the S vector runs backwards: S_(k-1) first.
    uint32_t si = 0;
    for (int r = 0; r < 4; ++r) {
      uint8_t v = 0;
      for (int c = 0; c < 8; ++c) v ^= GfMul(RS[r][c], key[8 * i + c], kRsPoly);
      si |= static_cast<uint32_t>(v) << (8 * r);
    }
    // For k = 3, S_0 lands in s[2] and S_2 in s[0]; HByte starts at the highest index, so S_0
    // enters first.
    s[k - 1 - i] = si;
  }

  constexpr uint32_t rho = 0x01010101;
  for (uint32_t i = 0; i < 20; ++i) {
    // Multiplying by rho repeats one byte in all four positions: i = 3 gives 0x06060606 here and
    // 0x07070707 below. The sums wrap modulo 2^32.
    const uint32_t a = H(2 * i * rho, me, k);
    const uint32_t b = Rol(H((2 * i + 1) * rho, mo, k), 8);
    FSubKeys[2 * i] = a + b;
    FSubKeys[2 * i + 1] = Rol(a + 2 * b, 9);
  }

  // g(X) = h(X, S): each byte position through its q-chain and MDS column, tabulated.
  for (int j = 0; j < 4; ++j)
    for (int x = 0; x < 256; ++x) FSBox[j][x] = MdsColumn(j, HByte(j, static_cast<uint8_t>(x), s, k));

  SecureZero(key, sizeof key);
  SecureZero(me, sizeof me);
  SecureZero(mo, sizeof mo);
  SecureZero(s, sizeof s);
}

uint32_t TTwofishCipher::G(uint32_t X) const {
  return FSBox[0][ByteOf(X, 0)] ^ FSBox[1][ByteOf(X, 1)] ^ FSBox[2][ByteOf(X, 2)] ^ FSBox[3][ByteOf(X, 3)];
}

void TTwofishCipher::EncryptECB(const void* InData, void* OutData) {
  CheckInitialized();
  const auto* in = static_cast<const uint8_t*>(InData);
  // Subkeys 0 to 3 whiten the input, 4 to 7 the output, and 8 to 39 serve the 16 rounds, two each.
  uint32_t r0 = LoadLE(in) ^ FSubKeys[0];
  uint32_t r1 = LoadLE(in + 4) ^ FSubKeys[1];
  uint32_t r2 = LoadLE(in + 8) ^ FSubKeys[2];
  uint32_t r3 = LoadLE(in + 12) ^ FSubKeys[3];
  for (int r = 0; r < 16; ++r) {
    const uint32_t t0 = G(r0);
    const uint32_t t1 = G(Rol(r1, 8));
    const uint32_t f0 = t0 + t1 + FSubKeys[2 * r + 8];
    const uint32_t f1 = t0 + 2 * t1 + FSubKeys[2 * r + 9];
    const uint32_t n0 = Ror(r2 ^ f0, 1);
    const uint32_t n1 = Rol(r3, 1) ^ f1;
    // This half moves over unchanged, which lets DecryptECB compute the same t0 and t1 again.
    r2 = r0;
    r3 = r1;
    r0 = n0;
    r1 = n1;
  }
  // The whole input was loaded before the first write, so InData and OutData may be the same
  // block.
  auto* out = static_cast<uint8_t*>(OutData);
  // The last swap is undone: the output is R2, R3, R0, R1 with the output whitening.
  StoreLE(r2 ^ FSubKeys[4], out);
  StoreLE(r3 ^ FSubKeys[5], out + 4);
  StoreLE(r0 ^ FSubKeys[6], out + 8);
  StoreLE(r1 ^ FSubKeys[7], out + 12);
}

void TTwofishCipher::DecryptECB(const void* InData, void* OutData) {
  CheckInitialized();
  const auto* in = static_cast<const uint8_t*>(InData);
  uint32_t r2 = LoadLE(in) ^ FSubKeys[4];
  uint32_t r3 = LoadLE(in + 4) ^ FSubKeys[5];
  uint32_t r0 = LoadLE(in + 8) ^ FSubKeys[6];
  uint32_t r1 = LoadLE(in + 12) ^ FSubKeys[7];
  for (int r = 15; r >= 0; --r) {
    // (r0, r1, r2, r3) is round r+1's state; round r's first half is its second half.
    const uint32_t p0 = r2, p1 = r3;
    const uint32_t t0 = G(p0);
    const uint32_t t1 = G(Rol(p1, 8));
    const uint32_t f0 = t0 + t1 + FSubKeys[2 * r + 8];
    const uint32_t f1 = t0 + 2 * t1 + FSubKeys[2 * r + 9];
    // Encryption XORed this word and then rotated it right, so here the left rotation comes before
    // the XOR; the next word has the two steps the other way round. G itself needs no inverse.
    const uint32_t p2 = Rol(r0, 1) ^ f0;
    const uint32_t p3 = Ror(r1 ^ f1, 1);
    r0 = p0;
    r1 = p1;
    r2 = p2;
    r3 = p3;
  }
  auto* out = static_cast<uint8_t*>(OutData);
  StoreLE(r0 ^ FSubKeys[0], out);
  StoreLE(r1 ^ FSubKeys[1], out + 4);
  StoreLE(r2 ^ FSubKeys[2], out + 8);
  StoreLE(r3 ^ FSubKeys[3], out + 12);
}

// Nothing random enters the keying, so two ciphers made from the same bytes start in the same
// state, and one can decipher what the other wrote.
std::unique_ptr<TTwofishCipher> CreatePassPhraseCipher(const RawByteString& PassPhrase) {
  auto cipher = std::make_unique<TTwofishCipher>();
  cipher->InitStr<TSHA1Digest>(PassPhrase);
  return cipher;
}

}  // namespace ostrel
