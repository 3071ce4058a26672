#pragma once
// Bytes that are a secret (an HMAC key): held once, shared without copies, wiped when the
// last holder lets go, and kept out of core dumps while they are held.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rtl/NoDumpScope.h"
#include "rtl/SecureZero.h"

namespace ostrel {

class TSecretBytes {
 public:
  TSecretBytes(const void* Data, size_t Size)
      : FBytes(static_cast<const uint8_t*>(Data), static_cast<const uint8_t*>(Data) + Size) {}
  ~TSecretBytes() {
    if (!FBytes.empty()) SecureZero(FBytes.data(), FBytes.size());
  }
  TSecretBytes(const TSecretBytes&) = delete;
  TSecretBytes& operator=(const TSecretBytes&) = delete;

  const uint8_t* Data() const { return FBytes.data(); }
  size_t Size() const { return FBytes.size(); }

 private:
  TNoDumpScope FNoDump;  // first in, last out: around the bytes' whole life
  std::vector<uint8_t> FBytes;
};

}  // namespace ostrel
