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
        ASSERT_EQ(c.Inspect(*digest).Index, c.ExpectedIndex(at));
      }
      TByteVector out(expected.size() / 2);
      digest->Final(out.data());
      EXPECT_EQ(ToHex(out), expected) << "first piece " << plan[0];
    }
  });
}

// A state saved in the middle of a message (a partial block waiting, and on a block's edge)
// goes on, in another object, to the same digest; the source may be reused meanwhile.
TEST_P(DigestBuffering, SavedStateContinuesTheMessageElsewhere) {
  const TDigestCase& c = GetParam();
  auto source = c.Create(), target = c.Create();
  if (source->StateSize() == 0) GTEST_SKIP() << c.Name << " keeps no state it can save";
  const TByteVector message = Pattern(3 * c.BlockSize + 5, 11);
  const std::string expected = ToHex(c.Reference(message));
  for (const size_t cut : {size_t{0}, size_t{7}, size_t{c.BlockSize}, size_t{2 * c.BlockSize + 3}}) {
    std::vector<uint8_t> state(source->StateSize());
    source->Init();
    source->Update(message.data(), static_cast<uint32_t>(cut));
    source->SaveState(state.data());
    (void)DigestOf(*source, Pattern(9, 1));
    target->LoadState(state.data());
    EXPECT_TRUE(target->Initialized());
    target->Update(message.data() + cut, static_cast<uint32_t>(message.size() - cut));
    TByteVector out(expected.size() / 2);
    target->Final(out.data());
    EXPECT_EQ(ToHex(out), expected) << "cut at " << cut;
  }
}

TEST_P(DigestBuffering, BitCounterCarriesIntoHighHalf) {
  const TDigestCase& c = GetParam();
  auto digest = c.Create();
  digest->Init();
  const uint64_t lowMax = c.LengthBits == 64 ? ~uint64_t{0} : 0xffffffffu;
  c.SetLength(*digest, 0, lowMax - 7);  // one byte short of wrapping a bit counter
  if (c.Buffering == TBuffering::Eager) {
    digest->Update("xy", 2);
    const TDigestState s = c.Inspect(*digest);
    EXPECT_EQ(s.LenHi, 1u);
    EXPECT_EQ(s.LenLo, 8u);
  } else {
    // A byte counter moves by a block when a block is compressed: one block and one byte
    // more compress the first block only.
    const TByteVector data = Pattern(c.BlockSize + 1);
    digest->Update(data.data(), static_cast<uint32_t>(data.size()));
    const TDigestState s = c.Inspect(*digest);
    EXPECT_EQ(s.LenHi, 1u);
    EXPECT_EQ(s.LenLo, c.BlockSize - 8u);
  }
}

INSTANTIATE_TEST_SUITE_P(All, DigestBuffering, testing::ValuesIn(AllDigests()), CaseName);

// Every version of a compression function agrees with the portable one on arbitrary states
// and runs of blocks, not only on the states that real messages reach.
template <typename TTraits>
void ExpectVersionsAgree(digest_internal::TCompressionFamily family) {
  using TWord = typename TTraits::TWord;
  const char* algorithm = digest_internal::CompressionFamilyName(family);
  const auto variants = digest_internal::CompressionVariants(family);
  ASSERT_STREQ(variants.front().Name, "portable");
  const TByteVector data = Pattern(TTraits::BlockSize * 9, 11);
  for (size_t blocks = 1; blocks <= 9; ++blocks) {
    const TByteVector seed = Pattern(sizeof(TWord) * TTraits::StateWords, static_cast<uint32_t>(blocks));
    std::vector<std::vector<TWord>> results;
    for (const auto& v : variants) {
      std::vector<TWord> state(TTraits::StateWords);
      std::memcpy(state.data(), seed.data(), seed.size());
      v.Select();
      TTraits::Compress(state.data(), data.data(), blocks);
      results.push_back(state);
    }
    for (size_t i = 1; i < variants.size(); ++i)
      EXPECT_EQ(results[i], results[0]) << algorithm << " " << variants[i].Name << ", " << blocks << " blocks";
  }
  digest_internal::SelectDefaultCompression();
  if (variants.size() == 1) GTEST_SKIP() << "this CPU runs only the portable " << algorithm;
}

using digest_internal::TCompressionFamily;

