/*
 * Words a finished run's counts, one line per layout column, and sums them over the columns.
 */
#include "engine/TableRunReport.h"

#include "rtl/Unicode.h"

namespace ostrel {

namespace {

std::string Number(int64_t n) { return std::to_string(n); }

}  // namespace

std::string TableCountsText(const TTableRunResult& Result) {
  std::string text;
  const auto& columns = Result.Layout.Columns();
  for (size_t c = 0; c < columns.size(); ++c) {
    // Counts runs parallel to the layout's columns and needs an entry for each.
    const TTableColumnCounts& n = Result.Counts[c];
    text += Utf8Encode(columns[c].Name) + " (" + Utf8Encode(FieldKindName(columns[c].Kind)) + "): ";
    // A column that is only checked has no hashed or digest figures, so its line gives just empty
    // and invalid.
    if (KindIsHashed(columns[c].Kind)) text += Number(n.Hashed) + " hashed, ";
    text += Number(n.Empty) + " empty, " + Number(n.Invalid) + " invalid";
    if (KindIsHashed(columns[c].Kind)) text += ", " + Number(n.Digests) + (n.Digests == 1 ? " already a digest" : " already digests");
    text += "\n";
  }
  return text;
}

TTableColumnCounts TableCountsTotal(const TTableRunResult& Result) {
  TTableColumnCounts total;
  for (const TTableColumnCounts& counts : Result.Counts) total.Add(counts);
  return total;
}

}  // namespace ostrel
