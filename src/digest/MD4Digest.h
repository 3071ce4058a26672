#pragma once
// MD4 (RFC 1320). Broken as a hash; kept for the formats that still use it (NTLM).
#include "digest/BlockHashDigest.h"

namespace ostrel {

namespace digest_internal {
struct TMD4Traits {
  using TWord = uint32_t;
  using TLength = uint32_t;
  static constexpr uint32_t BlockSize = 64;
  static constexpr size_t StateWords = 4;
  static constexpr bool BigEndian = false;
  static void Compress(uint32_t* State, const uint8_t* Blocks, size_t Count);
};
extern template class TBlockHashDigest<TMD4Traits>;
// The RFC 1320 initial values, shared with NTLM.
inline constexpr uint32_t MD4Initial[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
// DigestMessages of MD4 and NTLM, which differ only in what their bytes are: the messages
// through the MD4 lanes in force.
void MD4DigestMessages(THashDigest& Digest, const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                       uint8_t* Digests);
}  // namespace digest_internal

class TMD4Digest : public digest_internal::TBlockHashDigest<digest_internal::TMD4Traits> {
 public:
  using TBlockHashDigest::TBlockHashDigest;

  OSTREL_DIGEST_IDENTITY(50, u"MD4", 128)

  void Init() override;
  void Final(void* Digest) override;
  void DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                      uint8_t* Digests) override;
};

}  // namespace ostrel
