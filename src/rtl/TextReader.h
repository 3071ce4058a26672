#pragma once
// The abstract text reader: characters, blocks and lines from some source of text.
#include <cstdint>
#include <vector>

#include "rtl/Object.h"
#include "rtl/Types.h"

namespace ostrel {

class TTextReader : public TObject {
 public:
  virtual void Close() = 0;
  // The next character's code unit, or -1 at the end; Peek does not consume it.
  virtual int32_t Peek() = 0;
  virtual int32_t Read() = 0;
  // Up to Count characters into Buffer from Index on; the number read, or -1 at the end.
  virtual int32_t Read(std::vector<Char>& Buffer, int32_t Index, int32_t Count) = 0;
  virtual int32_t ReadBlock(std::vector<Char>& Buffer, int32_t Index, int32_t Count) = 0;
  virtual String ReadLine() = 0;
  virtual String ReadToEnd() = 0;
};

}  // namespace ostrel
