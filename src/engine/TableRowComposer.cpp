/*
 * Composes output rows in batches of up to 32: scan and prepare each row into a slot, digest the
 * batch's messages together, then format the slots in order. Prepare records an outcome per cell
 * and gathers the messages, and Format later pairs each cell with its digest through the stored
 * message index. The batch state and scratch strings are members reused from call to call, so one
 * composer must not be used by two threads at once. ComposeHeader widens names by the same rule by
 * which Format widens rows.
 */
#include "engine/TableRowComposer.h"

#include "digest/DigestRegistry.h"
#include "engine/HashLineComposer.h"
#include "rtl/Unicode.h"

namespace ostrel {

TTableRowComposer::TTableRowComposer(const TTableOptions& Options, const TTableLayout& Layout)
    : FOptions(Options), FLayout(Layout), FScanner(Options.Delimiter), FDigests(Options), FColumns(Layout.Columns().size()) {
  FPreparers.reserve(FColumns);
  // Built in layout order, so preparer c belongs to column c.
  for (const TTableColumn& column : Layout.Columns()) FPreparers.emplace_back(Options, column, FDigests.Sizes());
  // One grid for the whole batch: the cell of slot s and column c is at s * FColumns + c. With 3
  // columns, slot 2 starts at 6.
  FCells.resize(kBatchRows * FColumns);
  FMessageOfCell.resize(kBatchRows * FColumns);
}

TTableRowComposer::~TTableRowComposer() = default;

void TTableRowComposer::ComposeHeader(const uint8_t* Data, const std::vector<TCsvField>& Fields, size_t End,
                                      size_t BreakSize, TByteBlock& Out) {
  const auto digests = RegisteredDigests();
  const std::vector<uint8_t> types = FOptions.Digests();
  FText.clear();
  for (size_t f = 0; f < Fields.size(); ++f) {
    if (f > 0) FText += static_cast<char>(FOptions.Delimiter);
    const int32_t column = FLayout.ColumnOfField(f);
    const bool expands = column >= 0 && types.size() > 1 && KindIsHashed(FLayout.Columns()[column].Kind);
    if (!expands) {
      FText.append(reinterpret_cast<const char*>(Data + Fields[f].Start), Fields[f].Size);
      continue;
    }
    // The name is taken without its quotes, since the suffix must go inside them; AppendCsvField
    // then writes the longer name as a field again.
    const std::string name(CsvFieldValue(Data, Fields[f], FValue));
    for (size_t k = 0; k < types.size(); ++k) {
      if (k > 0) FText += static_cast<char>(FOptions.Delimiter);
      AppendCsvField(name + "_" + Utf8Encode(digests[types[k]].Name), FOptions.Delimiter, FText);
    }
  }
  // End lies after the row end, so its bytes begin at End - BreakSize.
  FText.append(reinterpret_cast<const char*>(Data + End - BreakSize), BreakSize);
  Out.Append(reinterpret_cast<const uint8_t*>(FText.data()), FText.size());
}

int64_t TTableRowComposer::ComposeRows(const uint8_t* Data, size_t Size, int64_t FirstRow, TByteBlock& Out,
                                       std::vector<TTableColumnCounts>& Counts, TTableRowFailure& Failure) {
  size_t pos = 0;
  int64_t rows = 0;
  bool more = true;
  while (more) {
    size_t n = 0;
    bool failed = false;
    for (; n < kBatchRows; ++n) {
      TRow& row = FRows[n];
      // The true says that no more bytes follow Data, so a last row without a line break is still
      // a record.
      if (FScanner.Next(Data, Size, true, pos, &row.Fields, row.BreakSize) != TCsvScan::Record) {
        more = false;
        break;
      }
      row.End = pos;
      // rows counts the finished batches: with FirstRow 2, slot 0 of the second batch is row 34.
      const int64_t number = FirstRow + rows + static_cast<int64_t>(n);
      // Must come before Prepare, which indexes the row's fields by the layout's field numbers.
      if (row.Fields.size() != FLayout.FieldCount()) {
        Failure = {number, TableFieldCountProblem(number, row.Fields.size(), FLayout.FieldCount())};
        failed = true;
        break;
      }
      if (!Prepare(Data, n, number, Counts, Failure)) {
        failed = true;
        break;
      }
    }
    // On a failure n is the failing slot, so the rows before it are still digested and written.
    // Messages that row had already added may be digested too, but nothing formats them.
    Digest(n);
    for (size_t i = 0; i < n; ++i) Format(Data, i, Out);
    rows += static_cast<int64_t>(n);
    if (failed) return rows;
  }
  return rows;
}

bool TTableRowComposer::Prepare(const uint8_t* Data, size_t Slot, int64_t Row, std::vector<TTableColumnCounts>& Counts,
                                TTableRowFailure& Failure) {
  // The first slot opens a new batch. Message m lies between starts m and m + 1, hence the leading
  // 0.
  if (Slot == 0) {
    FMessages.clear();
    FMessageStarts.assign(1, 0);
  }
  const TRow& row = FRows[Slot];
  const auto& columns = FLayout.Columns();
  for (size_t c = 0; c < FColumns; ++c) {
    const size_t cell = Slot * FColumns + c;
    const std::string_view value = CsvFieldValue(Data, row.Fields[columns[c].Field], FValue);
    const TFieldOutcome outcome = FPreparers[c].Prepare(value, Row, Counts[c], FMessages, Failure);
    if (outcome == TFieldOutcome::Refused) return false;
    FCells[cell] = outcome;
    if (outcome == TFieldOutcome::Digest) {
      // Taken before the push, the count of starts less one is the index of the message just
      // added: 0 while only the leading 0 is there. Cells with another outcome keep an old index,
      // which Format does not read.
      FMessageOfCell[cell] = FMessageStarts.size() - 1;
      FMessageStarts.push_back(FMessages.size());
    }
  }
  return true;
}

void TTableRowComposer::Digest(size_t Rows) {
  // After exactly 32 rows the next round finds none and the last batch's messages are still there;
  // without this they would be digested again. For input with no row at all the starts may be
  // empty and the subtraction below would wrap.
  if (Rows == 0) return;
  FDigests.Digest(FMessages, FMessageStarts, FMessageStarts.size() - 1);
}

void TTableRowComposer::Format(const uint8_t* Data, size_t Slot, TByteBlock& Out) {
  const TRow& row = FRows[Slot];
  const auto* bytes = reinterpret_cast<const char*>(Data);
  const char delimiter = static_cast<char>(FOptions.Delimiter);
  FText.clear();
  for (size_t f = 0; f < row.Fields.size(); ++f) {
    const TCsvField& field = row.Fields[f];
    if (f > 0) FText += delimiter;
    const int32_t column = FLayout.ColumnOfField(f);
    if (column < 0) {
      FText.append(bytes + field.Start, field.Size);
      continue;
    }
    const size_t cell = Slot * FColumns + static_cast<size_t>(column);
    // Must agree with the header: two digests make two fields of a hashed column, and a blank or
    // unchanged value is repeated to fill both.
    const size_t copies = KindIsHashed(FLayout.Columns()[column].Kind) ? FDigests.Sizes().size() : 1;
    for (size_t k = 0; k < copies; ++k) {
      if (k > 0) FText += delimiter;
      switch (FCells[cell]) {
        case TFieldOutcome::AsRead: FText.append(bytes + field.Start, field.Size); break;
        case TFieldOutcome::Digest:
          FField.clear();
          FDigests.AppendText(k, FMessageOfCell[cell], FField);
          AppendCsvField(FField, FOptions.Delimiter, FText);
          break;
        default: break;  // blank
      }
    }
  }
  // The row keeps its own line end, or none if it had none.
  FText.append(bytes + row.End - row.BreakSize, row.BreakSize);
  Out.Append(reinterpret_cast<const uint8_t*>(FText.data()), FText.size());
}

}  // namespace ostrel
