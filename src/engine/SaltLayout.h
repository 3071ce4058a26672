#pragma once
// Where the salt goes, in the message and in the output line: the layouts a run's SaltType
// names, decoded in one place for every composer.
#include <cstdint>

namespace ostrel {

// SaltType 1, 3 and 5 digest line + salt, 2, 4 and 6 salt + line; 3 and 4 write salt + hash,
// 5 and 6 hash + salt, 1 and 2 the hash alone. 0, and any value outside 1..6, is no salt.
class TSaltLayout {
 public:
  explicit constexpr TSaltLayout(int32_t SaltType) : FType(SaltType >= 1 && SaltType <= 6 ? SaltType : 0) {}

  constexpr bool Salted() const { return FType != 0; }
  // The salt goes before the line in the message.
  constexpr bool SaltFirst() const { return FType == 2 || FType == 4 || FType == 6; }
  // The salt is written before or after the hash in the output line.
  constexpr bool SaltBeforeHash() const { return FType == 3 || FType == 4; }
  constexpr bool SaltAfterHash() const { return FType == 5 || FType == 6; }
  constexpr bool WritesSalt() const { return SaltBeforeHash() || SaltAfterHash(); }

 private:
  int32_t FType;
};

}  // namespace ostrel
