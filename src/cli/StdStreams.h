#pragma once
// Standard input and output, and other descriptors the process was started with, as streams.
#include <cstdint>
#include <cstdio>
#include <string>

#include "rtl/HandleStream.h"

namespace ostrel {

// The C run-time's standard streams pass bytes unchanged: on Windows they would otherwise
// turn every LF written into CR LF and drop CR before LF on reading. Nothing on POSIX.
void UseBinaryStdStreams();

// Writes UTF-8 text to a standard stream. A Windows console is given it as UTF-16, whatever
// its code page; a file, a pipe or a POSIX terminal gets the bytes.
void PutText(std::FILE* Stream, const std::string& Utf8);

// Read errors name "standard input".
class TStdInputStream : public THandleStream {
 public:
  TStdInputStream();
};

// Standard output reports the position of the whole output (where it stood when the run
// began, plus what was written since), also for a pipe or a file opened for appending, so
// that a writer puts its byte-order mark only at the start of an empty output. It cannot be
// moved or truncated. Write errors name the output as Name gives it. Where the output is a
// regular file, it is written behind as a file the writer opens is (TWriteBehind).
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
