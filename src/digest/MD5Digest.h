#pragma once
// MD5 (RFC 1321).
#include "digest/BlockHashDigest.h"

namespace ostrel {

namespace digest_internal {
struct TMD5Traits {
  using TWord = uint32_t;
  using TLength = uint32_t;
  static constexpr uint32_t BlockSize = 64;
  // Four 32-bit words a to d: 128 bits, the 16-byte digest.
  static constexpr size_t StateWords = 4;
  static constexpr bool BigEndian = false;
  static void Compress(uint32_t* State, const uint8_t* Blocks, size_t Count);
};
extern template class TBlockHashDigest<TMD5Traits>;
}  // namespace digest_internal

class TMD5Digest : public digest_internal::TBlockHashDigest<digest_internal::TMD5Traits> {
 public:
  using TBlockHashDigest::TBlockHashDigest;

  OSTREL_DIGEST_IDENTITY(16, u"MD5", 128)

  void Init() override;
  void Final(void* Digest) override;
  void DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                      uint8_t* Digests) override;
};

}  // namespace ostrel
