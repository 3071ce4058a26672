/*
 * Describes SHA-256 to the shared block-hash template as 64-byte big-endian blocks over eight
 * 32-bit words, and derives the 256-bit digest class from it.
 */
#pragma once
// SHA-256 (FIPS 180-4).
#include "digest/BlockDigest.h"

namespace ostrel {

namespace digest_internal {
struct TSHA256Traits {
  using TWord = uint32_t;
  using TLength = uint32_t;
  static constexpr uint32_t BlockSize = 64;
  static constexpr size_t StateWords = 8;
  static constexpr bool BigEndian = true;
  static void Compress(uint32_t* State, const uint8_t* Blocks, size_t Count);
};
// Stops including files from instantiating the template themselves; the explicit instantiation is
// in SHA256Digest.cpp.
extern template class TBlockHashDigest<TSHA256Traits>;
}  // namespace digest_internal

class TSHA256Digest : public digest_internal::TBlockHashDigest<digest_internal::TSHA256Traits> {
 public:
  using TBlockHashDigest::TBlockHashDigest;

  OSTREL_DIGEST_IDENTITY(28, u"SHA256", 256)

  void Init() override;
  void Final(void* Digest) override;
};

}  // namespace ostrel
