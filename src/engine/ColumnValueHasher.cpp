#include "engine/ColumnValueHasher.h"

#include <algorithm>

namespace ostrel {

TColumnValueHasher::TColumnValueHasher(const TTableOptions& Options, const TTableColumn& Column)
    : FDigests(Options), FPreparer(Options, Column, FDigests.Sizes()) {
  if (FDigests.Sizes().size() != 1) throw Exception(u"a column's values are hashed by one digest at a time");
}

size_t TColumnValueHasher::Hash(const char* const* Data, const size_t* Sizes, size_t Count, int64_t FirstRow,
                                std::string& Text, std::vector<size_t>& Ends, TTableColumnCounts& Counts,
                                TTableRowFailure& Failure) {
  for (size_t start = 0; start < Count; start += kBatch) {
    const size_t end = std::min(Count, start + kBatch);
    FMessages.clear();
    FMessageStarts.assign(1, 0);
    size_t n = 0;
    bool refused = false;
    for (size_t i = start; i < end; ++i, ++n) {
      const std::string_view value(Data[i], Sizes[i]);
      FOutcomes[n] = FPreparer.Prepare(value, FirstRow + static_cast<int64_t>(i), Counts, FMessages, Failure);
      if (FOutcomes[n] == TFieldOutcome::Refused) {
        refused = true;
        break;
      }
      if (FOutcomes[n] == TFieldOutcome::Digest) FMessageStarts.push_back(FMessages.size());
    }
    FDigests.Digest(FMessages, FMessageStarts, FMessageStarts.size() - 1);
    size_t m = 0;
    for (size_t k = 0; k < n; ++k) {
      switch (FOutcomes[k]) {
        case TFieldOutcome::Digest: FDigests.AppendText(0, m++, Text); break;
        case TFieldOutcome::AsRead: Text.append(Data[start + k], Sizes[start + k]); break;
        default: break;  // blank
      }
      Ends.push_back(Text.size());
    }
    if (refused) return start + n;
  }
  return Count;
}

}  // namespace ostrel
