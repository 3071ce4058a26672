#pragma once
// Turns whole rows of a table into output rows: the fields of the hashed columns are
// normalised, checked, digested (a batch of rows at a time, so that digests that work on
// several messages at once can) and encoded; every other field, every delimiter and every row
// end is copied byte for byte. One per worker.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ByteLineComposer.h"
#include "engine/FieldDigests.h"
#include "engine/FieldPreparer.h"
#include "engine/TableCounts.h"
#include "engine/TableLayout.h"
#include "engine/TableOptions.h"
#include "textio/CsvRecordScanner.h"

namespace ostrel {

class TTableRowComposer {
 public:
  // Options and Layout must outlive the composer.
  TTableRowComposer(const TTableOptions& Options, const TTableLayout& Layout);
  ~TTableRowComposer();

  // The header row (Fields of Data, then BreakSize bytes of row end): as read, except that
  // with several digests a hashed column's name becomes <name>_<algorithm>, one per digest.
  void ComposeHeader(const uint8_t* Data, const std::vector<TCsvField>& Fields, size_t End, size_t BreakSize,
                     TByteBlock& Out);

  // Composes the whole rows of Data[0, Size), the first of them row FirstRow, onto Out and
  // adds what was found to Counts (one per layout column). Returns the rows composed; on a
  // row that fails (another number of fields, an invalid value under --invalid error) the rows
  // before it are composed and Failure says which row it is.
  int64_t ComposeRows(const uint8_t* Data, size_t Size, int64_t FirstRow, TByteBlock& Out,
                      std::vector<TTableColumnCounts>& Counts, TTableRowFailure& Failure);

 private:
  struct TRow {
    std::vector<TCsvField> Fields;
    size_t End = 0;  // after the row end
    size_t BreakSize = 0;
  };

  // Normalises and checks the hashed fields of a row; false when the row fails.
  bool Prepare(const uint8_t* Data, size_t Slot, int64_t Row, std::vector<TTableColumnCounts>& Counts,
               TTableRowFailure& Failure);
  void Digest(size_t Rows);
  void Format(const uint8_t* Data, size_t Slot, TByteBlock& Out);

  static constexpr size_t kBatchRows = 32;

  const TTableOptions& FOptions;
  const TTableLayout& FLayout;
  const TCsvRecordScanner FScanner;
  TFieldDigests FDigests;
  std::vector<TFieldPreparer> FPreparers;  // one per layout column
  const size_t FColumns;

  TRow FRows[kBatchRows];
  std::vector<TFieldOutcome> FCells;  // kBatchRows x columns
  std::string FMessages;              // of the cells to digest, salted, one after another
  std::vector<size_t> FMessageStarts;
  std::vector<size_t> FMessageOfCell;
  std::string FValue, FField, FText;
};

}  // namespace ostrel
