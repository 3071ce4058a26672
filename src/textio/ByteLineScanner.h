#pragma once
// Lines of UTF-8 text found by the line reader's rules without decoding them: the fast way
// through text that is valid UTF-8. Lines that the reader treats specially (bytes that are
// not UTF-8, NUL, lines longer than its cut) are marked, and TRawLineDecoder reads them
// exactly as the reader would.
#include <cstddef>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "rtl/Types.h"
#include "textio/Utf8Kernel.h"

namespace ostrel {

// One line of a block of bytes, without its line break.
struct TByteLine {
  size_t Start;
  size_t Size;
  // Valid UTF-8 without NUL and no longer than the reader's cut: the reader reads it as
  // exactly these bytes, one line. Any other line goes through TRawLineDecoder.
  bool Plain;
};

// Finds the lines of a block of bytes in order. A line ends at LF, CR or CR LF. Bytes after
// the last break form a line only when AtEnd (the stream ends there); otherwise the caller
// keeps them for the next block. One pass over 64 bytes at a time marks the breaks, NUL and
// where the UTF-8 may be ill-formed (TUtf8Kernel::Mark); each line then costs a search for a
// set bit, and only a line with a mark of the last kind is checked whole.
class TByteLineScanner {
 public:
  // The line reader's cut: a longer line is not plain.
  static constexpr size_t Cut = 65535;

  TByteLineScanner(const uint8_t* Data, size_t Size, bool AtEnd)
      : FData(Data), FSize(Size), FAtEnd(AtEnd), FMark(ChosenUtf8Kernel().Mark) {}
  // The next line; false when no line is left.
  bool Next(TByteLine& Line);

 private:
  // Chunks of 64 bytes marked at once: fewer calls, and the kernel's tables loaded once.
  static constexpr size_t GroupChunks = 8;

  // Marks the chunks from offset Chunk on.
  void Mark(size_t Chunk);

  const uint8_t* FData;
  size_t FSize;
  bool FAtEnd;
  void (*const FMark)(const uint8_t* Data, size_t Count, TByteMarks* Marks);
  size_t FPos = 0;
  size_t FChunk = 0;  // the offset of the first chunk FMarks are of
  size_t FMarked = 0;  // bytes FMarks cover from there
  TByteMarks FMarks[GroupChunks];
};

inline bool TByteLineScanner::Next(TByteLine& Line) {
  const size_t start = FPos;
  if (start >= FSize) return false;
  // Most lines: the break in the chunk the line starts in or the next, both marked already,
  // and nothing suspect or NUL before it.
  if (const size_t chunk = start & ~size_t{63}; chunk - FChunk < FMarked) {
    const size_t index = (chunk - FChunk) / 64;
    const TByteMarks& marks = FMarks[index];
    const auto shift = static_cast<unsigned>(start - chunk);
    const uint64_t odd = (marks.Suspect | marks.Nul) >> shift;
    size_t p = SIZE_MAX;
    if (const uint64_t breaks = marks.Breaks >> shift; breaks != 0) {
      const auto at = static_cast<unsigned>(std::countr_zero(breaks));
      if ((odd & ((uint64_t{2} << at) - 1)) == 0) p = start + at;
    } else if (odd == 0 && chunk + 64 - FChunk < FMarked) {
      const TByteMarks& next = FMarks[index + 1];
      if (next.Breaks != 0) {
        const auto at = static_cast<unsigned>(std::countr_zero(next.Breaks));
        if (((next.Suspect | next.Nul) & ((uint64_t{2} << at) - 1)) == 0) p = chunk + 64 + at;
      }
    }
    if (p != SIZE_MAX) {
      Line = {start, p - start, true};
      FPos = p + 1 + (FData[p] == '\r' && p + 1 < FSize && FData[p + 1] == '\n');
      return true;
    }
  }
  bool nul = false, suspect = false;
  size_t p = start;
  for (;;) {
    if (p >= FSize) {
      if (!FAtEnd) return false;
      p = FSize;
      break;  // the last line has no break
    }
    const size_t chunk = p & ~size_t{63};
    if (chunk - FChunk >= FMarked) Mark(chunk);
    const TByteMarks& marks = FMarks[(chunk - FChunk) / 64];
    const unsigned shift = static_cast<unsigned>(p - chunk);
    const uint64_t breaks = marks.Breaks >> shift, suspects = marks.Suspect >> shift, nuls = marks.Nul >> shift;
    if (breaks == 0) {
      suspect = suspect || suspects != 0;
      nul = nul || nuls != 0;
      p = chunk + 64;
      continue;
    }
    const auto at = static_cast<unsigned>(std::countr_zero(breaks));
    // The break too: a sequence cut by it shows there.
    const uint64_t line = (uint64_t{2} << at) - 1;
    suspect = suspect || (suspects & line) != 0;
    nul = nul || (nuls & line) != 0;
    p += at;
    break;
  }
  const size_t size = p - start;
  // The last line of the stream has no break to show a cut sequence at: it is checked whole.
  Line = {start, size, !nul && size <= Cut && ((!suspect && p < FSize) || IsValidUtf8(FData + start, size))};
  if (p >= FSize) {
    FPos = FSize;
    return true;
  }
  size_t next = p + 1;
  if (FData[p] == '\r' && next < FSize && FData[next] == '\n') ++next;
  FPos = next;
  return true;
}

// Where the whole lines at the start of Data[0, Size) end when more bytes may follow: after
// the last LF; in text broken by CR alone, after the last CR that a byte follows. 0 when no
// line ends in the block.
size_t WholeLinesEnd(const uint8_t* Data, size_t Size);

}  // namespace ostrel
