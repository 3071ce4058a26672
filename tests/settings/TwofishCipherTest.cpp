/*
 * Checks the encryption used for stored settings from the bottom up: Base64, Twofish on single
 * blocks, 8-bit CFB chaining, keying from a pass phrase, and last the marked strings that
 * TAppSettings reads and writes. The block tests compare against published vectors, while CFB is
 * driven through a small AES class derived from TBlockCipher, since the published example uses
 * AES. A cipher object carries a chaining register that moves with each string or CFB call, so the
 * tests call Reset before they decipher what the same object has just enciphered.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "digest/SHA1Digest.h"
#include "rtl/Random.h"
#include "settings/AppSettings.h"
#include "settings/TwofishCipher.h"

namespace ostrel {
namespace {

// Takes two digits at a time, so "9F58" gives the bytes 9F and 58. A leftover odd digit is
// dropped, and a pair that does not start as a number makes std::stoi throw.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: where plain char is signed, a byte such as 0x9F would be negative
  // and index before the digit table. Here it gives digits[9] and digits[15], "9F".
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Only a pointer reaches the cipher, so plain must hold at least 16 bytes. Taking the base class
// lets Twofish and the AES helper share it.
std::string EncryptBlock(TBlockCipher& cipher, const std::string& plain) {
  std::string out(16, '\0');
  cipher.EncryptECB(plain.data(), out.data());
  return out;
}

// ---------------------------------------------------------------------------------------
// Base64

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors) {
  // Lengths 0 to 6 cover each remainder modulo 3 twice or more, and so the endings with no, one
  // and two padding characters.
  const char* const cases[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                                  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64EncodeStr(c[0]), c[1]);
    EXPECT_EQ(Base64DecodeStr(c[1]), c[0]);
  }
  const std::string all = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
  }();
  EXPECT_EQ(Base64DecodeStr(Base64EncodeStr(all)), all);
  // The bits 11111011 11111111 split into 62, 63 and 60, which reach the two non-alphanumeric
  // characters '+' and '/' and then '8'.
  EXPECT_EQ(Base64EncodeStr("\xFB\xFF"), "+/8=");
}

TEST(Base64, DecodingSkipsForeignCharactersAndStopsAtPadding) {
  EXPECT_EQ(Base64DecodeStr("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(Base64DecodeStr("Zg==Zm9v"), "f");
  // One character carries six bits, too few for a byte, so nothing comes out.
  EXPECT_EQ(Base64DecodeStr("Z"), "");
  EXPECT_EQ(Base64DecodeStr("!!!"), "");
}

// ---------------------------------------------------------------------------------------
// Twofish: known answers from the Twofish paper's test tables

TEST(TwofishCipher, PermutationsMatchTheStandard) {
  EXPECT_EQ(TTwofishCipher::Q(0, 0x00), 0xA9);
  EXPECT_EQ(TTwofishCipher::Q(0, 0x01), 0x67);
  EXPECT_EQ(TTwofishCipher::Q(0, 0x02), 0xB3);
  EXPECT_EQ(TTwofishCipher::Q(1, 0x00), 0x75);
  EXPECT_EQ(TTwofishCipher::Q(1, 0x01), 0xF3);
}

// Init gets its size in bits from the hex length: 32, 48 and 64 digits make 128, 192 and 256 bits.
// The first three rows form a chain in which each plain text is the cipher text of the row before.
TEST(TwofishCipher, EncryptsTheKnownAnswerVectors) {
  struct {
    const char* Key;
    const char* Plain;
    const char* Cipher;
  } const cases[] = {
      {"00000000000000000000000000000000", "00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
      {"00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419"},
      {"9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419", "019F9809DE1711858FAAC3A3BA20FBC3"},
      {"000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
       "EFA71F788965BD4453F860178FC19101"},
      {"0123456789ABCDEFFEDCBA98765432100011223344556677", "00000000000000000000000000000000",
       "CFD1D2E5A9BE9CDF501F13B892BD2248"},
      {"0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
       "57FF739D4DC92C1BD7FC01700CC8216F"},
      {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF", "00000000000000000000000000000000",
       "37527BE0052334B89F0CFCCAE87CFA20"},
  };
  for (const auto& c : cases) {
    const std::string key = FromHex(c.Key), plain = FromHex(c.Plain);
    TTwofishCipher cipher;
    cipher.Init(key.data(), static_cast<int32_t>(key.size() * 8), nullptr);
    const std::string encrypted = EncryptBlock(cipher, plain);
    EXPECT_EQ(ToHex(encrypted), c.Cipher) << c.Key;
    std::string decrypted(16, '\0');
    cipher.DecryptECB(encrypted.data(), decrypted.data());
    EXPECT_EQ(decrypted, plain) << c.Key;
  }
}

TEST(TwofishCipher, IteratedTableReachesThePublishedFortyNinthEntry) {
  // ecb_tbl.txt, 128-bit keys: KEY(i) = PT(i-1), PT(i) = CT(i-1).
  std::string key(16, '\0'), plain(16, '\0'), cipherText;
  for (int i = 1; i <= 49; ++i) {
    TTwofishCipher cipher;
    cipher.Init(key.data(), 128, nullptr);
    cipherText = EncryptBlock(cipher, plain);
    // The key must take the old plain text before the next line overwrites it with the new cipher
    // text.
    key = plain;
    plain = cipherText;
  }
  EXPECT_EQ(ToHex(cipherText), "5D9D4EEFFA9151575524F115815A12E0");
}

// A SHA-1 digest has 20 bytes, which is no native Twofish key length, so pass-phrase keying
// depends on this padding up to 192 bits.
TEST(TwofishCipher, ShortKeysArePaddedWithZeroBytes) {
  const std::string key20 = FromHex("E5E9FA1BA31ECD1AE84F75CAAA474F3A663F05F4");
  const std::string key24 = key20 + std::string(4, '\0');
  TTwofishCipher a, b;
  a.Init(key20.data(), 160, nullptr);
  b.Init(key24.data(), 192, nullptr);
  const std::string block = "0123456789abcdef";
  EXPECT_EQ(EncryptBlock(a, block), EncryptBlock(b, block));
}

TEST(TwofishCipher, RejectsBadKeySizesAndUseBeforeKeying) {
  TTwofishCipher cipher;
  // Forty bytes cover the largest size tried, 264 bits or 33 bytes. The three sizes are one byte
  // above the maximum, empty, and not a whole number of bytes.
  const std::string key(40, 'k');
  EXPECT_THROW(cipher.Init(key.data(), 264, nullptr), ECipherError);
  EXPECT_THROW(cipher.Init(key.data(), 0, nullptr), ECipherError);
  EXPECT_THROW(cipher.Init(key.data(), 12, nullptr), ECipherError);
  char block[16] = {};
  // Written out instead of EXPECT_THROW because the message is compared too. The rejected Init
  // calls above must have left the cipher unkeyed for this to throw.
  try {
    cipher.EncryptECB(block, block);
    FAIL();
  } catch (const ECipherError& e) {
    EXPECT_EQ(e.Message(), u"Cipher not initialized");
  }
  EXPECT_THROW(cipher.Reset(), ECipherError);
  EXPECT_THROW(cipher.EncryptString("x"), ECipherError);
  EXPECT_THROW(cipher.DecryptString("eA=="), ECipherError);
}

// ---------------------------------------------------------------------------------------
// 8-bit CFB, checked with AES-128 against NIST SP 800-38A, F.3.7 (CFB8-AES128.Encrypt)

// A small AES-128 encryptor, only to run the SP 800-38A example through our CFB code.
class TAes128TestCipher : public TBlockCipher {
 public:
  String GetAlgorithm() const override { return u"AES-128 (test)"; }
  int32_t GetBlockSize() const override { return 128; }
  int32_t GetMaxKeySize() const override { return 128; }
  int Calls = 0;

  // The state is held column by column, with row r of column c at s[4 * c + r]. Working on a local
  // copy allows InData and OutData to be the same buffer.
  void EncryptECB(const void* InData, void* OutData) override {
    ++Calls;
    uint8_t s[16];
    std::memcpy(s, InData, 16);
    AddRoundKey(s, 0);
    for (int round = 1; round <= 10; ++round) {
      for (auto& b : s) b = Sbox[b];
      uint8_t t[16];
      // Shifts row r left by r columns, wrapping round: t[1] comes from s[5] and t[13] from s[1].
      // A second array is needed because the sources would otherwise be overwritten.
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t[4 * c + r] = s[4 * ((c + r) % 4) + r];
      // The last round leaves out the column mixing, as AES defines it. Within a column, Xt(a) is
      // a times 2 and Xt(a) ^ a is a times 3.
      if (round != 10) {
        for (int c = 0; c < 4; ++c) {
          uint8_t* col = t + 4 * c;
          const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
          col[0] = static_cast<uint8_t>(Xt(a0) ^ Xt(a1) ^ a1 ^ a2 ^ a3);
          col[1] = static_cast<uint8_t>(a0 ^ Xt(a1) ^ Xt(a2) ^ a2 ^ a3);
          col[2] = static_cast<uint8_t>(a0 ^ a1 ^ Xt(a2) ^ Xt(a3) ^ a3);
          col[3] = static_cast<uint8_t>(Xt(a0) ^ a0 ^ a1 ^ a2 ^ Xt(a3));
        }
      }
      std::memcpy(s, t, 16);
      AddRoundKey(s, round);
    }
    std::memcpy(OutData, s, 16);
  }
  // CFB runs the block cipher forwards in both directions, so reaching this marks the test as
  // failed.
  void DecryptECB(const void*, void*) override { FAIL() << "CFB never deciphers a block"; }

 protected:
  // The size argument is ignored and 16 key bytes are read, so callers must pass 128-bit keys. The
  // S-box comes first because the key expansion reads it.
  void InitKey(const void* Key, int32_t) override {
    BuildSbox();
    std::memcpy(RoundKeys, Key, 16);
    uint8_t rcon = 1;
    // Fills eleven round keys of 16 bytes, 176 in all, four bytes at a time. Each word is the one
    // 16 bytes back XORed with the previous word, which is first transformed at every 16-byte
    // boundary.
    for (int i = 16; i < 176; i += 4) {
      uint8_t t[4];
      std::memcpy(t, RoundKeys + i - 4, 4);
      if (i % 16 == 0) {
        const uint8_t first = t[0];
        t[0] = static_cast<uint8_t>(Sbox[t[1]] ^ rcon);
        t[1] = Sbox[t[2]];
        t[2] = Sbox[t[3]];
        t[3] = Sbox[first];
        rcon = Xt(rcon);
      }
      for (int j = 0; j < 4; ++j) RoundKeys[i + j] = RoundKeys[i - 16 + j] ^ t[j];
    }
  }

 private:
  // Doubles x in the AES field: 0x57 gives 0xAE, while 0x80 overflows and is reduced to 0x1B.
  static uint8_t Xt(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x >> 7) * 0x1B)); }
  static uint8_t Rotl8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }
  // Steps p through the 255 nonzero field elements by multiplying by 3 while q is divided by 3, so
  // q stays the inverse of p; the first step gives 0x03 and 0xF6. Zero has no inverse and is set
  // after the loop.
  void BuildSbox() {
    uint8_t p = 1, q = 1;
    do {
      p = static_cast<uint8_t>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
      q = static_cast<uint8_t>(q ^ (q << 1));
      q = static_cast<uint8_t>(q ^ (q << 2));
      q = static_cast<uint8_t>(q ^ (q << 4));
      if (q & 0x80) q ^= 0x09;
      Sbox[p] = static_cast<uint8_t>(q ^ Rotl8(q, 1) ^ Rotl8(q, 2) ^ Rotl8(q, 3) ^ Rotl8(q, 4) ^ 0x63);
    } while (p != 1);
    Sbox[0] = 0x63;
  }
  void AddRoundKey(uint8_t* s, int round) const {
    for (int i = 0; i < 16; ++i) s[i] ^= RoundKeys[16 * round + i];
  }
  uint8_t Sbox[256] = {};
  uint8_t RoundKeys[176] = {};
};

// Proves the helper on its own, so that a failure in the next test points to the CFB code.
TEST(Cfb8, TheTestAesItselfMatchesFips197) {
  TAes128TestCipher aes;
  const std::string key = FromHex("2B7E151628AED2A6ABF7158809CF4F3C");
  aes.Init(key.data(), 128, std::string(16, '\0').data());
  EXPECT_EQ(ToHex(EncryptBlock(aes, FromHex("3243F6A8885A308D313198A2E0370734"))), "3925841D02DC09FBDC118597196A0B32");
}

TEST(Cfb8, MatchesTheSp800_38aExampleOneCipherCallPerByte) {
  const std::string key = FromHex("2B7E151628AED2A6ABF7158809CF4F3C");
  const std::string iv = FromHex("000102030405060708090A0B0C0D0E0F");
  const std::string plain = FromHex("6BC1BEE22E409F96E93D7E117393172AAE2D");
  const std::string expected = "3B79424C9C0DD436BACE9E0ED4586A4F32B9";
  TAes128TestCipher aes;
  aes.Init(key.data(), 128, iv.data());
  // Cleared after Init so that only the blocks spent on CFB count: 18 plain bytes must cost 18
  // calls.
  aes.Calls = 0;
  std::string out(plain.size(), '\0');
  aes.EncryptCFB8bit(plain.data(), out.data(), plain.size());
  EXPECT_EQ(ToHex(out), expected);
  EXPECT_EQ(aes.Calls, 18);
  // The shift register now holds the last sixteen cipher bytes.
  std::string reg(16, '\0');
  aes.GetIV(reg.data());
  // Eighteen cipher bytes have pushed out the whole initial vector and the first two cipher bytes,
  // hence the offset of 2.
  EXPECT_EQ(reg, out.substr(2));

  // Deciphering from the initial vector gives the plain text back, also when split.
  aes.Reset();
  std::string back(plain.size(), '\0');
  aes.DecryptCFB8bit(out.data(), back.data(), 5);
  aes.DecryptCFB8bit(out.data() + 5, back.data() + 5, plain.size() - 5);
  EXPECT_EQ(back, plain);

  // Enciphering in pieces continues the chain.
  aes.Reset();
  std::string pieces(plain.size(), '\0');
  aes.EncryptCFB8bit(plain.data(), pieces.data(), 7);
  aes.EncryptCFB8bit(plain.data() + 7, pieces.data() + 7, plain.size() - 7);
  EXPECT_EQ(pieces, out);
}

// ---------------------------------------------------------------------------------------
// Pass-phrase keying and string encryption: Twofish keyed with SHA-1, the zero-block IV,
// 8-bit CFB and Base64. Expected values were computed with an independent implementation
// (Botan 2: Twofish, CFB(8)).

TEST(PassPhraseCipher, KeysWithSha1AndStartsFromTheEncipheredZeroBlock) {
  struct {
    const char* PassPhrase;
    const char* IV;
    std::string Plain;
    const char* Base64;
  } const cases[] = {
      {"secret", "4E380511336E3D87C4E187ECBA8A19C7", "Hello, World", "oTDJ2mMvoboXle+S"},
      {"Ostrel pass phrase", "DA0C0C2CD5B341E0E6F190452C38BC1B",
       std::string("\x01\x02\x03\x04\x05\x06\x07\x08") + "Gr\xC3\xBC\xC3\x9F" "e", "qjgRGmPe+B+bOEXX7yQR"},
      {"", "87237B2393E7140B1361C525381E4601", "", ""},
  };
  for (const auto& c : cases) {
    auto cipher = CreatePassPhraseCipher(c.PassPhrase);
    std::string iv(16, '\0');
    // Read before any string is enciphered, because the register moves on from its initial value
    // afterwards.
    cipher->GetIV(iv.data());
    EXPECT_EQ(ToHex(iv), c.IV) << c.PassPhrase;
    EXPECT_EQ(cipher->EncryptString(c.Plain), c.Base64) << c.PassPhrase;
    cipher->Reset();
    EXPECT_EQ(cipher->DecryptString(c.Base64), c.Plain) << c.PassPhrase;

    // Keys a second cipher directly with a digest object, showing that CreatePassPhraseCipher
    // amounts to the same keying.
    TTwofishCipher same;
    TSHA1Digest sha1;
    same.InitStr(c.PassPhrase, sha1);
    EXPECT_EQ(same.EncryptString(c.Plain), c.Base64);
  }
}

TEST(PassPhraseCipher, BurnWipesTheKeyMaterial) {
  // Derives from the cipher to reach its subkeys, S-boxes and both vectors.
  struct TInspect : TTwofishCipher {
    bool AllZero() const {
      for (const uint32_t k : FSubKeys)
        if (k) return false;
      for (const auto& box : FSBox)
        for (const uint32_t v : box)
          if (v) return false;
      for (const uint8_t b : FIV)
        if (b) return false;
      for (const uint8_t b : FCV)
        if (b) return false;
      return true;
    }
  } cipher;
  cipher.InitStr<TSHA1Digest>("secret");
  EXPECT_TRUE(cipher.Initialized());
  // Without this check the one after Burn could pass on a cipher that had never held any key
  // material.
  EXPECT_FALSE(cipher.AllZero());
  cipher.Burn();
  EXPECT_FALSE(cipher.Initialized());
  EXPECT_TRUE(cipher.AllZero());
  EXPECT_THROW(cipher.EncryptString("x"), ECipherError);
}

// ---------------------------------------------------------------------------------------
// EncryptValue / DecryptValue

TEST(EncryptedValue, CurrentFormHasARandomPrefixAndRoundTrips) {
  auto cipher = CreatePassPhraseCipher("pass");
  RandSeed(99);
  // The literal is split before "e" because a hex escape takes in every hex digit that follows it.
  for (const std::string& value : {std::string(), std::string("x"), std::string("Gr\xC3\xBC\xC3\x9F" "e = 1;\x01")}) {
    const RawByteString a = TAppSettings::EncryptValue(value, cipher.get());
    const RawByteString b = TAppSettings::EncryptValue(value, cipher.get());
    ASSERT_EQ(a.substr(0, 2), ":$");
    // The same value must be stored differently each time, since the random prefix is enciphered
    // ahead of it and feeds the chain.
    EXPECT_NE(a, b);
    EXPECT_EQ(TAppSettings::DecryptValue(a, cipher.get()), value);
    EXPECT_EQ(TAppSettings::DecryptValue(b, cipher.get()), value);
    for (const char ch : a) EXPECT_TRUE(ch > 0x20 && ch < 0x7F);
  }
  // An empty value still stores the eight prefix bytes, which take 12 Base64 characters after the
  // two-character marker.
  EXPECT_EQ(TAppSettings::EncryptValue("", cipher.get()).size(), 2u + 12u);
}

TEST(EncryptedValue, RandomPrefixBytesAreNeverZero) {
  auto cipher = CreatePassPhraseCipher("pass");
  RandSeed(1);
  for (int i = 0; i < 200; ++i) {
    const RawByteString stored = TAppSettings::EncryptValue("v", cipher.get());
    // Enciphering moved the register, so it is put back before deciphering by hand. That shows the
    // raw text with its prefix, 8 + 1 = 9 bytes, which DecryptValue would strip.
    cipher->Reset();
    const RawByteString plain = cipher->DecryptString(stored.substr(2));
    ASSERT_EQ(plain.size(), 9u);
    for (int j = 0; j < 8; ++j) ASSERT_NE(plain[static_cast<size_t>(j)], '\0');
  }
}

TEST(EncryptedValue, ReadsTheOlderFormAndPlainText) {
  auto secret = CreatePassPhraseCipher("secret");
  // A bare ':' marks text without a prefix, so all of it is returned.
  EXPECT_EQ(TAppSettings::DecryptValue(":oTDJ2mMvoboXle+S", secret.get()), "Hello, World");
  auto other = CreatePassPhraseCipher("Ostrel pass phrase");
  // With ":$" the first eight deciphered bytes, here 01 to 08, are dropped and the rest is the
  // value.
  EXPECT_EQ(TAppSettings::DecryptValue(":$qjgRGmPe+B+bOEXX7yQR", other.get()), "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(TAppSettings::DecryptValue("plain text", secret.get()), "plain text");
  EXPECT_EQ(TAppSettings::DecryptValue("", secret.get()), "");
  // Text without a marker is returned as it is, so no cipher is needed.
  EXPECT_EQ(TAppSettings::DecryptValue("plain", nullptr), "plain");
  // Each call starts from the initial vector, whatever ran before.
  secret->EncryptString("move the chain on");
  EXPECT_EQ(TAppSettings::DecryptValue(":oTDJ2mMvoboXle+S", secret.get()), "Hello, World");
  // A damaged value gives bytes, not a crash.
  EXPECT_EQ(TAppSettings::DecryptValue(":$", secret.get()), "");
  // None of these characters belongs to Base64, so nothing is left to decipher, not even the eight
  // prefix bytes.
  EXPECT_EQ(TAppSettings::DecryptValue(":$***", secret.get()), "");
}

TEST(EncryptedValue, NilOrUnkeyedCiphersRaise) {
  EXPECT_THROW(TAppSettings::EncryptValue("x", nullptr), EArgumentNilException);
  // The marker makes the difference: a null cipher is accepted for plain text but raises once
  // there is something to decipher.
  EXPECT_THROW(TAppSettings::DecryptValue(":$abc", nullptr), EArgumentNilException);
  TTwofishCipher unkeyed;
  EXPECT_THROW(TAppSettings::EncryptValue("x", &unkeyed), ECipherError);
}

}  // namespace
}  // namespace ostrel
