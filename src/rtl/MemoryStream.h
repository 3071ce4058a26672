#pragma once
// A stream held in memory, loaded from and saved to files whole.
#include <cstdint>

#include "rtl/Stream.h"
#include "rtl/Types.h"

namespace ostrel {

class TMemoryStream : public TStream {
 public:
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;
  void Clear();
  uint8_t* Memory() { return FData.data(); }
  const TBytes& Bytes() const { return FData; }
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);

 private:
  TBytes FData;
  int64_t FPosition = 0;
};

}  // namespace ostrel
