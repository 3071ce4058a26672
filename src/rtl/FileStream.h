#pragma once
// A file opened by name with an open mode and a share mode.
#include <cstdint>

#include "rtl/HandleStream.h"
#include "rtl/Types.h"

namespace ostrel {

// Open modes (low nibble) and share modes; fmCreate creates or truncates.
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;
// With an open mode (not fmCreate): the open never waits (a FIFO's would, for a writer) and
// fails on anything but a regular file.
constexpr uint16_t fmRegularFileOnly = 0x0100;

class TFileStream : public THandleStream {
 public:
  TFileStream(const String& AFileName, uint16_t Mode);
  ~TFileStream() override;
  const String& FileName() const { return FFileName; }

 private:
  String FFileName;
};

}  // namespace ostrel
