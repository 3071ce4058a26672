#pragma once
// SHA3-224, SHA3-256, SHA3-384 and SHA3-512 (FIPS 202): the Keccak sponge with capacity twice
// the digest length and the SHA-3 domain bits 01 before the padding.
#include "digest/KeccakDigest.h"

namespace ostrel {

namespace digest_internal {
// The SHA-3 domain bits 01, then the first bit of pad10*1, least significant bit first.
inline constexpr uint8_t kSHA3Pad = 0x06;
}  // namespace digest_internal

class TSHA3_224Digest : public digest_internal::TKeccakDigest<144, digest_internal::kSHA3Pad> {
 public:
  using TKeccakDigest::TKeccakDigest;

  OSTREL_DIGEST_IDENTITY(43, u"SHA3-224", 224)

  void Init() override;
  void Final(void* Digest) override;
};

class TSHA3_256Digest : public digest_internal::TKeccakDigest<136, digest_internal::kSHA3Pad> {
 public:
  using TKeccakDigest::TKeccakDigest;

  OSTREL_DIGEST_IDENTITY(44, u"SHA3-256", 256)

  void Init() override;
  void Final(void* Digest) override;
};

class TSHA3_384Digest : public digest_internal::TKeccakDigest<104, digest_internal::kSHA3Pad> {
 public:
  using TKeccakDigest::TKeccakDigest;

  OSTREL_DIGEST_IDENTITY(45, u"SHA3-384", 384)

  void Init() override;
  void Final(void* Digest) override;
};

class TSHA3_512Digest : public digest_internal::TKeccakDigest<72, digest_internal::kSHA3Pad> {
 public:
  using TKeccakDigest::TKeccakDigest;

  OSTREL_DIGEST_IDENTITY(46, u"SHA3-512", 512)

  void Init() override;
  void Final(void* Digest) override;
};

}  // namespace ostrel
