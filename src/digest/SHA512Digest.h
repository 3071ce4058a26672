#pragma once
// SHA-384 and SHA-512 (FIPS 180-4), which share everything but identity, initial values and
// digest length.
#include "digest/BlockDigest.h"

namespace ostrel {

namespace digest_internal {
struct TSHA512Traits {
  using TWord = uint64_t;
  using TLength = uint64_t;
  static constexpr uint32_t BlockSize = 128;
  static constexpr size_t StateWords = 8;
  static constexpr bool BigEndian = true;
  static void Compress(uint64_t* State, const uint8_t* Blocks, size_t Count);
};
extern template class TBlockHashDigest<TSHA512Traits>;
// The round constants, shared with the multi-buffer kernels.
extern const uint64_t SHA512K[80];
}  // namespace digest_internal

// The 64-bit-word state, 128-byte block and 128-bit length of both members. Its identity,
// Init and Final are THashDigest's, so it is not used on its own.
class TSHA512BaseDigest : public digest_internal::TBlockHashDigest<digest_internal::TSHA512Traits> {
 public:
  using TBlockHashDigest::TBlockHashDigest;

  void DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                      uint8_t* Digests) override;

 protected:
  using TState = TWord[StateWords];
  // The state a message starts from; nil here, where there is no algorithm.
  virtual const TState* InitialState() const { return nullptr; }
};

class TSHA384Digest : public TSHA512BaseDigest {
 public:
  using TSHA512BaseDigest::TSHA512BaseDigest;

  OSTREL_DIGEST_IDENTITY(29, u"SHA384", 384)

  void Init() override;
  void Final(void* Digest) override;

 protected:
  const TState* InitialState() const override;
};

class TSHA512Digest : public TSHA512BaseDigest {
 public:
  using TSHA512BaseDigest::TSHA512BaseDigest;

  OSTREL_DIGEST_IDENTITY(30, u"SHA512", 512)

  void Init() override;
  void Final(void* Digest) override;

 protected:
  const TState* InitialState() const override;
};

}  // namespace ostrel
