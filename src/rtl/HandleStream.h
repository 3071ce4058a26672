#pragma once
// A stream over an operating-system file descriptor.
#include <cstdint>
#include <utility>

#include "rtl/Stream.h"
#include "rtl/Types.h"

namespace ostrel {

// A stream over an operating-system file descriptor. With a file name, read and write
// errors name the file.
class THandleStream : public TStream {
 public:
  explicit THandleStream(intptr_t AHandle, String AErrorFileName = String())
      : FHandle(AHandle), FErrorFileName(std::move(AErrorFileName)) {}
  int32_t Read(void* Buffer, int32_t Count) override;
  // A regular file (a disk file on Windows) reads at offsets.
  bool ReadsAtOffsets() override;
  int32_t ReadAt(int64_t Offset, void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  intptr_t Handle() const { return FHandle; }

 protected:
  intptr_t FHandle;

 private:
  // Read, or ReadAt where Offset is not negative.
  int32_t ReadFrom(int64_t Offset, void* Buffer, int32_t Count);
  [[noreturn]] void RaiseReadError(int32_t ErrorCode) const;
  [[noreturn]] void RaiseWriteError(int32_t ErrorCode) const;

  String FErrorFileName;
};

}  // namespace ostrel
