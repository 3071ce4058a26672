#pragma once
// A stream over an operating-system file descriptor.
#include <cstdint>
#include <utility>

#include "rtl/Stream.h"
#include "rtl/Types.h"
#include "rtl/WriteBehind.h"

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
  // Writes to a regular file go to the disk a Window of bytes at a time and leave the page
  // cache behind them (TWriteBehind); a failure on the way to the disk is a write error.
  // 0, the default, leaves the file to the system.
  void SetWriteBehind(int64_t Window) { FWriteBehind.SetWindow(Window); }

 protected:
  intptr_t FHandle;

 private:
  // Read, or ReadAt where Offset is not negative.
  int32_t ReadFrom(int64_t Offset, void* Buffer, int32_t Count);
  [[noreturn]] void RaiseReadError(int32_t ErrorCode) const;
  [[noreturn]] void RaiseWriteError(int32_t ErrorCode) const;

  String FErrorFileName;
  TWriteBehind FWriteBehind;
};

}  // namespace ostrel
