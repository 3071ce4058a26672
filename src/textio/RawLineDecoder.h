#pragma once
// The exact reading of a line the byte scanner marks as special.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rtl/Types.h"

namespace ostrel {

class TStreamReaderEx;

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
