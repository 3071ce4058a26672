#pragma once
// Standard input and output, and other descriptors the process was started with, as streams.
#include <cstdint>

#include "rtl/Classes.h"

namespace ostrel {

// Read errors name "standard input".
class TStdInputStream : public THandleStream {
 public:
  TStdInputStream();
};

// Standard output reports the position of the whole output (where it stood when the run
// began, plus what was written since), also for a pipe or a file opened for appending, so
// that a writer puts its byte-order mark only at the start of an empty output. It cannot be
// moved or truncated. Write errors name the output as Name gives it.
class TStdOutputStream : public THandleStream {
 public:
  // Standard output, named "standard output".
  TStdOutputStream();
  // Any descriptor open for writing (a name such as /dev/fd/3 given as the output); it
  // stays open when the stream is freed.
  TStdOutputStream(intptr_t Handle, const String& Name);
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FPosition; }
  void SetSize(int64_t NewSize) override;

 private:
  int64_t FPosition;
};

}  // namespace ostrel
