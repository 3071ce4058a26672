#pragma once
// Lines of UTF-8 text found by the line reader's rules without decoding them: the fast way
// through text that is valid UTF-8. Lines that the reader treats specially (bytes that are
// not UTF-8, NUL, lines longer than its cut) are marked, and TRawLineDecoder reads them
// exactly as the reader would.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Types.h"

namespace ostrel {

class TStreamReaderEx;

// One line of a block of bytes, without its line break.
struct TByteLine {
  size_t Start;
  size_t Size;
  // Valid UTF-8 without NUL and no longer than the reader's cut: the reader reads it as
  // exactly these bytes, one line. Any other line goes through TRawLineDecoder.
  bool Plain;
};

// Finds the line that starts at Pos in Data[0, Size) and returns where the next one starts.
// A line ends at LF, CR or CR LF. Bytes after the last break form a line only when AtEnd
// (the stream ends there); otherwise the caller keeps them for the next block. Returns Pos
// when no line is left.
size_t NextByteLine(const uint8_t* Data, size_t Size, size_t Pos, bool AtEnd, TByteLine& Line);

// Where the whole lines at the start of Data[0, Size) end when more bytes may follow: after
// the last LF; in text broken by CR alone, after the last CR that a byte follows. 0 when no
// line ends in the block.
size_t WholeLinesEnd(const uint8_t* Data, size_t Size);

// Whether Data[0, Size) is well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF).
bool IsValidUtf8(const uint8_t* Data, size_t Size);

// Reads the bytes of one line that is not plain (its line break excluded) into the lines the
// line reader makes of it: bytes that are not UTF-8 replaced as the reader replaces them, NUL
// runs as empty lines, and pieces cut at the reader's length.
class TRawLineDecoder {
 public:
  TRawLineDecoder();
  ~TRawLineDecoder();
  TRawLineDecoder(const TRawLineDecoder&) = delete;
  TRawLineDecoder& operator=(const TRawLineDecoder&) = delete;

  void Decode(const uint8_t* Data, size_t Size);
  size_t Count() const { return FCount; }
  const String& Line(size_t Index) const { return FLines[Index]; }
  // Lines cut at the reader's length, over every Decode so far.
  int64_t TruncatedLineCount() const;

 private:
  class TViewStream;
  std::unique_ptr<TViewStream> FStream;
  std::unique_ptr<TStreamReaderEx> FReader;
  std::vector<String> FLines;
  size_t FCount = 0;
};

}  // namespace ostrel
