#pragma once
// The steps every field of a digested or checked column goes through, whether it was read from
// a table or given as a value: kept when it already is a digest, normalised by its kind and
// rules, counted, and decided on (digested, written as read, written empty, or refused).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FieldNormaliser.h"
#include "engine/SaltLayout.h"
#include "engine/TableCounts.h"
#include "engine/TableLayout.h"
#include "engine/TableOptions.h"
#include "textio/CsvRecordScanner.h"

namespace ostrel {

// A row that stops the run, and why.
struct TTableRowFailure {
  int64_t Row = 0;  // 0: none
  String Message;
};

// Why row Row cannot be read: "row 3: a quoted field is not closed before the end" ...
String TableScanProblem(TCsvScan Scan, int64_t Row);
// "row 3 has 4 fields, the first row 5".
String TableFieldCountProblem(int64_t Row, size_t Fields, size_t FirstRowFields);

enum class TFieldOutcome : uint8_t {
  Digest,   // its message was added
  AsRead,   // written as it was read
  Blank,    // written empty
  Refused,  // an invalid value under --invalid error: the run stops
};

class TFieldPreparer {
 public:
  // Options and Column must outlive the preparer. DigestSizes: the bytes of each of the run's
  // digests; a value that is a hex digest of one of these sizes is kept (unless Rehash).
  TFieldPreparer(const TTableOptions& Options, const TTableColumn& Column, const std::vector<size_t>& DigestSizes);

  // Decides on Value, the field of row Row, and adds it to Counts. For Digest the salted
  // message is appended to Messages; for Refused, Failure says why.
  TFieldOutcome Prepare(std::string_view Value, int64_t Row, TTableColumnCounts& Counts, std::string& Messages,
                        TTableRowFailure& Failure);

 private:
  const TTableOptions& FOptions;
  const TTableColumn& FColumn;
  const bool FHashed;
  const TSaltLayout FSaltLayout;
  const std::string FSalt;
  const std::vector<size_t> FDigestSizes;
  TFieldNormaliser FNormaliser;
};

}  // namespace ostrel
