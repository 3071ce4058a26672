#include "digest/DigestTestSupport.h"

namespace ostrel::digest_test {
namespace {

class DigestMessages : public testing::TestWithParam<TDigestCase> {};

// Each batch is digested at once and compared with Init / Update / Final per message.
void ExpectBatchEqualsOneByOne(const TDigestCase& c, const std::vector<size_t>& sizes, uint32_t seed) {
  auto batch = c.Create();
  auto single = c.Create();
  std::vector<TByteVector> messages;
  std::vector<const uint8_t*> pointers;
  std::vector<uint32_t> lengths;
  for (size_t i = 0; i < sizes.size(); ++i) messages.push_back(Pattern(sizes[i], seed + static_cast<uint32_t>(i)));
  for (const auto& m : messages) {
    pointers.push_back(m.data());
    lengths.push_back(static_cast<uint32_t>(m.size()));
  }
  const size_t size = static_cast<size_t>(batch->GetHashSize() / 8);
  TByteVector digests(sizes.size() * size);
  batch->Init();
  batch->Update("discarded", 9);
  batch->DigestMessages(pointers.data(), lengths.data(), sizes.size(), digests.data());
  EXPECT_FALSE(batch->Initialized());
  EXPECT_TRUE(c.Inspect(*batch).AllZero);
  for (size_t i = 0; i < sizes.size(); ++i) {
    const TByteVector one(digests.begin() + static_cast<ptrdiff_t>(i * size),
                          digests.begin() + static_cast<ptrdiff_t>((i + 1) * size));
    EXPECT_EQ(ToHex(one), ToHex(DigestOf(*single, messages[i]))) << "message " << i << " of " << sizes[i] << " bytes";
  }
}

TEST_P(DigestMessages, EqualsDigestingEachMessageAlone) {
  // One long lane last in the widest kernel's group, among short ones.
  std::vector<size_t> longLast(digest_internal::MaxLanes, 20);
  longLast.back() = 1000;
  const std::vector<std::vector<size_t>> batches = {
      {},
      {3},
      {0, 1, 2, 3, 4, 5, 6},                       // a short group
      {0, 8, 16, 31, 32, 54, 55, 12},              // a full group up to the one-block limit
      {10, 11, 12, 13, 14, 15, 16, 17, 18},        // a full group and one more
      {5, 56, 7, 8, 9, 10, 11, 12},                // one message needs two blocks
      {64, 119, 120, 200, 1000, 0, 55, 111, 112},  // longer ones and both block sizes' edges
      {3000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},  // one long lane among short ones
      longLast,
  };
  // Every length up to three blocks, in full groups of neighbouring lengths: each group
  // mixes messages that end in different blocks.
  const uint32_t block = GetParam().BlockSize;
  std::vector<size_t> everyLength;
  for (size_t n = 0; n <= 3 * block; ++n) everyLength.push_back(n);
  ForEachLanes(GetParam(), [&] {
    uint32_t seed = 7;
    for (const auto& sizes : batches) ExpectBatchEqualsOneByOne(GetParam(), sizes, seed += 100);
    ExpectBatchEqualsOneByOne(GetParam(), everyLength, seed += 100);
  });
}

INSTANTIATE_TEST_SUITE_P(All, DigestMessages, testing::ValuesIn(AllDigests()), CaseName);

}  // namespace
}  // namespace ostrel::digest_test
