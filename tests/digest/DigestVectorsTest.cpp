// Published test vectors: the RFC 1321 test suite for MD5 and the FIPS 180 examples for the
// SHA family, on every compression path the CPU offers.
#include <string>
#include <vector>

#include "DigestTestSupport.h"

namespace ostrel::digest_test {
namespace {

struct TVector {
  std::string Text;
  size_t Repeat;  // the message is Text repeated this many times
  std::string Hex;
};

const std::string Fips448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string Fips896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

std::vector<TVector> VectorsFor(const std::string& name) {
  if (name == "MD5")
    return {{"", 1, "d41d8cd98f00b204e9800998ecf8427e"},
            {"a", 1, "0cc175b9c0f1b6a831c399e269772661"},
            {"abc", 1, "900150983cd24fb0d6963f7d28e17f72"},
            {"message digest", 1, "f96b697d7cb7938d525a2f31aaf161d0"},
            {"abcdefghijklmnopqrstuvwxyz", 1, "c3fcd3d76192e4007dfb496cca67e13b"},
            {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1, "d174ab98d277d9f5a5611c2c9f419d9f"},
            {"1234567890", 8, "57edf4a22be3c955ac49da2e2107b67a"},
            {"a", 1000000, "7707d6ae4e027c70eea2a935c2296f21"}};
  if (name == "SHA1")
    return {{"", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
            {"abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
            {Fips448, 1, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
            {Fips896, 1, "a49b2446a02c645bf419f995b67091253a04a259"},
            {"a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"}};
  if (name == "SHA256")
    return {{"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
            {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
            {Fips448, 1, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
            {Fips896, 1, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
            {"a", 1000000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}};
  if (name == "SHA384")
    return {{"", 1,
             "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
            {"abc", 1,
             "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
            {Fips448, 1,
             "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b"},
            {Fips896, 1,
             "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
            {"a", 1000000,
             "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"}};
  return {{"", 1,
           "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
           "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
          {"abc", 1,
           "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
           "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
          {Fips448, 1,
           "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c335"
           "96fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
          {Fips896, 1,
           "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
           "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
          {"a", 1000000,
           "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
           "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"}};
}

std::string Repeated(const TVector& v) {
  std::string s;
  s.reserve(v.Text.size() * v.Repeat);
  for (size_t i = 0; i < v.Repeat; ++i) s += v.Text;
  return s;
}

class DigestVectors : public testing::TestWithParam<TDigestCase> {};

TEST_P(DigestVectors, PublishedMessagesGivePublishedDigests) {
  const TDigestCase& c = GetParam();
  auto digest = c.Create();
  ForEachCompression(c, [&] {
    for (const TVector& v : VectorsFor(c.Name)) {
      SCOPED_TRACE(v.Text.substr(0, 20) + " x" + std::to_string(v.Repeat));
      EXPECT_EQ(ToHex(DigestOf(*digest, Bytes(Repeated(v)))), v.Hex);
    }
  });
}

// The same vectors through the reference padding: shows that the reference itself is sound
// before other tests trust it for lengths without published digests.
TEST_P(DigestVectors, ReferencePaddingGivesPublishedDigests) {
  const TDigestCase& c = GetParam();
  for (const TVector& v : VectorsFor(c.Name)) {
    if (v.Repeat > 8) continue;
    SCOPED_TRACE(v.Text.substr(0, 20));
    EXPECT_EQ(ToHex(c.Reference(Bytes(Repeated(v)))), v.Hex);
  }
}

// The million a's fed a thousand at a time, as the standard's example describes it.
TEST_P(DigestVectors, MillionAInThousandByteUpdates) {
  const TDigestCase& c = GetParam();
  const TVector million = VectorsFor(c.Name).back();
  ASSERT_EQ(million.Repeat, 1000000u);
  const std::string thousand(1000, 'a');
  auto digest = c.Create();
  TByteVector out(static_cast<size_t>(digest->GetHashSize() / 8));
  ForEachCompression(c, [&] {
    digest->Init();
    for (int i = 0; i < 1000; ++i) digest->Update(thousand.data(), 1000);
    digest->Final(out.data());
    EXPECT_EQ(ToHex(out), million.Hex);
  });
}

TEST_P(DigestVectors, AbcAsThreeOneByteUpdatesEqualsOneUpdate) {
  const TDigestCase& c = GetParam();
  auto digest = c.Create();
  const TByteVector whole = DigestOf(*digest, Bytes("abc"));
  TByteVector pieces(whole.size());
  digest->Init();
  digest->Update("a", 1);
  digest->Update("b", 1);
  digest->Update("c", 1);
  digest->Final(pieces.data());
  EXPECT_EQ(ToHex(pieces), ToHex(whole));
  for (const TVector& v : VectorsFor(c.Name)) {
    if (v.Text == "abc") {
      EXPECT_EQ(ToHex(whole), v.Hex);
    }
  }
}

TEST_P(DigestVectors, SelfTestPassesOnClassAndInstance) {
  auto digest = GetParam().Create();
  EXPECT_TRUE(digest->SelfTest());
}

INSTANTIATE_TEST_SUITE_P(All, DigestVectors, testing::ValuesIn(AllDigests()), CaseName);

TEST(DigestVectors, ClassLevelSelfTests) {
  EXPECT_TRUE(TMD5Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA1Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA256Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA384Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA512Digest::ClassSelfTest());
  EXPECT_FALSE(THashDigest::ClassSelfTest());
  EXPECT_FALSE(TSHA512BaseDigest::ClassSelfTest());
}

}  // namespace
}  // namespace ostrel::digest_test
