#include "textio/ByteLineScanner.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"
#include "textio/StreamReaderEx.h"

namespace ostrel {

namespace {

constexpr uint8_t LF = 10;
constexpr uint8_t CR = 13;
constexpr size_t Cut = TStreamReaderEx::DefaultTruncLineLength;
static_assert(Cut == TByteLineScanner::Cut);

// The index of the last Byte in Data[0, Size), or Size when there is none.
size_t LastIndexOf(const uint8_t* Data, size_t Size, uint8_t Byte) {
  for (size_t i = Size; i-- > 0;)
    if (Data[i] == Byte) return i;
  return Size;
}

}  // namespace

void TByteLineScanner::Mark(size_t Chunk) {
  FChunk = Chunk;
  const uint8_t* p = FData + Chunk;
  if (Chunk == 0 || FSize - Chunk < 64) {
    // One chunk from a copy. The block starts a line: before it, zeros. After its end,
    // letters, which are neither a break, NUL nor high.
    uint8_t copy[3 + 64];
    std::memset(copy, 0, 3);
    if (Chunk != 0) std::memcpy(copy, p - 3, 3);
    std::memset(copy + 3, 'a', 64);
    std::memcpy(copy + 3, p, std::min<size_t>(64, FSize - Chunk));
    FMark(copy + 3, 1, FMarks);
    FMarked = 64;
    return;
  }
  const size_t count = std::min(GroupChunks, (FSize - Chunk) / 64);
  FMark(p, count, FMarks);
  FMarked = 64 * count;
}

size_t WholeLinesEnd(const uint8_t* Data, size_t Size) {
  const size_t lf = LastIndexOf(Data, Size, LF);
  if (lf < Size) return lf + 1;
  // No LF at all: a CR with any byte after it ends a line for certain.
  if (Size >= 2) {
    const size_t cr = LastIndexOf(Data, Size - 1, CR);
    if (cr < Size - 1) return cr + 1;
  }
  return 0;
}

}  // namespace ostrel
