#include "engine/RangeBlockSource.h"

#include <algorithm>
#include <cstring>

#include "textio/ByteLineScanner.h"

namespace ostrel {

namespace {

// Read beyond a part's end at first: the rest of its last line, in most lists.
constexpr size_t kOverhang = 4096;
// The largest single read.
constexpr size_t kLargestRead = size_t{1} << 30;

// The first LF or CR in Data[From, To), or To.
size_t FindBreak(const uint8_t* Data, size_t From, size_t To) {
  if (From >= To) return To;
  const auto* lf = static_cast<const uint8_t*>(std::memchr(Data + From, '\n', To - From));
  const size_t lfAt = lf ? static_cast<size_t>(lf - Data) : To;
  const auto* cr = static_cast<const uint8_t*>(std::memchr(Data + From, '\r', lfAt - From));
  return cr ? static_cast<size_t>(cr - Data) : lfAt;
}

// Where the line after the last break in Data[From, To) starts; From when there is none.
size_t LastLineStart(const uint8_t* Data, size_t From, size_t To) {
  for (size_t i = To; i-- > From;)
    if (Data[i] == '\n' || Data[i] == '\r') return i + 1;
  return From;
}

}  // namespace

TRangeBlockSource::TRangeBlockSource(TStream& Stream, THashListRunState* State)
    : FStream(Stream), FState(State), FStart(Stream.Position()), FEnd(std::max(Stream.Size(), FStart)), FNext(FStart) {}

size_t TRangeBlockSource::ReadAt(int64_t Offset, size_t Count, TByteBlock& Bytes) {
  if (Offset >= FEnd || Count == 0) return 0;
  Count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(std::min(Count, kLargestRead)), FEnd - Offset));
  const int32_t got = FStream.ReadAt(Offset, Bytes.Reserve(Count), static_cast<int32_t>(Count));
  Bytes.Commit(static_cast<size_t>(std::max(got, 0)));
  return static_cast<size_t>(std::max(got, 0));
}

void TRangeBlockSource::Read(const TRangePart& Part, size_t Longest, TByteBlock& Bytes, TRangeLines& Lines) {
  Lines = TRangeLines();
  Bytes.Clear();
  // A part after the first looks at the byte before it: a break there starts a line at From.
  const int64_t base = Part.First ? Part.From : Part.From - 1;
  Lines.Base = base;
  const auto partEnd = static_cast<size_t>(Part.To - base);  // To, in Bytes
  bool atEnd = false;
  // Appends up to Count more bytes; atEnd once the stream has none.
  const auto more = [&](size_t Count) {
    if (atEnd) return;
    const int64_t at = base + static_cast<int64_t>(Bytes.Size());
    const size_t got = ReadAt(at, Count, Bytes);
    atEnd = got < Count || at + static_cast<int64_t>(got) >= FEnd;
  };
  size_t start = 0;
  bool started = Part.First;
  try {
    // The part alone first: a failure past it keeps its whole lines. The first part reads
    // enough for a byte-order mark to be seen.
    more(Part.First ? std::max<size_t>(partEnd, 16) : partEnd);
    if (!Part.First) {
      // The part's first line starts after the first break from the byte before From on; a
      // break in the part's last byte starts a line of the next part.
      const size_t limit = std::min(partEnd - 1, Bytes.Size());
      const size_t brk = FindBreak(Bytes.Data(), 0, limit);
      if (brk >= limit) return;  // a line runs through the whole part
      start = brk + 1;
      if (Bytes.Data()[brk] == '\r' && start == Bytes.Size()) more(kOverhang);
      if (Bytes.Data()[brk] == '\r' && start < Bytes.Size() && Bytes.Data()[start] == '\n') ++start;
      if (start >= partEnd) return;
      started = true;
    }
    Lines.Start = Lines.End = start;
    // The part's last line runs to the first break from the part's last byte on: where the
    // next part's first line starts.
    const size_t last = std::max(start, partEnd == 0 ? size_t{0} : partEnd - 1);
    size_t from = last;
    size_t line = SIZE_MAX;  // where that line starts, once it is looked for
    for (;;) {
      const size_t size = Bytes.Size();
      const size_t brk = FindBreak(Bytes.Data(), std::min(from, size), size);
      if (brk < size) {
        size_t end = brk + 1;
        if (Bytes.Data()[brk] == '\r' && end == Bytes.Size()) more(kOverhang);
        if (Bytes.Data()[brk] == '\r' && end < Bytes.Size() && Bytes.Data()[end] == '\n') ++end;
        Lines.End = end;
        Lines.AtEnd = atEnd && end == Bytes.Size();
        break;
      }
      if (atEnd) {
        Lines.End = size;
        Lines.AtEnd = true;
        break;
      }
      if (line == SIZE_MAX) line = LastLineStart(Bytes.Data(), start, std::min(last, size));
      if (size - line >= Longest) {
        Lines.End = line;
        Lines.LongLine = true;
        break;
      }
      from = size;
      // A long line doubles what is held of it, up to the longest line.
      more(std::min(std::max(size - line, std::min(kOverhang, partEnd)), line + Longest - size));
    }
  } catch (...) {
    // The whole lines read before the failure are the part's own: the search for its end
    // had not passed them.
    Lines.Failure = std::current_exception();
    Lines.AtEnd = Lines.LongLine = false;
    if (!started) return;
    Lines.Start = start;
    Lines.End = start + WholeLinesEnd(Bytes.Data() + start, Bytes.Size() - start);
    return;
  }
  if (FState) FState->BytesRead.fetch_add(Part.To - Part.From, std::memory_order_relaxed);
}

}  // namespace ostrel