TEST(DigestCompression, SHA1VersionsAgree) {
  ExpectVersionsAgree<digest_internal::TSHA1Traits>(TCompressionFamily::SHA1);
}
TEST(DigestCompression, SHA256VersionsAgree) {
  ExpectVersionsAgree<digest_internal::TSHA256Traits>(TCompressionFamily::SHA256);
}
TEST(DigestCompression, SHA512VersionsAgree) {
  ExpectVersionsAgree<digest_internal::TSHA512Traits>(TCompressionFamily::SHA512);
}
// Every rate: the absorbing step reads as many lanes as the rate has.
TEST(DigestCompression, KeccakVersionsAgree) {
  ExpectVersionsAgree<digest_internal::TKeccakTraits<144>>(TCompressionFamily::Keccak);
  ExpectVersionsAgree<digest_internal::TKeccakTraits<136>>(TCompressionFamily::Keccak);
  ExpectVersionsAgree<digest_internal::TKeccakTraits<104>>(TCompressionFamily::Keccak);
  ExpectVersionsAgree<digest_internal::TKeccakTraits<72>>(TCompressionFamily::Keccak);
}

TEST(DigestCompression, DefaultChoiceIsTheLastVersionListed) {
  struct TPointer {
    TCompressionFamily Family;
    std::function<const void*()> Current;
    const void* Portable;
  };
  const TPointer pointers[] = {
      {TCompressionFamily::SHA1, [] { return reinterpret_cast<const void*>(digest_internal::SHA1Blocks.load()); },
       reinterpret_cast<const void*>(&digest_internal::SHA1BlocksPortable)},
      {TCompressionFamily::SHA256, [] { return reinterpret_cast<const void*>(digest_internal::SHA256Blocks.load()); },
       reinterpret_cast<const void*>(&digest_internal::SHA256BlocksPortable)},
      {TCompressionFamily::SHA512, [] { return reinterpret_cast<const void*>(digest_internal::SHA512Blocks.load()); },
       reinterpret_cast<const void*>(&digest_internal::SHA512BlocksPortable)},
      {TCompressionFamily::Keccak, [] { return reinterpret_cast<const void*>(digest_internal::KeccakBlocks.load()); },
       reinterpret_cast<const void*>(&digest_internal::KeccakAbsorbPortable)}};
  for (const TPointer& p : pointers) {
    const char* algorithm = digest_internal::CompressionFamilyName(p.Family);
    const auto variants = digest_internal::CompressionVariants(p.Family);
    variants.front().Select();
    EXPECT_EQ(p.Current(), p.Portable) << algorithm;
    digest_internal::SelectDefaultCompression();
    const void* chosen = p.Current();
    variants.back().Select();
    EXPECT_EQ(p.Current(), chosen) << algorithm;
    EXPECT_EQ(chosen == p.Portable, variants.size() == 1) << algorithm;
  }
}

// 600,000,000 bytes are 4,800,000,000 bits: more than a 32-bit count holds. One test, so that
// the buffer is made once. The 32-bit counter halves share one code path, run here by SHA-1
// (the fastest of them); the 64-bit ones another, run by SHA-384 and SHA-512 (SHA-512/224 and
// SHA-512/256 share it with them), which also compare the digest with small pieces.
TEST(DigestLongMessage, SingleUpdatePastTwoTo32BitsCountsEveryBit) {
  constexpr uint32_t size = 600000000;
  const uint64_t bits = uint64_t{size} * 8;
  TByteVector data(size);
  const TByteVector period = Pattern(1000003, 5);  // a period that is no multiple of a block
  for (size_t at = 0; at < size; at += period.size())
    std::memcpy(data.data() + at, period.data(), std::min<size_t>(period.size(), size - at));

  for (const TDigestCase& c : AllDigests()) {
    const std::string name = c.Name;
    if (name != "SHA1" && name != "SHA384" && name != "SHA512") continue;
    SCOPED_TRACE(c.Name);
    auto digest = c.Create();
    TByteVector whole(static_cast<size_t>(digest->GetHashSize() / 8)), pieces(whole.size());
    digest->Init();
    digest->Update(data.data(), size);
    const TDigestState s = c.Inspect(*digest);
    if (c.LengthBits == 64) {
      EXPECT_EQ(s.LenHi, 0u);
      EXPECT_EQ(s.LenLo, bits);
    } else {
      EXPECT_EQ(s.LenHi, bits >> 32);
      EXPECT_EQ(s.LenLo, bits & 0xffffffffu);
    }
    digest->Final(whole.data());

    if (c.LengthBits != 64) continue;
    digest->Init();
    constexpr uint32_t piece = 65537;
    for (uint32_t at = 0; at < size; at += piece) digest->Update(data.data() + at, std::min(piece, size - at));
    digest->Final(pieces.data());
    EXPECT_EQ(ToHex(whole), ToHex(pieces));
  }
}

}  // namespace
}  // namespace ostrel::digest_test
