// Initial values of the truncated SHA-2 members, derived as FIPS 180-4 defines them rather
// than compared with a copy of the table.
#include "DigestTestSupport.h"

namespace ostrel::digest_test {
namespace {

// SHA-224's words are the second 32 bits of the fractional parts of the square roots of the
// 9th to 16th primes; SHA-384's are the first 64 bits of the same numbers.
TEST(SHAInitialValues, SHA224IsTheLowHalfOfSHA384s) {
  TProbe<TSHA224Digest> sha224;
  TProbe<TSHA384Digest> sha384;
  sha224.Init();
  sha384.Init();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sha224.CurrentHash[i], static_cast<uint32_t>(sha384.CurrentHash[i])) << i;
}

// FIPS 180-4 5.3.6: SHA-512 with every byte of its initial value xored with a5, over the
// text "SHA-512/t", gives the initial value of SHA-512/t.
template <typename TTruncated>
void ExpectGeneratedInitialValue(const std::string& name) {
  TProbe<TSHA512Digest> generator;
  generator.Init();
  for (auto& word : generator.CurrentHash) word ^= 0xa5a5a5a5a5a5a5a5ULL;
  generator.Update(name.data(), static_cast<uint32_t>(name.size()));
  uint8_t generated[64];
  generator.Final(generated);

  TProbe<TTruncated> truncated;
  truncated.Init();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(truncated.CurrentHash[i], digest_internal::LoadBE<uint64_t>(generated + 8 * i)) << name << " " << i;
}

TEST(SHAInitialValues, SHA512tComeFromTheGenerationFunction) {
  ExpectGeneratedInitialValue<TSHA512_224Digest>("SHA-512/224");
  ExpectGeneratedInitialValue<TSHA512_256Digest>("SHA-512/256");
}

}  // namespace
}  // namespace ostrel::digest_test
