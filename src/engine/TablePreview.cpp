/*
 * Runs a sample's rows through the layout, normaliser, preparer and digests and records one cell
 * per row and column. The first row serves to resolve the layout, and is itself previewed only
 * when the options say there is no header. Each cell is normalised once for display and prepared
 * once for its outcome, and that outcome decides what is shown as written.
 */
#include "engine/TablePreview.h"

#include <memory>

#include "engine/FieldDigests.h"
#include "engine/FieldPreparer.h"
#include "rtl/Unicode.h"

namespace ostrel {

TTablePreview PreviewTable(const TTableOptions& Options, const TTableSample& Sample) {
  TTablePreview preview;
  if (Sample.Rows.empty()) return preview;
  std::vector<String> header;
  for (const std::string& value : Sample.Rows.front()) header.push_back(Utf8Decode(value));
  preview.Layout = TTableLayout::Resolve(Options, header);
  const auto& columns = preview.Layout.Columns();

  // Members are initialised in the order declared: Digests must stay ahead of Preparer, whose
  // constructor is given Digests.Sizes().
  struct TColumnSteps {
    TFieldDigests Digests;
    TFieldPreparer Preparer;
    TFieldNormaliser Normaliser;
    TColumnSteps(const TTableOptions& Options, const TTableColumn& Column)
        : Digests(Options), Preparer(Options, Column, Digests.Sizes()), Normaliser(Column.Kind, Column.Rules, Options.Region) {}
  };
  std::vector<std::unique_ptr<TColumnSteps>> steps;
  for (const TTableColumn& column : columns) steps.push_back(std::make_unique<TColumnSteps>(Options, column));

  // Shared by all columns, as only its change across a single Prepare call is looked at.
  TTableColumnCounts counts;
  std::string messages;
  for (size_t r = Options.Header ? 1 : 0; r < Sample.Rows.size(); ++r) {
    const auto& row = Sample.Rows[r];
    if (row.size() != preview.Layout.FieldCount()) break;
    for (size_t c = 0; c < columns.size(); ++c) {
      TColumnSteps& step = *steps[c];
      TPreviewCell cell;
      // With a header the first previewed row is r = 1 and is numbered 2.
      cell.Row = static_cast<int64_t>(r) + 1;
      cell.Column = c;
      cell.Read = row[columns[c].Field];
      std::string_view normalised;
      const TFieldCheck check = step.Normaliser.Normalise(cell.Read, normalised);
      cell.Normalised.assign(normalised);
      // Prepare's outcome does not tell that a value already was a digest; a raised Digests count
      // does. That test comes first because such a value may also be invalid for its kind.
      const TTableColumnCounts before = counts;
      messages.clear();
      TTableRowFailure failure;
      const TFieldOutcome outcome = step.Preparer.Prepare(cell.Read, cell.Row, counts, messages, failure);
      if (counts.Digests != before.Digests) cell.Note = TPreviewNote::AlreadyDigest;
      else if (outcome == TFieldOutcome::Refused) cell.Note = TPreviewNote::Refused;
      else if (check == TFieldCheck::Empty) cell.Note = TPreviewNote::Empty;
      else if (check == TFieldCheck::Invalid) cell.Note = TPreviewNote::Invalid;
      if (cell.Note == TPreviewNote::AlreadyDigest) cell.Normalised = cell.Read;
      switch (outcome) {
        case TFieldOutcome::Digest:
          // The messages were cleared for this cell, so they hold one message, from 0 to their
          // size.
          step.Digests.Digest(messages, {0, messages.size()}, 1);
          for (size_t k = 0; k < step.Digests.Sizes().size(); ++k) {
            if (k > 0) cell.Written += ", ";
            step.Digests.AppendText(k, 0, cell.Written);
          }
          break;
        case TFieldOutcome::AsRead: cell.Written = cell.Read; break;
        default: break;
      }
      preview.Cells.push_back(std::move(cell));
    }
  }
  return preview;
}

}  // namespace ostrel
