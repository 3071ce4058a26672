/*
 * Reads the start of a stream and splits it into rows, guessing the delimiter when none is given
 * and whether the first row is a header. ReadTableSample fills a bounded buffer, refuses input
 * with NUL bytes, then scans rows until the limit, the end or the first bad row. A bad row is
 * reported in Problem beside the good rows before it; exceptions are kept for input that gives no
 * usable sample. The stream is left wherever reading stopped.
 */
#include "engine/TableSample.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/FieldPreparer.h"
#include "textio/CsvRecordScanner.h"

namespace ostrel {

namespace {

// Rows that decide the delimiter: enough to see a pattern, few enough to stay quick.
constexpr size_t kDelimiterRows = 20;

// Data tends to hold digits or an @, names do not. A title such as "Phone2" therefore counts as
// data.
bool IsName(std::string_view Value) {
  if (Value.empty()) return false;
  return std::none_of(Value.begin(), Value.end(), [](char c) { return c == '@' || (c >= '0' && c <= '9'); });
}

}  // namespace

uint8_t DetectTableDelimiter(std::string_view Text, bool AtEnd) {
  const auto* data = reinterpret_cast<const uint8_t*>(Text.data());
  uint8_t best = ',';
  // A candidate must split the rows into more than one field to win, so a table of one column
  // stays with the comma.
  size_t bestFields = 1;
  for (const uint8_t candidate : {uint8_t(','), uint8_t(';'), uint8_t('\t')}) {
    const TCsvRecordScanner scanner(candidate);
    std::vector<TCsvField> fields;
    size_t pos = 0, breakSize = 0, rows = 0, count = 0;
    bool same = true;
    while (rows < kDelimiterRows && scanner.Next(data, Text.size(), AtEnd, pos, &fields, breakSize) == TCsvScan::Record) {
      // The first row sets the count the others must match. For "a;b" and "1,5;2" the comma gives
      // 1 and 2 fields and drops out, while the semicolon gives 2 and 2.
      if (rows++ == 0) count = fields.size();
      else if (fields.size() != count) same = false;
    }
    // Strictly more fields are needed, so a tie goes to the earlier candidate.
    if (rows > 0 && same && count > bestFields) {
      best = candidate;
      bestFields = count;
    }
  }
  return best;
}

bool DetectTableHeader(const std::vector<std::vector<std::string>>& Rows) {
  if (Rows.empty()) return true;
  // Holds views of the first row's values; a repeated value means the row is no header.
  std::set<std::string_view> seen;
  for (const std::string& value : Rows.front())
    if (!IsName(value) || !seen.insert(value).second) return false;
  return true;
}

TTableSample ReadTableSample(TStream& Input, uint8_t Delimiter, size_t MaxRows) {
  std::string bytes(TableSampleBytes, '\0');
  size_t size = 0;
  bool atEnd = false;
  // A read may return less than was asked for, so it repeats until the buffer is full or nothing
  // more comes.
  while (size < bytes.size()) {
    const int32_t got = Input.Read(bytes.data() + size, static_cast<int32_t>(bytes.size() - size));
    if (got <= 0) {
      atEnd = true;
      break;
    }
    size += static_cast<size_t>(got);
  }
  if (!atEnd) {
    // Exactly the sample's size may still be the whole file.
    char probe;
    atEnd = Input.Read(&probe, 1) <= 0;
  }
  bytes.resize(size);
  std::string_view text(bytes);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // UTF-16 text in Latin letters has a zero in every other byte and is caught here.
  if (text.find('\0') != std::string_view::npos)
    throw ETableSampleError(u"the file holds NUL bytes: it is no table of text (UTF-8, CSV or tab-separated)");

  TTableSample sample;
  sample.Delimiter = Delimiter != 0 ? Delimiter : DetectTableDelimiter(text, atEnd);
  const TCsvRecordScanner scanner(sample.Delimiter);
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  std::vector<TCsvField> fields;
  std::string scratch;
  size_t pos = 0, breakSize = 0;
  TCsvScan scan = TCsvScan::NoMore;
  // The limit is tested first, so when it stops the loop scan is still Record. A table of exactly
  // MaxRows rows is thus not marked Complete.
  while (sample.Rows.size() < MaxRows &&
         (scan = scanner.Next(data, text.size(), atEnd, pos, &fields, breakSize)) == TCsvScan::Record) {
    const int64_t row = static_cast<int64_t>(sample.Rows.size()) + 1;
    if (!sample.Rows.empty() && fields.size() != sample.Rows.front().size()) {
      sample.Problem = TableFieldCountProblem(row, fields.size(), sample.Rows.front().size());
      break;
    }
    auto& values = sample.Rows.emplace_back();
    // Copied into strings, as a value may lie in scratch, which the next field reuses.
    for (const TCsvField& field : fields) values.emplace_back(CsvFieldValue(data, field, scratch));
  }
  if (sample.Problem.empty() && (scan == TCsvScan::UnclosedQuote || scan == TCsvScan::TextAfterQuote))
    sample.Problem = TableScanProblem(scan, static_cast<int64_t>(sample.Rows.size()) + 1);
  // No row, no problem and more input left: the first row did not end within the sample.
  if (sample.Rows.empty() && sample.Problem.empty() && !atEnd)
    throw ETableSampleError(u"the first row is longer than " + IntToStr(static_cast<int64_t>(TableSampleBytes >> 20)) +
                            u" MiB: is this a table? (a quote that is not closed makes one row of the rest)");
  sample.Complete = atEnd && scan == TCsvScan::NoMore && sample.Problem.empty();
  sample.HeaderLikely = DetectTableHeader(sample.Rows);
  return sample;
}

}  // namespace ostrel
