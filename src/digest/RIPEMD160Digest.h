#pragma once
// RIPEMD-160 (ISO/IEC 10118-3; Dobbertin, Bosselaers and Preneel, 1996).
#include "digest/BlockHashDigest.h"

namespace ostrel {

namespace digest_internal {
struct TRIPEMD160Traits {
  using TWord = uint32_t;
  using TLength = uint32_t;
  static constexpr uint32_t BlockSize = 64;
  static constexpr size_t StateWords = 5;
  static constexpr bool BigEndian = false;
  // A Count of 0 leaves State unchanged.
  static void Compress(uint32_t* State, const uint8_t* Blocks, size_t Count);
};
// RIPEMD160Digest.cpp holds the one instantiation.
extern template class TBlockHashDigest<TRIPEMD160Traits>;
}  // namespace digest_internal

class TRIPEMD160Digest : public digest_internal::TBlockHashDigest<digest_internal::TRIPEMD160Traits> {
 public:
  using TBlockHashDigest::TBlockHashDigest;

  OSTREL_DIGEST_IDENTITY(52, u"RIPEMD160", 160)

  void Init() override;
  void Final(void* Digest) override;
  void DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                      uint8_t* Digests) override;
};

}  // namespace ostrel
