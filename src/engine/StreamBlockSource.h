#pragma once
// The one reader of a run's input stream, called under the run's read lock by whichever worker
// needs more: it reads into a block, remembers the end and a failure (raised once the whole
// lines or rows before it are written), and counts the bytes read into the run's state for the
// progress display.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>

#include "engine/ByteLineComposer.h"
#include "engine/HashListEngine.h"
#include "rtl/Stream.h"

namespace ostrel {

class TStreamBlockSource {
 public:
  TStreamBlockSource(TStream& Stream, THashListRunState* State) : FStream(Stream), FState(State) {}

  // Appends up to Count bytes to Bytes; at the end or on a failure, AtEnd() says so.
  void ReadMore(TByteBlock& Bytes, size_t Count) {
    const auto count = static_cast<int32_t>(std::min<size_t>(Count, 1 << 30));
    int32_t got = 0;
    try {
      got = FStream.Read(Bytes.Reserve(static_cast<size_t>(count)), count);
    } catch (...) {
      FFailure = std::current_exception();
      FAtEnd = true;
      return;
    }
    if (got <= 0) {
      FAtEnd = true;
      return;
    }
    Bytes.Commit(static_cast<size_t>(got));
    FBytesRead += got;
    if (FState) FState->BytesRead.store(FBytesRead, std::memory_order_relaxed);
  }

  bool AtEnd() const { return FAtEnd; }
  // The read's failure, or none.
  const std::exception_ptr& Failure() const { return FFailure; }

 private:
  TStream& FStream;
  THashListRunState* FState;
  bool FAtEnd = false;
  std::exception_ptr FFailure;
  int64_t FBytesRead = 0;
};

}  // namespace ostrel
