#pragma once
// The values of one column, given one by one rather than as a table: each is prepared as the
// table row composer prepares a field of that column (the same steps, the same counts and
// failures), digested a batch at a time and written as its text, unquoted. One per worker.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/FieldDigests.h"
#include "engine/FieldPreparer.h"
#include "engine/TableCounts.h"
#include "engine/TableLayout.h"
#include "engine/TableOptions.h"

namespace ostrel {

class TColumnValueHasher {
 public:
  // Options and Column must outlive the hasher; Options name exactly one digest.
  TColumnValueHasher(const TTableOptions& Options, const TTableColumn& Column);

  // Hashes value i, Data[i][0, Sizes[i]), for i < Count, the first of them row FirstRow; the
  // output of each (a digest's text, the value as given, or nothing) is appended to Text and
  // its end to Ends. Returns the values done: all of them, or those before one that is
  // refused, which Failure then names.
  size_t Hash(const char* const* Data, const size_t* Sizes, size_t Count, int64_t FirstRow, std::string& Text,
              std::vector<size_t>& Ends, TTableColumnCounts& Counts, TTableRowFailure& Failure);

 private:
  // Values digested together: enough for every lane of the multi-buffer kernels.
  static constexpr size_t kBatch = 64;

  TFieldDigests FDigests;
  TFieldPreparer FPreparer;
  TFieldOutcome FOutcomes[kBatch];
  std::string FMessages;
  std::vector<size_t> FMessageStarts;
};

}  // namespace ostrel
