// The registry of short names: every digest once, under its published name, case ignored.
#include <set>
#include <string>

#include "DigestTestSupport.h"
#include "digest/DigestRegistry.h"

namespace ostrel::digest_test {
namespace {

// Checks the table that maps short names to digest factories. The first test walks
// RegisteredDigests beside a list of expected names, builds each digest and looks at its algorithm
// name, self-test and id. The others go through FindDigest and CreateDigest, which give null for
// an unknown name, and show that two objects made from one name share no state.
TEST(DigestRegistry, NamesEveryDigestInItsFixedOrder) {
  const std::pair<const char16_t*, const char16_t*> expected[] = {
      {u"md5", u"MD5"},
      {u"sha1", u"SHA1"},
      {u"sha256", u"SHA256"},
      {u"sha384", u"SHA384"},
      {u"sha512", u"SHA512"},
      {u"sha224", u"SHA224"},
      {u"sha512-224", u"SHA512/224"},
      {u"sha512-256", u"SHA512/256"},
      {u"sha3-224", u"SHA3-224"},
      {u"sha3-256", u"SHA3-256"},
      {u"sha3-384", u"SHA3-384"},
      {u"sha3-512", u"SHA3-512"},
      {u"keccak256", u"Keccak256"},
      {u"blake2b", u"BLAKE2b512"},
      {u"blake2s", u"BLAKE2s256"},
      {u"md4", u"MD4"},
      {u"ntlm", u"NTLM"},
      {u"ripemd160", u"RIPEMD160"},
  };
  const auto registered = RegisteredDigests();
  // Must be a fatal check: the loop uses its index into registered for expected too, and a longer
  // registry would run past the end.
  ASSERT_EQ(registered.size(), std::size(expected));
  std::set<int32_t> ids;
  for (size_t i = 0; i < registered.size(); ++i) {
    EXPECT_EQ(String(registered[i].Name), String(expected[i].first));
    std::unique_ptr<THashDigest> digest = registered[i].Create();
    ASSERT_NE(digest, nullptr);
    EXPECT_EQ(digest->GetAlgorithm(), expected[i].second);
    EXPECT_TRUE(digest->SelfTest()) << i;
    // insert returns false in second when the id is already in the set, so a shared id fails at
    // the later digest.
    EXPECT_TRUE(ids.insert(digest->GetId()).second) << "id " << digest->GetId() << " twice";
  }
}

TEST(DigestRegistry, FindsNamesInAnyCaseAndNothingElse) {
  EXPECT_EQ(CreateDigest(u"SHA3-256")->GetAlgorithm(), u"SHA3-256");
  EXPECT_EQ(CreateDigest(u"Blake2B")->GetAlgorithm(), u"BLAKE2b512");
  EXPECT_EQ(FindDigest(u"RIPEMD160"), FindDigest(u"ripemd160"));
  // SHA512/224 is what GetAlgorithm returns, while the registered key is sha512-224. The space
  // after md5 shows that nothing is trimmed.
  for (const char16_t* unknown : {u"", u"sha", u"sha-256", u"sha3_256", u"md5 ", u"SHA512/224"}) {
    EXPECT_EQ(FindDigest(unknown), nullptr) << std::string(unknown, unknown + std::char_traits<char16_t>::length(unknown));
    EXPECT_EQ(CreateDigest(unknown), nullptr);
  }
}

// Each call makes a new, idle object.
TEST(DigestRegistry, CreateGivesSeparateIdleObjects) {
  std::unique_ptr<THashDigest> a = CreateDigest(u"blake2s"), b = CreateDigest(u"blake2s");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a.get(), b.get());
  EXPECT_FALSE(a->Initialized());
  a->Init();
  EXPECT_FALSE(b->Initialized());
}

}  // namespace
}  // namespace ostrel::digest_test
