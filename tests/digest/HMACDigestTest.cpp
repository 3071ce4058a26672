// HMAC over the digests: the RFC 2202 and RFC 4231 cases, every digest against OpenSSL's HMAC
// (or the RFC 2104 construction over the textbook sponge), the batch path, refusals and the
// wipe of the key.
#include <algorithm>
#include <cstring>
#include <string>

#include "DigestTestSupport.h"
#include "digest/DigestRegistry.h"
#include "digest/HMACDigest.h"

namespace ostrel::digest_test {
namespace {

// Tests THMACDigest, which wraps another digest and a key and is then used like any digest through
// Init, Update and Final. Small helpers build keys and data, and Mac computes a code in one call
// for the RFC tables. Further tests compare against a second implementation, compare the batch
// call with single messages, and follow the object through its idle and running states. The last
// ones cover the digests it refuses and the wiping of the key on destruction.
TByteVector Repeat(uint8_t b, size_t n) { return TByteVector(n, b); }

// Both ends are included: Counting(1, 25) gives the 25 bytes 0x01 to 0x19. The counter is unsigned
// and not uint8_t, so that an upper end of 255 still ends the loop; a byte would wrap to 0 and
// never exceed it.
TByteVector Counting(uint8_t from, uint8_t to) {
  TByteVector out;
  for (unsigned b = from; b <= to; ++b) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// The hash is named by its registry name. The new digest is handed over to the HMAC object, which
// owns it from then on, and DigestOf runs one full message through it.
TByteVector Mac(const char16_t* hash, const TByteVector& key, const TByteVector& data) {
  THMACDigest hmac(CreateDigest(hash), key.data(), static_cast<uint32_t>(key.size()));
  return DigestOf(hmac, data);
}

struct TRfcCase {
  const char* Source;
  TByteVector Key, Data;
  const char16_t* Hash;
  std::string Hex;  // a truncated MAC compares its first bytes only
};

// Returns 42 cases: the 14 written out for MD5 and SHA-1, then 7 times 4 built from the RFC 4231
// table.
std::vector<TRfcCase> RfcCases() {
  const TByteVector jefe = Bytes("Jefe"), want = Bytes("what do ya want for nothing?");
  const TByteVector hiThere = Bytes("Hi There"), truncation = Bytes("Test With Truncation");
  const TByteVector hashKeyFirst = Bytes("Test Using Larger Than Block-Size Key - Hash Key First");
  // The 80-byte keys of cases 6 and 7 are longer than the 64-byte block of both hashes, so the key
  // is hashed first and its digest takes its place.
  std::vector<TRfcCase> cases = {
      // RFC 2202, HMAC-MD5
      {"2202 md5 1", Repeat(0x0b, 16), hiThere, u"md5", "9294727a3638bb1c13f48ef8158bfc9d"},
      {"2202 md5 2", jefe, want, u"md5", "750c783e6ab0b503eaa86e310a5db738"},
      {"2202 md5 3", Repeat(0xaa, 16), Repeat(0xdd, 50), u"md5", "56be34521d144c88dbb8c733f0e8b3f6"},
      {"2202 md5 4", Counting(1, 25), Repeat(0xcd, 50), u"md5", "697eaf0aca3a3aea3a75164746ffaa79"},
      {"2202 md5 5", Repeat(0x0c, 16), truncation, u"md5", "56461ef2342edc00f9bab995690efd4c"},
      {"2202 md5 6", Repeat(0xaa, 80), hashKeyFirst, u"md5", "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {"2202 md5 7", Repeat(0xaa, 80), Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       u"md5", "6f630fad67cda0ee1fb1f562db3aa53e"},
      // RFC 2202, HMAC-SHA-1
      {"2202 sha1 1", Repeat(0x0b, 20), hiThere, u"sha1", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"2202 sha1 2", jefe, want, u"sha1", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"2202 sha1 3", Repeat(0xaa, 20), Repeat(0xdd, 50), u"sha1", "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"2202 sha1 4", Counting(1, 25), Repeat(0xcd, 50), u"sha1", "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {"2202 sha1 5", Repeat(0x0c, 20), truncation, u"sha1", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {"2202 sha1 6", Repeat(0xaa, 80), hashKeyFirst, u"sha1", "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {"2202 sha1 7", Repeat(0xaa, 80), Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       u"sha1", "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  // RFC 4231: seven cases, each for SHA-224, SHA-256, SHA-384 and SHA-512; case 5 is
  // truncated to 128 bits.
  const TByteVector large = Bytes(
      "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
      "hashed before being used by the HMAC algorithm.");
  // The four codes share one key and message. Their order has to be that of the hashes array
  // below, which is joined to them by index.
  struct TRfc4231 {
    TByteVector Key, Data;
    const char* Hex[4];
  };
  // The keys of 131 bytes exceed even the 128-byte block of SHA-384 and SHA-512, so those two rows
  // reach the step that hashes the key for all four hashes. The truncated row has 32 hex digits,
  // or 16 bytes, per code.
  const TRfc4231 rfc4231[] = {
      {Repeat(0x0b, 20), hiThere,
       {"896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22",
        "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
        "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6",
        "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
        "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"}},
      {jefe, want,
       {"a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44",
        "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
        "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649",
        "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
        "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"}},
      {Repeat(0xaa, 20), Repeat(0xdd, 50),
       {"7fb3cb3588c6c1f6ffa9694d7d6ad2649365b0c1f65d69d1ec8333ea",
        "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe",
        "88062608d3e6ad8a0aa2ace014c8a86f0aa635d947ac9febe83ef4e55966144b2a5ab39dc13814b94e3ab6e101a34f27",
        "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39"
        "bf3e848279a722c806b485a47e67c807b946a337bee8942674278859e13292fb"}},
      {Counting(1, 25), Repeat(0xcd, 50),
       {"6c11506874013cac6a2abc1bb382627cec6a90d86efc012de7afec5a",
        "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b",
        "3e8a69b7783c25851933ab6290af6ca77a9981480850009cc5577c6e1f573b4e6801dd23c4a7d679ccf8a386c674cffb",
        "b0ba465637458c6990e5a8c5f61d4af7e576d97ff94b872de76f8050361ee3db"
        "a91ca5c11aa25eb4d679275cc5788063a5f19741120c4f2de2adebeb10a298dd"}},
      {Repeat(0x0c, 20), truncation,
       {"0e2aea68a90c8d37c988bcdb9fca6fa8", "a3b6167473100ee06e0c796c2955552b", "3abf34c3503b2a23a46efc619baef897",
        "415fad6271580a531d4179bc891d87a6"}},
      {Repeat(0xaa, 131), hashKeyFirst,
       {"95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e",
        "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54",
        "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952",
        "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
        "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"}},
      {Repeat(0xaa, 131), large,
       {"3a854166ac5d9f023f54d517d0b39dbd946770db9c2b95c9f6f565d1",
        "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2",
        "6617178e941f020d351e2f254e8fd32c602420feb0b8fb9adccebb82461e99c5a678cc31e799176d3860e6110c46523e",
        "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944"
        "b6022cac3c4982b10d5eeb55c3e4de15134676fb6de0446065c97440fa8c6a58"}},
  };
  const char16_t* hashes[4] = {u"sha224", u"sha256", u"sha384", u"sha512"};
  for (size_t i = 0; i < std::size(rfc4231); ++i)
    for (size_t h = 0; h < 4; ++h)
      cases.push_back({"4231", rfc4231[i].Key, rfc4231[i].Data, hashes[h], rfc4231[i].Hex[h]});
  return cases;
}

TEST(HMACDigest, RfcCasesGiveTheirMacs) {
  for (const TRfcCase& c : RfcCases()) {
    // The RFC 4231 cases share one Source text, so the first eight digits of the expected code
    // tell them apart in a failure report.
    SCOPED_TRACE(std::string(c.Source) + " " + std::string(c.Hex.substr(0, 8)));
    const std::string mac = ToHex(Mac(c.Hash, c.Key, c.Data));
    // Cuts the computed code to the expected length: 32 digits for a truncated case, the whole
    // code otherwise. A computed code that is too short stays shorter and fails.
    EXPECT_EQ(mac.substr(0, c.Hex.size()), c.Hex);
  }
}

TEST(HMACDigest, SelfTestPasses) {
  EXPECT_TRUE(THMACDigest::ClassSelfTest());
  THMACDigest hmac(CreateDigest(u"sha3-256"), "k", 1);
  EXPECT_TRUE(hmac.SelfTest());
}

TEST(HMACDigest, IdentityFollowsTheHash) {
  // The hash size is in bits and the block size in bytes. SHA512/224 shows that they are separate:
  // it gives 28 bytes but keeps the 128-byte block of SHA-512, and HMAC pads its key to that
  // block.
  THMACDigest hmac(CreateDigest(u"sha512-224"), "k", 1);
  EXPECT_EQ(hmac.GetAlgorithm(), u"HMAC-SHA512/224");
  EXPECT_EQ(hmac.GetHashSize(), 224);
  EXPECT_EQ(hmac.GetBlockSize(), 128);
  EXPECT_EQ(hmac.GetId(), -1);
  EXPECT_EQ(hmac.GetTextForm(), TDigestTextForm::Encoded);
  EXPECT_EQ(hmac.Hash().GetAlgorithm(), u"SHA512/224");
}

// Every digest but NTLM, keys and data around the block size.
TEST(HMACDigest, EveryDigestMatchesASecondImplementation) {
  if (!HaveOpenSSL()) GTEST_SKIP() << "built without OpenSSL (the Windows cross build): no second implementation";
  for (const TDigestRegistration& r : RegisteredDigests()) {
    const std::string name(r.Name, r.Name + std::char_traits<char16_t>::length(r.Name));
    // The constructor throws for NTLM, as the refusal test below shows.
    if (name == "ntlm") continue;
    SCOPED_TRACE(name);
    // Asked for its name and block size only; each HMAC below gets a fresh digest of its own,
    // because it takes ownership.
    std::unique_ptr<THashDigest> probe = r.Create();
    const size_t block = static_cast<size_t>(probe->GetBlockSize());
    const String algorithm = probe->GetAlgorithm();
    // Narrows UTF-16 units to char one by one, which is right because the algorithm names are
    // plain ASCII.
    std::string openSSLName(algorithm.begin(), algorithm.end());
    // Turns SHA512/224 into SHA512-224, the spelling OpenSSL uses. The two BLAKE2 names differ by
    // more than the slash and are set outright.
    std::replace(openSSLName.begin(), openSSLName.end(), '/', '-');
    if (name == "blake2b") openSSLName = "BLAKE2B-512";
    if (name == "blake2s") openSSLName = "BLAKE2S-256";
    auto reference = OpenSSLHMAC(openSSLName.c_str());
    // An OpenSSL without this digest is no failure: the construction is then built over the
    // textbook sponge.
    if (!reference && name == "keccak256")
      reference = [](const TByteVector& key, const TByteVector& data) {
        // 136 is the rate in bytes, (1600 - 2 * 256) / 8, and serves as the HMAC block size too;
        // 32 is the digest size in bytes.
        return ReferenceHMAC([](const TByteVector& m) { return TextbookKeccak(m, 136, 0x01, 32); }, 136, key, data);
      };
    if (!reference) {
      ADD_FAILURE() << "no reference HMAC for " << openSSLName;
      // The failure is recorded, and the loop goes on so that the remaining digests are still
      // compared.
      continue;
    }
    // Lengths up to the block size are filled up with zeros, longer ones are hashed first. For
    // SHA-256 the list is 0, 1, 20, 63, 64, 65 and 133, so both sides of that switch are covered,
    // as is the empty key.
    for (size_t keySize : {size_t{0}, size_t{1}, size_t{20}, block - 1, block, block + 1, 2 * block + 5}) {
      const TByteVector key = Pattern(keySize, static_cast<uint32_t>(keySize) + 1);
      THMACDigest hmac(r.Create(), key.data(), static_cast<uint32_t>(key.size()));
      // The same HMAC object takes all the data sizes in turn, so each Init has to start again
      // from the key and not from the previous message.
      for (size_t dataSize : {size_t{0}, size_t{1}, size_t{55}, block, 3 * block + 1, size_t{1000}}) {
        const TByteVector data = Pattern(dataSize, static_cast<uint32_t>(dataSize) + 77);
        ASSERT_EQ(ToHex(DigestOf(hmac, data)), ToHex(reference(key, data)))
            << "key " << keySize << ", data " << dataSize;
      }
    }
  }
}

// The batch call pads both passes into one batch each; long messages go one at a time among
// them. Every lanes kernel of the hash must give what Init, Update and Final give.
TEST(HMACDigest, BatchEqualsOneByOne) {
  // Mixed on purpose: 55 and 56 lie on either side of the padding edge for 64-byte blocks, 111 and
  // 112 for 128-byte blocks. The run from 17 to 34 adds many short messages of nearly equal
  // length. There are 34 in all, in no sorted order, so each result must find its way back to its
  // own index.
  const std::vector<size_t> sizes = {0, 1, 55, 56, 64, 100, 5000, 3, 128, 200, 4096, 4097, 7, 111, 112, 1000,
                                     17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
  std::vector<TByteVector> messages;
  std::vector<const uint8_t*> pointers;
  std::vector<uint32_t> lengths;
  for (size_t i = 0; i < sizes.size(); ++i) messages.push_back(Pattern(sizes[i], static_cast<uint32_t>(i) + 9));
  // The pointers refer into messages, which must not change from here on. The first message is
  // empty, so its pointer may be null with length 0.
  for (const TByteVector& m : messages) {
    pointers.push_back(m.data());
    lengths.push_back(static_cast<uint32_t>(m.size()));
  }
  const TByteVector key = Pattern(33, 4);
  for (const TDigestCase& c : AllDigests()) {
    if (std::string(c.Name) == "NTLM") continue;
    SCOPED_TRACE(c.Name);
    THMACDigest batch(c.Create(), key.data(), static_cast<uint32_t>(key.size()));
    // A second object with the same key gives the expected values, so the batch object's state
    // cannot influence them.
    THMACDigest single(c.Create(), key.data(), static_cast<uint32_t>(key.size()));
    const size_t size = static_cast<size_t>(batch.GetHashSize() / 8);
    ForEachLanes(c, [&] {
      // The digests lie back to back: that of message i starts at i * size.
      TByteVector digests(messages.size() * size);
      // Leaves a message open before the batch call. Its nine bytes must not reach any of the
      // results, and the object must be idle afterwards.
      batch.Init();
      batch.Update("discarded", 9);
      batch.DigestMessages(pointers.data(), lengths.data(), messages.size(), digests.data());
      EXPECT_FALSE(batch.Initialized());
      for (size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(ToHex(TByteVector(digests.begin() + static_cast<ptrdiff_t>(i * size),
                                    digests.begin() + static_cast<ptrdiff_t>((i + 1) * size))),
                  ToHex(DigestOf(single, messages[i])))
            << "message " << i << " of " << sizes[i] << " bytes";
    });
  }
}

TEST(HMACDigest, LifeCycleAndKeyChange) {
  THMACDigest hmac(CreateDigest(u"sha256"), "Jefe", 4);
  uint8_t out[32];
  EXPECT_FALSE(hmac.Initialized());
  // Without Init both calls throw, instead of hashing without the key.
  EXPECT_THROW(hmac.Update("x", 1), EDigestError);
  EXPECT_THROW(hmac.Final(out), EDigestError);
  hmac.Init();
  // 11 and 17 bytes together are the 28-byte message of the second RFC case, so splitting it must
  // give the published code.
  hmac.Update("what do ya ", 11);
  hmac.Update("want for nothing?", 17);
  hmac.Final(out);
  EXPECT_EQ(ToHex(TByteVector(out, out + 32)), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // Final has put the object back to idle; a second call without Init is refused as at the start.
  EXPECT_THROW(hmac.Final(out), EDigestError);

  // A new key discards the message in progress and holds from then on.
  hmac.Init();
  hmac.Update("partial", 7);
  const TByteVector key = Repeat(0x0b, 20);
  hmac.SetKey(key.data(), 20);
  EXPECT_FALSE(hmac.Initialized());
  // The first RFC 4231 case for SHA-256. It would not come out if the old key or the bytes of the
  // abandoned message still had a part in it.
  EXPECT_EQ(ToHex(DigestOf(hmac, Bytes("Hi There"))),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
}

TEST(HMACDigest, RefusesDigestsWithoutBytesOrBlocks) {
  struct TRefusal {
    std::unique_ptr<THashDigest> Hash;
    String Message;
  };
  // The null row must be refused before anything is asked of the digest. Each digest can be used
  // once, since the loop moves it into the constructor.
  TRefusal refusals[] = {
      {nullptr, u"HMAC needs a digest to run over"},
      {CreateDigest(u"ntlm"), u"HMAC cannot run over NTLM: it hashes UTF-16LE text, not bytes"},
      {std::make_unique<THashDigest>(), u"HMAC cannot run over : it has no block size"},
  };
  for (TRefusal& r : refusals) {
    try {
      THMACDigest hmac(std::move(r.Hash), "k", 1);
      // Reached when the constructor did not throw; without this line a missing refusal would pass
      // unnoticed.
      ADD_FAILURE() << "no EDigestError";
    } catch (const EDigestError& e) {
      EXPECT_EQ(e.Message(), r.Message);
    }
  }
}

// The key pads live in the object: after its destructor nothing of them stays in its memory.
TEST(HMACDigest, DestructorWipesTheKeyPads) {
  // The object is built in memory the test owns, so its bytes can still be looked at after the
  // destructor. The alignment suits any ordinary type, and zeroing first makes sure that the
  // counts below come from the object.
  alignas(std::max_align_t) static uint8_t storage[sizeof(THMACDigest)];
  std::memset(storage, 0, sizeof storage);
  const TByteVector key = Repeat(0xa5, 40);
  auto* hmac = new (storage) THMACDigest(CreateDigest(u"sha256"), key.data(), static_cast<uint32_t>(key.size()));
  hmac->Init();
  // Counts one byte value over the whole storage. HMAC mixes the key with 0x36 for the inner pass
  // and 0x5c for the outer one, so key bytes of 0xa5 show up as 0x93 and 0xf9.
  auto count = [&](uint8_t b) { return std::count(std::begin(storage), std::end(storage), b); };
  // The 40 key bytes must be found in both forms while the object lives. Otherwise the low counts
  // after the destructor would prove nothing.
  ASSERT_GE(count(0xa5 ^ 0x36), 40);
  ASSERT_GE(count(0xa5 ^ 0x5c), 40);
  // Called by hand because the object was made with placement new; the storage itself is not
  // freed.
  hmac->~THMACDigest();
  // Not compared with zero: a few unrelated bytes, such as parts of a pointer, may happen to have
  // this value. A surviving pad would show 40.
  EXPECT_LT(count(0xa5 ^ 0x36), 4);
  EXPECT_LT(count(0xa5 ^ 0x5c), 4);
}

}  // namespace
}  // namespace ostrel::digest_test
