#pragma once
// The parts of a stream that reads at offsets (a regular file) for workers that each read
// their own, without a lock around the reading. A line belongs to the part its first byte is
// in: a part begins with the first line that starts in it and ends where the next part's
// first line starts, and both neighbours find that edge by one rule from the same bytes, so
// every line is read whole by exactly one of them, however the lines fall on the edges.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>

#include "engine/ByteLineComposer.h"
#include "engine/HashListEngine.h"
#include "rtl/Stream.h"

namespace ostrel {

// One part as its worker takes it: lines that start in [From, To) are its own.
struct TRangePart {
  int64_t From = 0;
  int64_t To = 0;
  uint64_t Turn = 0;
  bool First = false;  // the part at the stream's start
};

// What reading a part found. Bytes[0] is the stream's byte at Base.
struct TRangeLines {
  int64_t Base = 0;
  size_t Start = 0;  // the part's whole lines are Bytes[Start, End)
  size_t End = 0;
  bool AtEnd = false;  // End is the stream's end: the last line may have no break
  // The part's last line has no break within the longest line a worker holds: it starts at
  // End, and Bytes holds its first bytes from there to its end.
  bool LongLine = false;
  std::exception_ptr Failure;  // a read failed: [Start, End) are the whole lines before it
};

class TRangeBlockSource {
 public:
  // The stream from its position to the size it has now.
  TRangeBlockSource(TStream& Stream, THashListRunState* State);

  int64_t Start() const { return FStart; }
  int64_t End() const { return FEnd; }

  // The next part, of Bytes bytes, with its turn from TakeTurn(); false when none is left.
  template <typename TTakeTurn>
  bool Take(size_t Bytes, TRangePart& Part, TTakeTurn&& TakeTurn) {
    std::lock_guard<std::mutex> lock(FLock);
    if (FNext >= FEnd && FNext != FStart) return false;  // an empty stream has one empty part
    Part.From = FNext;
    Part.To = FNext + std::min<int64_t>(static_cast<int64_t>(std::max<size_t>(Bytes, 1)), FEnd - FNext);
    Part.First = FNext == FStart;
    Part.Turn = TakeTurn();
    FNext = Part.To == FNext ? FNext + 1 : Part.To;
    return true;
  }

  // Reads the whole lines of Part into Bytes; a line with no break within Longest bytes of
  // its start ends them (LongLine). Bytes a part read once count as read.
  void Read(const TRangePart& Part, size_t Longest, TByteBlock& Bytes, TRangeLines& Lines);

  // Appends up to Count bytes at Offset to Bytes, none past the end; how many. Raises what the
  // stream raises.
  size_t ReadAt(int64_t Offset, size_t Count, TByteBlock& Bytes);

 private:
  TStream& FStream;
  THashListRunState* FState;
  const int64_t FStart;
  const int64_t FEnd;
  std::mutex FLock;  // FNext, and the turn taken with it
  int64_t FNext;
};

}  // namespace ostrel
