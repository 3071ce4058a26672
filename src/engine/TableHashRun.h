#pragma once
// A table run: RFC 4180 text from a stream to a writer that takes UTF-8, its hashed columns
// replaced by their digests and everything else copied byte for byte. Workers take blocks of
// whole rows in turn; the finished blocks are written in row order.
#include <cstdint>
#include <vector>

#include "engine/HashListEngine.h"
#include "engine/TableCounts.h"
#include "engine/TableLayout.h"
#include "engine/TableOptions.h"
#include "rtl/Stream.h"
#include "rtl/SysUtils.h"
#include "textio/LineWriter.h"

namespace ostrel {

// A row the run cannot take: another number of fields than the first row, an unclosed quote,
// text after a closing quote, an invalid value under --invalid error.
class ETableRowError : public Exception {
 public:
  ETableRowError(int64_t Row, const String& Message) : Exception(Message), FRow(Row) {}
  int64_t Row() const { return FRow; }

 private:
  int64_t FRow;
};

struct TTableRunResult {
  TTableLayout Layout;
  std::vector<TTableColumnCounts> Counts;  // one per Layout column
  int64_t Rows = 0;                        // data rows, the header not among them
  bool Completed = true;                   // false: stopped on request
};

// Reads Input to its end and writes to Writer (which must take UTF-8). Raises
// ETableColumnError when the options name columns the table does not have (nothing is
// written then), ETableRowError for a row it cannot take (after the rows before it were
// written: a file writer that is not closed keeps its target as it was).
TTableRunResult RunTable(const TTableOptions& Options, TStream& Input, TLineWriter& Writer, THashListRunState* State,
                         int32_t Threads);

}  // namespace ostrel
