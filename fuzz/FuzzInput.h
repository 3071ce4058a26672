#pragma once
// Shared by the fuzz targets: parameters taken from the front of an input, and a check
// that stops the run with a message (a finding) whatever the build type.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(Condition)                                                            \
  do {                                                                                   \
    if (!(Condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #Condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

  // The next byte, 0 once the input is used up.
  uint8_t Byte() {
    if (FSize == 0) return 0;
    --FSize;
    return *FData++;
  }
  // Everything not taken yet.
  std::string_view Rest() const { return {reinterpret_cast<const char*>(FData), FSize}; }

 private:
  const uint8_t* FData;
  size_t FSize;
};
