// Every registered digest against a second implementation: OpenSSL's libcrypto where it has
// the algorithm, the textbook sponge for Keccak-256 where it has not (OpenSSL before 3.2).
#include <string>

#include "DigestTestSupport.h"
#include "digest/DigestRegistry.h"

namespace ostrel::digest_test {
namespace {

// Hashes the same messages with a registered digest and with an independent reference, and
// compares the results as hex text. Each table row pairs a registered name with libcrypto's name,
// and ReferenceFor turns it into a function, or an empty one that makes the test skip. One
// parameterized test hashes message by message, the other passes them all in one batch under each
// available kernel. Two plain tests guard the ground these stand on: that the table matches the
// registry, and that the textbook sponge is right.
struct TReferenceRow {
  const char16_t* Registered;
  const char* OpenSSLName;
};

// NTLM is MD4 over the bytes it is given (UTF-16LE text).
const TReferenceRow kReferences[] = {
    {u"md5", "MD5"},           {u"sha1", "SHA1"},           {u"sha256", "SHA256"},
    {u"sha384", "SHA384"},     {u"sha512", "SHA512"},       {u"sha224", "SHA224"},
    {u"sha512-224", "SHA512-224"}, {u"sha512-256", "SHA512-256"}, {u"sha3-224", "SHA3-224"},
    {u"sha3-256", "SHA3-256"}, {u"sha3-384", "SHA3-384"},   {u"sha3-512", "SHA3-512"},
    {u"keccak256", "KECCAK-256"}, {u"blake2b", "BLAKE2B-512"}, {u"blake2s", "BLAKE2S-256"},
    {u"md4", "MD4"},           {u"ntlm", "MD4"},            {u"ripemd160", "RIPEMD160"},
};

// Each UTF-16 unit is converted to one char, which is exact only for ASCII names like those in the
// table.
std::string Narrow(const char16_t* s) { return std::string(s, s + std::char_traits<char16_t>::length(s)); }

// The reference for a registered digest; empty when there is none on this system.
TReferenceFunction ReferenceFor(const TReferenceRow& row) {
  if (TReferenceFunction openssl = OpenSSLDigest(row.OpenSSLName)) return openssl;
  // 136 is the rate in bytes, 200 - 2 * 32 for a 32-byte result. The padding byte 0x01 is what
  // sets original Keccak apart from SHA-3, which uses 0x06.
  if (Narrow(row.Registered) == "keccak256")
    return [](const TByteVector& m) { return TextbookKeccak(m, 136, 0x01, 32); };
  return {};
}

class DigestAgainstOpenSSL : public testing::TestWithParam<TReferenceRow> {};

TEST_P(DigestAgainstOpenSSL, EveryLengthUpToThreeBlocksAndSomeLongerMatch) {
  const TReferenceRow& row = GetParam();
  std::unique_ptr<THashDigest> digest = CreateDigest(row.Registered);
  ASSERT_NE(digest, nullptr);
  const TReferenceFunction reference = ReferenceFor(row);
  if (!reference) GTEST_SKIP() << "this OpenSSL has no " << row.OpenSSLName;
  const size_t block = static_cast<size_t>(digest->GetBlockSize());
  const TByteVector data = Pattern(1 << 20, 21);
  std::vector<size_t> lengths;
  // For a 64-byte block this gives lengths 0 to 193. The list stays ascending, so the first
  // mismatch reported is the shortest one.
  for (size_t n = 0; n <= 3 * block + 1; ++n) lengths.push_back(n);
  for (size_t n : {1000u, 4099u, 65553u, 1u << 20}) lengths.push_back(n);
  for (size_t n : lengths) {
    const TByteVector message(data.begin(), data.begin() + static_cast<ptrdiff_t>(n));
    ASSERT_EQ(ToHex(DigestOf(*digest, message)), ToHex(reference(message))) << n << " bytes";
  }
}

// The batch path too, on every multi-buffer kernel this CPU runs, against the reference
// rather than against the same object's one-at-a-time path.
TEST_P(DigestAgainstOpenSSL, BatchOfEveryLengthUpToThreeBlocksMatches) {
  const TReferenceRow& row = GetParam();
  std::unique_ptr<THashDigest> digest = CreateDigest(row.Registered);
  const TReferenceFunction reference = ReferenceFor(row);
  if (!reference) GTEST_SKIP() << "this OpenSSL has no " << row.OpenSSLName;
  const size_t block = static_cast<size_t>(digest->GetBlockSize());
  // GetHashSize counts bits, while the output buffer is laid out in bytes.
  const size_t size = static_cast<size_t>(digest->GetHashSize() / 8);
  std::vector<TByteVector> messages;
  std::vector<const uint8_t*> pointers;
  std::vector<uint32_t> sizes;
  // Contents vary along with the length, so a digest stored in another message's slot does not
  // match. The empty message is included, and its data() may be null.
  for (size_t n = 0; n <= 3 * block + 1; ++n) messages.push_back(Pattern(n, static_cast<uint32_t>(n) + 5));
  for (const TByteVector& m : messages) {
    pointers.push_back(m.data());
    sizes.push_back(static_cast<uint32_t>(m.size()));
  }
  std::vector<std::string> expected;
  for (const TByteVector& m : messages) expected.push_back(ToHex(reference(m)));
  // ASSERT inside a lambda leaves only the lambda, so a mismatch under one kernel neither skips
  // the others nor the restoring call at the end. Digests lie end to end: with 32-byte results,
  // message 2 occupies bytes 64 to 95.
  auto check = [&] {
    TByteVector digests(messages.size() * size);
    digest->DigestMessages(pointers.data(), sizes.data(), messages.size(), digests.data());
    for (size_t i = 0; i < messages.size(); ++i)
      ASSERT_EQ(ToHex(TByteVector(digests.begin() + static_cast<ptrdiff_t>(i * size),
                                  digests.begin() + static_cast<ptrdiff_t>((i + 1) * size))),
                expected[i])
          << messages[i].size() << " bytes";
  };
  std::optional<digest_internal::TCompressionFamily> lanes;
  for (const TDigestCase& c : AllDigests())
    if (c.Create()->GetId() == digest->GetId()) lanes = c.Lanes;
  // Without a multi-buffer family there is nothing to switch, so one run is enough.
  if (!lanes) return check();
  for (const auto& variant : digest_internal::CompressionVariants(*lanes)) {
    SCOPED_TRACE(variant.Name);
    variant.Select();
    check();
  }
  // The selection outlives this test, so without this call later tests would run on the last
  // kernel tried.
  digest_internal::SelectDefaultCompression();
}

std::string RowName(const testing::TestParamInfo<TReferenceRow>& info) {
  std::string name;
  // GoogleTest allows only letters, digits and underscores here, so sha3-256 becomes sha3_256.
  for (char c : Narrow(info.param.Registered)) name += c == '-' ? '_' : c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(All, DigestAgainstOpenSSL, testing::ValuesIn(kReferences), RowName);

// Every registered digest has a row above.
TEST(DigestAgainstOpenSSL, CoversEveryRegisteredDigest) {
  for (const TDigestRegistration& r : RegisteredDigests()) {
    bool found = false;
    for (const TReferenceRow& row : kReferences) found = found || Narrow(row.Registered) == Narrow(r.Name);
    EXPECT_TRUE(found) << Narrow(r.Name);
  }
  // The loop finds missing rows; equal sizes also rule out surplus ones.
  EXPECT_EQ(std::size(kReferences), RegisteredDigests().size());
}

// The textbook sponge agrees with OpenSSL's SHA-3 where both exist: the Keccak-256 rows
// above lean on it.
TEST(DigestAgainstOpenSSL, TextbookSpongeMatchesOpenSSLSHA3) {
  if (!HaveOpenSSL()) GTEST_SKIP() << "built without OpenSSL (the Windows cross build): no second implementation";
  const TReferenceFunction sha3 = OpenSSLDigest("SHA3-256");
  ASSERT_TRUE(sha3);
  // These lengths surround the 136-byte rate: 135 leaves a single byte for all the padding, and
  // 136 needs a whole further block for it.
  for (size_t n : {0u, 1u, 135u, 136u, 137u, 300u}) {
    const TByteVector m = Pattern(n, 3);
    EXPECT_EQ(ToHex(TextbookKeccak(m, 136, 0x06, 32)), ToHex(sha3(m))) << n;
  }
}

}  // namespace
}  // namespace ostrel::digest_test
