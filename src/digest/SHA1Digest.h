#pragma once
// SHA-1 (FIPS 180-4).
#include "digest/BlockDigest.h"

namespace ostrel {

namespace digest_internal {
struct TSHA1Traits {
  using TWord = uint32_t;
  using TLength = uint32_t;
  static constexpr uint32_t BlockSize = 64;
  static constexpr size_t StateWords = 5;
  static constexpr bool BigEndian = true;
  static void Compress(uint32_t* State, const uint8_t* Blocks, size_t Count);
};
extern template class TBlockHashDigest<TSHA1Traits>;
}  // namespace digest_internal

class TSHA1Digest : public digest_internal::TBlockHashDigest<digest_internal::TSHA1Traits> {
 public:
  using TBlockHashDigest::TBlockHashDigest;

  static int32_t ClassGetId() { return 2; }
  static String ClassGetAlgorithm() { return u"SHA1"; }
  static int32_t ClassGetHashSize() { return 160; }
  static bool ClassSelfTest();

  int32_t GetId() const override { return ClassGetId(); }
  String GetAlgorithm() const override { return ClassGetAlgorithm(); }
  int32_t GetHashSize() const override { return ClassGetHashSize(); }
  bool SelfTest() const override { return ClassSelfTest(); }

  void Init() override;
  void Final(void* Digest) override;
};

}  // namespace ostrel
