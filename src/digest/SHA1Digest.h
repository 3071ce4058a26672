/*
 * Declares the SHA-1 digest class and the traits that fit the shared block-hash template to it:
 * 64-byte blocks and five big-endian 32-bit words.
 */
#pragma once
// SHA-1 (FIPS 180-4).
#include "digest/BlockHashDigest.h"

namespace ostrel {

namespace digest_internal {
struct TSHA1Traits {
  using TWord = uint32_t;
  using TLength = uint32_t;
  static constexpr uint32_t BlockSize = 64;
  static constexpr size_t StateWords = 5;
  static constexpr bool BigEndian = true;
  // Advances the five words at State over Count consecutive 64-byte blocks.
  static void Compress(uint32_t* State, const uint8_t* Blocks, size_t Count);
};
// Keeps includers from instantiating the template themselves; SHA1Digest.cpp holds the one
// instantiation.
extern template class TBlockHashDigest<TSHA1Traits>;
}  // namespace digest_internal

class TSHA1Digest : public digest_internal::TBlockHashDigest<digest_internal::TSHA1Traits> {
 public:
  using TBlockHashDigest::TBlockHashDigest;

  OSTREL_DIGEST_IDENTITY(2, u"SHA1", 160)

  void Init() override;
  void Final(void* Digest) override;
  void DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                      uint8_t* Digests) override;
};

}  // namespace ostrel
