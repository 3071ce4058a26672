// Buffering, bit counting and padding: lengths around the block and length-field boundaries,
// messages split into arbitrary pieces, the two compression paths, and counts past 2^32 bits.
#include <cstring>
#include <vector>

#include "DigestTestSupport.h"

namespace ostrel::digest_test {
namespace {

class DigestBuffering : public testing::TestWithParam<TDigestCase> {};

// Every length up to three blocks: for 64-byte blocks this covers 55 (one final block),
// 56..63 (an extra block for the length), 64 (a whole padding block after the data) and the
// same points one and two blocks later; for 128-byte blocks 111, 112..127 and 128.
TEST_P(DigestBuffering, EveryLengthUpToThreeBlocksMatchesReference) {
  const TDigestCase& c = GetParam();
  const TByteVector data = Pattern(3 * c.BlockSize + 1);
  auto digest = c.Create();
  ForEachCompression(c, [&] {
    for (size_t length = 0; length <= data.size(); ++length) {
      const TByteVector message(data.begin(), data.begin() + static_cast<ptrdiff_t>(length));
      ASSERT_EQ(ToHex(DigestOf(*digest, message)), ToHex(c.Reference(message))) << "length " << length;
    }
  });
}

// Ways to cut a message into Update calls; 0 stands for a zero-byte call.
std::vector<std::vector<size_t>> SplitPlans(uint32_t block) {
  std::vector<size_t> random;
  uint32_t seed = 7;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    random.push_back((seed >> 16) % (2 * block + 3));  // includes zeros and multi-block calls
  }
  return {{1},          {0, 1},         {block - 1},     {block},     {block + 1},
          {3, 0, 0, 5}, {block - 1, 2}, {2 * block + 7}, std::move(random)};
}

TEST_P(DigestBuffering, PiecesIncludingZeroByteUpdatesEqualOneUpdate) {
  const TDigestCase& c = GetParam();
  const TByteVector message = Pattern(5 * c.BlockSize + 13, 3);
  auto digest = c.Create();
  ForEachCompression(c, [&] {
    const std::string expected = ToHex(c.Reference(message));
    ASSERT_EQ(ToHex(DigestOf(*digest, message)), expected);
    for (const std::vector<size_t>& plan : SplitPlans(c.BlockSize)) {
      digest->Init();
      size_t at = 0;
      for (size_t step = 0; at < message.size(); ++step) {
        const size_t n = std::min(plan[step % plan.size()], message.size() - at);
        digest->Update(message.data() + at, static_cast<uint32_t>(n));
        at += n;
        ASSERT_TRUE(c.Inspect(*digest).TailZero) << "after " << at << " bytes";
        ASSERT_EQ(c.Inspect(*digest).Index, at % c.BlockSize);
      }
      TByteVector out(expected.size() / 2);
      digest->Final(out.data());
      EXPECT_EQ(ToHex(out), expected) << "first piece " << plan[0];
    }
  });
}

TEST_P(DigestBuffering, BitCounterCarriesIntoHighHalf) {
  const TDigestCase& c = GetParam();
  auto digest = c.Create();
  digest->Init();
  const uint64_t lowMax = c.LengthBits == 64 ? ~uint64_t{0} : 0xffffffffu;
  c.SetLength(*digest, 0, lowMax - 7);  // one byte short of wrapping
  digest->Update("xy", 2);
  const TDigestState s = c.Inspect(*digest);
  EXPECT_EQ(s.LenHi, 1u);
  EXPECT_EQ(s.LenLo, 8u);
}

INSTANTIATE_TEST_SUITE_P(All, DigestBuffering, testing::ValuesIn(AllDigests()), CaseName);

// The two compression functions of SHA-1 and SHA-256 agree on arbitrary states and runs of
// blocks, not only on the states that real messages reach.
TEST(DigestCompression, ShaExtensionsMatchPortableCode) {
  struct TPair {
    const char* Name;
    digest_internal::TBlockFunction32 Portable, Accelerated;
    size_t StateWords;
  };
  const TPair pairs[] = {
      {"SHA1", &digest_internal::SHA1BlocksPortable, digest_internal::SHA1BlocksShaExtensions(), 5},
      {"SHA256", &digest_internal::SHA256BlocksPortable, digest_internal::SHA256BlocksShaExtensions(), 8}};
  if (pairs[0].Accelerated == nullptr || pairs[1].Accelerated == nullptr)
    GTEST_SKIP() << "this CPU has no SHA instructions";
  const TByteVector data = Pattern(64 * 9, 11);
  for (const TPair& p : pairs) {
    for (size_t blocks = 1; blocks <= 9; ++blocks) {
      const TByteVector seed = Pattern(4 * p.StateWords, static_cast<uint32_t>(blocks));
      uint32_t portable[8], accelerated[8];
      std::memcpy(portable, seed.data(), seed.size());
      std::memcpy(accelerated, seed.data(), seed.size());
      p.Portable(portable, data.data(), blocks);
      p.Accelerated(accelerated, data.data(), blocks);
      for (size_t i = 0; i < p.StateWords; ++i)
        EXPECT_EQ(portable[i], accelerated[i]) << p.Name << ", " << blocks << " blocks, word " << i;
    }
  }
}

TEST(DigestCompression, UseShaExtensionsSwitchesBothDigests) {
  const bool available = digest_internal::SHA1BlocksShaExtensions() != nullptr;
  EXPECT_FALSE(digest_internal::UseShaExtensions(false));
  EXPECT_EQ(digest_internal::SHA1Blocks.load(), &digest_internal::SHA1BlocksPortable);
  EXPECT_EQ(digest_internal::SHA256Blocks.load(), &digest_internal::SHA256BlocksPortable);
  EXPECT_EQ(digest_internal::UseShaExtensions(true), available);
  EXPECT_EQ(digest_internal::SHA1Blocks.load() == &digest_internal::SHA1BlocksPortable, !available);
  EXPECT_EQ(digest_internal::SHA256Blocks.load() == &digest_internal::SHA256BlocksPortable, !available);
}

// 600,000,000 bytes are 4,800,000,000 bits: more than a 32-bit count holds.
class DigestLongMessage : public testing::TestWithParam<TDigestCase> {
 protected:
  static constexpr uint32_t Size = 600000000;
  static void SetUpTestSuite() {
    const TByteVector period = Pattern(1000003, 5);  // a period that is no multiple of a block
    Data = new TByteVector(Size);
    for (size_t at = 0; at < Size; at += period.size())
      std::memcpy(Data->data() + at, period.data(), std::min(period.size(), Size - at));
  }
  static void TearDownTestSuite() {
    delete Data;
    Data = nullptr;
  }
  static TByteVector* Data;
};

TByteVector* DigestLongMessage::Data = nullptr;

TEST_P(DigestLongMessage, OneUpdateCountsAllBitsAndEqualsSmallPieces) {
  const TDigestCase& c = GetParam();
  auto digest = c.Create();
  const uint64_t bits = uint64_t{Size} * 8;
  TByteVector whole(static_cast<size_t>(digest->GetHashSize() / 8)), pieces(whole.size());

  digest->Init();
  digest->Update(Data->data(), Size);
  const TDigestState s = c.Inspect(*digest);
  if (c.LengthBits == 64) {
    EXPECT_EQ(s.LenHi, 0u);
    EXPECT_EQ(s.LenLo, bits);
  } else {
    EXPECT_EQ(s.LenHi, bits >> 32);
    EXPECT_EQ(s.LenLo, bits & 0xffffffffu);
  }
  digest->Final(whole.data());

  digest->Init();
  constexpr uint32_t piece = 65537;
  for (uint32_t at = 0; at < Size; at += piece) digest->Update(Data->data() + at, std::min(piece, Size - at));
  digest->Final(pieces.data());
  EXPECT_EQ(ToHex(whole), ToHex(pieces));
}

INSTANTIATE_TEST_SUITE_P(All, DigestLongMessage, testing::ValuesIn(AllDigests()), CaseName);

}  // namespace
}  // namespace ostrel::digest_test
