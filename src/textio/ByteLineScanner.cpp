#include "textio/ByteLineScanner.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define OSTREL_BYTE_LINES_SSE2 1
#endif

#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"
#include "textio/StreamReaderEx.h"

namespace ostrel {

namespace {

constexpr uint8_t LF = 10;
constexpr uint8_t CR = 13;
constexpr size_t Cut = TStreamReaderEx::DefaultTruncLineLength;
static_assert(Cut == TByteLineScanner::Cut);

inline bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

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
  alignas(16) uint8_t last[64];
  if (FSize - Chunk < 64) {
    // The block's last bytes, filled up with a letter, which is neither control nor high.
    std::memset(last, 'a', sizeof last);
    std::memcpy(last, p, FSize - Chunk);
    p = last;
  }
  uint64_t control = 0, high = 0;
#ifdef OSTREL_BYTE_LINES_SSE2
  const __m128i thirteen = _mm_set1_epi8(13);
  for (unsigned k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // Unsigned: min(v, 13) == v exactly for the bytes up to 13.
    control |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, thirteen), v)))}
               << (16 * k);
    high |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(v))} << (16 * k);
  }
#else
  for (unsigned i = 0; i < 64; ++i) {
    control |= uint64_t{p[i] < 14} << i;
    high |= uint64_t{p[i] >= 0x80} << i;
  }
#endif
  FControl = control;
  FHigh = high;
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

bool IsValidUtf8(const uint8_t* Data, size_t Size) {
  size_t i = 0;
  while (i < Size) {
    // ASCII eight bytes at a time.
    if (i + 8 <= Size) {
      uint64_t w;
      std::memcpy(&w, Data + i, sizeof w);
      if ((w & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const uint8_t b = Data[i];
    if (b < 0x80) {
      ++i;
    } else if (b < 0xC2) {
      return false;  // a continuation byte, or an overlong two-byte form
    } else if (b < 0xE0) {
      if (i + 1 >= Size || !IsContinuation(Data[i + 1])) return false;
      i += 2;
    } else if (b < 0xF0) {
      if (i + 2 >= Size || !IsContinuation(Data[i + 1]) || !IsContinuation(Data[i + 2])) return false;
      if (b == 0xE0 && Data[i + 1] < 0xA0) return false;   // overlong
      if (b == 0xED && Data[i + 1] >= 0xA0) return false;  // a surrogate
      i += 3;
    } else if (b < 0xF5) {
      if (i + 3 >= Size || !IsContinuation(Data[i + 1]) || !IsContinuation(Data[i + 2]) ||
          !IsContinuation(Data[i + 3]))
        return false;
      if (b == 0xF0 && Data[i + 1] < 0x90) return false;   // overlong
      if (b == 0xF4 && Data[i + 1] >= 0x90) return false;  // above U+10FFFF
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace ostrel
