#pragma once
// The first rows of a table as a run would make them: for each digested or checked column,
// each value as read, as its kind and rules normalise it, and what the run writes for it. The
// same steps as the run's (TFieldPreparer, TFieldDigests), so what is shown is what is written.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/FieldNormaliser.h"
#include "engine/TableLayout.h"
#include "engine/TableOptions.h"
#include "engine/TableSample.h"

namespace ostrel {

enum class TPreviewNote : uint8_t {
  None,
  Empty,          // empty once normalised
  Invalid,        // its kind finds it invalid
  AlreadyDigest,  // already a hex digest of a run's algorithm: written as read
  Refused,        // invalid under "error": the run would stop here
};

struct TPreviewCell {
  int64_t Row = 0;     // as the run numbers rows: the first row of the file is 1
  size_t Column = 0;   // into the layout's columns
  std::string Read;    // the value as read
  std::string Normalised;
  // What the run writes: each digest's text (several digests joined by ", "), the value as
  // read, or nothing.
  std::string Written;
  TPreviewNote Note = TPreviewNote::None;
};

struct TTablePreview {
  TTableLayout Layout;
  std::vector<TPreviewCell> Cells;  // row by row, each row's columns in field order
};

// The preview of Sample's rows under Options (whose delimiter and header are the sample's).
// Raises ETableColumnError as the run would for these options and this header; a row with
// another number of fields than the first ends the preview.
TTablePreview PreviewTable(const TTableOptions& Options, const TTableSample& Sample);

}  // namespace ostrel
