#pragma once
// The first rows of a table, read to show it before a run: the delimiter and whether the first
// row is a header are guessed from them. However large the file, only its start is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Stream.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

// The start of the file is no table text: bytes that text never holds, or a first row longer
// than the bytes a sample reads.
OSTREL_EXCEPTION(ETableSampleError, Exception)

struct TTableSample {
  uint8_t Delimiter = ',';
  bool HeaderLikely = true;
  // The first rows' values as they are in the file (UTF-8 bytes, quotes undone), header included.
  std::vector<std::vector<std::string>> Rows;
  bool Complete = false;  // the rows are the whole table
  // Why the rows end before the table or the sample does: a row the run would stop at. Empty
  // when none.
  String Problem;
};

// Bytes a sample reads at most.
constexpr size_t TableSampleBytes = 1 << 20;

// The delimiter of the rows at the start of Text, of ',', ';' and TAB: the one that splits
// them into the same number of fields, the most fields; ',' when none does. AtEnd: Text is the
// whole table (otherwise its last row may be cut and counts not).
uint8_t DetectTableDelimiter(std::string_view Text, bool AtEnd);

// Whether the first row reads as a header: each value a name (not empty, no '@', no digit),
// no two alike.
bool DetectTableHeader(const std::vector<std::vector<std::string>>& Rows);

// Reads up to MaxRows rows from the start of Input (a byte-order mark skipped), at most
// TableSampleBytes bytes. Delimiter 0: detected. Raises ETableSampleError (see above), and the
// stream's errors.
TTableSample ReadTableSample(TStream& Input, uint8_t Delimiter, size_t MaxRows);

}  // namespace ostrel
