#include <atomic>
#include <cstring>
#include <type_traits>
#include <vector>

#include "digest/DigestTestSupport.h"

namespace ostrel::digest_test {
namespace {

using digest_internal::TLaneMessage;

// DigestMessages starts every lane from the same state and leaves only the last lanes idle,
// so it cannot tell a kernel that mixes up the lanes' states or trips over an idle lane
// between busy ones. Here each lane starts from a state of its own and the idle lanes are
// scattered; every kernel must end where one-message compression of the same blocks ends.
// Keccak's kernels take the rate and keep the states word by word. CountsBytes: a BLAKE2
// kernel, whose lanes end in one last block holding 1 to BlockSize of the message's bytes
// (none in an empty message) that the kernel learns from Bytes.
template <typename TWord, typename TKernel, typename TCompressAlone>
void ExpectKernelsMatch(digest_internal::TCompressionFamily family, std::atomic<const TKernel*>& chosen, size_t words,
                        uint32_t block, bool countsBytes, TCompressAlone compressAlone) {
  constexpr bool sponge = std::is_same_v<TKernel, digest_internal::TKeccakLanesKernel>;
  // Body and tail blocks of each lane; 0 and 0 leave the lane idle.
  constexpr uint32_t blocks[][2] = {{0, 0}, {0, 1}, {3, 2}, {1, 1}, {0, 2}, {0, 0}, {5, 1}, {2, 2},
                                    {1, 2}, {0, 1}, {4, 1}, {0, 0}, {2, 1}, {0, 2}, {1, 1}, {6, 2}};
  size_t kernels = 0;
  for (const auto& variant : digest_internal::CompressionVariants(family)) {
    variant.Select();
    const TKernel& kernel = *chosen.load();
    if (kernel.Run == nullptr) continue;
    SCOPED_TRACE(variant.Name);
    ++kernels;
    const uint32_t lanes = kernel.Lanes;
    auto at = [&](uint32_t lane, size_t word) { return sponge ? lanes * word + lane : words * lane + word; };
    std::vector<TWord> states(words * lanes);
    const TByteVector start = Pattern(states.size() * sizeof(TWord), lanes);
    std::memcpy(states.data(), start.data(), start.size());
    std::vector<TWord> expected = states, state(words);
    std::vector<TByteVector> bodies, tails;
    std::vector<TLaneMessage> messages;
    for (uint32_t lane = 0; lane < lanes; ++lane) {
      const uint32_t body = blocks[lane % std::size(blocks)][0];
      uint32_t tail = blocks[lane % std::size(blocks)][1], bytes = 0;
      if (countsBytes && tail != 0) {
        tail = 1;
        // The last block's share: from a single byte to a full block, or nothing at all.
        const uint32_t last = (lane * 23 + 1) % (block + 1);
        bytes = body * block + (last == 0 && body != 0 ? block : last);
      }
      bodies.push_back(Pattern(size_t{body} * block, 2 * lane + 1));
      tails.push_back(Pattern(size_t{tail} * block, 2 * lane + 2));
      messages.push_back(body + tail == 0
                             ? TLaneMessage{nullptr, nullptr, 0, 0, 0}
                             : TLaneMessage{bodies.back().data(), tails.back().data(), body, tail, bytes});
      if (body + tail == 0) continue;
      for (size_t w = 0; w < words; ++w) state[w] = expected[at(lane, w)];
      compressAlone(state.data(), messages.back());
      for (size_t w = 0; w < words; ++w) expected[at(lane, w)] = state[w];
    }
    if constexpr (sponge)
      kernel.Run(states.data(), messages.data(), block / 8);
    else
      kernel.Run(states.data(), messages.data());
    for (uint32_t lane = 0; lane < lanes; ++lane)
      for (size_t w = 0; w < words; ++w)
        EXPECT_EQ(states[at(lane, w)], expected[at(lane, w)]) << "lane " << lane << ", word " << w;
  }
  digest_internal::SelectDefaultCompression();
  if (kernels == 0) GTEST_SKIP() << "this CPU runs no " << digest_internal::CompressionFamilyName(family) << " kernel";
}

template <typename TTraits, typename TKernel>
void ExpectKernelsMatchCompression(digest_internal::TCompressionFamily family, std::atomic<const TKernel*>& chosen) {
  using TWord = typename TTraits::TWord;
  ExpectKernelsMatch<TWord>(family, chosen, TTraits::StateWords, TTraits::BlockSize, false,
                            [](TWord* state, const TLaneMessage& m) {
                              if (m.BodyBlocks) TTraits::Compress(state, m.Body, m.BodyBlocks);
                              if (m.TailBlocks) TTraits::Compress(state, m.Tail, m.TailBlocks);
                            });
}

// A BLAKE2 lane: its body blocks, then its last block with the counter at the message's length.
template <typename TTraits>
void ExpectBLAKE2KernelsMatchCompression(digest_internal::TCompressionFamily family,
                                         std::atomic<const digest_internal::TLanesKernel<typename TTraits::TWord>*>& chosen) {
  using TWord = typename TTraits::TWord;
  ExpectKernelsMatch<TWord>(family, chosen, 8, TTraits::BlockSize, true, [](TWord* state, const TLaneMessage& m) {
    TWord lo = 0, hi = 0;
    TTraits::Compress(state, m.Body, m.BodyBlocks, lo, hi);
    TTraits::CompressLast(state, m.Tail, m.Bytes - m.BodyBlocks * TTraits::BlockSize, lo, hi);
  });
}

TEST(DigestLanes, MD5KernelsMatchCompression) {
  ExpectKernelsMatchCompression<digest_internal::TMD5Traits>(digest_internal::TCompressionFamily::MD5Lanes,
                                                             digest_internal::MD5Lanes);
}
TEST(DigestLanes, SHA1KernelsMatchCompression) {
  ExpectKernelsMatchCompression<digest_internal::TSHA1Traits>(digest_internal::TCompressionFamily::SHA1Lanes,
                                                              digest_internal::SHA1Lanes);
}
TEST(DigestLanes, SHA256KernelsMatchCompression) {
  ExpectKernelsMatchCompression<digest_internal::TSHA256Traits>(digest_internal::TCompressionFamily::SHA256Lanes,
                                                                digest_internal::SHA256Lanes);
}
TEST(DigestLanes, SHA512KernelsMatchCompression) {
  ExpectKernelsMatchCompression<digest_internal::TSHA512Traits>(digest_internal::TCompressionFamily::SHA512Lanes,
                                                                digest_internal::SHA512Lanes);
}
TEST(DigestLanes, MD4KernelsMatchCompression) {
  ExpectKernelsMatchCompression<digest_internal::TMD4Traits>(digest_internal::TCompressionFamily::MD4Lanes,
                                                             digest_internal::MD4Lanes);
}
TEST(DigestLanes, RIPEMD160KernelsMatchCompression) {
  ExpectKernelsMatchCompression<digest_internal::TRIPEMD160Traits>(
      digest_internal::TCompressionFamily::RIPEMD160Lanes, digest_internal::RIPEMD160Lanes);
}
// Every rate: a kernel absorbs as many words of each block as the rate has. 168 bytes, a
// rate no digest here has, takes the kernels' path for other rates.
TEST(DigestLanes, KeccakKernelsMatchCompression) {
  using digest_internal::TKeccakTraits;
  constexpr auto family = digest_internal::TCompressionFamily::KeccakLanes;
  ExpectKernelsMatchCompression<TKeccakTraits<144>>(family, digest_internal::KeccakLanes);
  ExpectKernelsMatchCompression<TKeccakTraits<136>>(family, digest_internal::KeccakLanes);
  ExpectKernelsMatchCompression<TKeccakTraits<104>>(family, digest_internal::KeccakLanes);
  ExpectKernelsMatchCompression<TKeccakTraits<72>>(family, digest_internal::KeccakLanes);
  ExpectKernelsMatchCompression<TKeccakTraits<168>>(family, digest_internal::KeccakLanes);
}

TEST(DigestLanes, BLAKE2sKernelsMatchCompression) {
  ExpectBLAKE2KernelsMatchCompression<digest_internal::TBLAKE2sTraits>(
      digest_internal::TCompressionFamily::BLAKE2sLanes, digest_internal::BLAKE2sLanes);
}
TEST(DigestLanes, BLAKE2bKernelsMatchCompression) {
  ExpectBLAKE2KernelsMatchCompression<digest_internal::TBLAKE2bTraits>(
      digest_internal::TCompressionFamily::BLAKE2bLanes, digest_internal::BLAKE2bLanes);
}

}  // namespace
}  // namespace ostrel::digest_test
