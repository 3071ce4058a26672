// A table run over arbitrary bytes, on one worker and on two: both write the same bytes, count
// the same values and fail on the same row. What the scanner finds when it only splits
// records is what it finds when it reads their fields. Input: the delimiter and option bits,
// then the table.
#include <memory>
#include <optional>
#include <string>

#include "FuzzInput.h"
#include "engine/TableHashRun.h"
#include "rtl/MemoryStream.h"
#include "textio/CsvRecordScanner.h"
#include "textio/LineWriter.h"

using namespace ostrel;

namespace {

struct TResult {
  std::string Output;
  std::vector<TTableColumnCounts> Counts;
  int64_t FailedRow = 0;
  bool ColumnError = false;
};

TResult Run(std::string_view Text, const TTableOptions& Options, int32_t Threads) {
  TMemoryStream in;
  in.Write(Text.data(), static_cast<int32_t>(Text.size()));
  in.SetPosition(0);
  auto* out = new TMemoryStream();
  TLineWriter writer(out, false, nullptr, 256, true);
  TResult result;
  try {
    result.Counts = RunTable(Options, in, writer, nullptr, Threads).Counts;
  } catch (const ETableRowError& e) {
    result.FailedRow = e.Row();
    FUZZ_CHECK(e.Row() >= 1);
  } catch (const ETableColumnError&) {
    result.ColumnError = true;
  }
  writer.Flush();
  result.Output.assign(out->Bytes().begin(), out->Bytes().end());
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const uint8_t delimiters[] = {',', ';', '\t', '|'};
  const uint8_t bits = input.Byte();
  TTableOptions options;
  options.Delimiter = delimiters[bits & 3];
  options.Header = (bits & 4) == 0;
  options.Hash.LowerCase = true;
  options.Columns.push_back({u"1", std::nullopt});
  if (bits & 8) options.Columns[0].Kind = TFieldKind::Email;
  options.Invalid = (bits & 16) ? TInvalidValues::Error : TInvalidValues::Hash;
  const std::string_view text = input.Rest();

  const TResult one = Run(text, options, 1);
  const TResult two = Run(text, options, 2);
  FUZZ_CHECK(one.FailedRow == two.FailedRow && one.ColumnError == two.ColumnError);
  if (one.FailedRow == 0 && !one.ColumnError) {
    FUZZ_CHECK(one.Output == two.Output);
    FUZZ_CHECK(one.Counts == two.Counts);
  }

  // Splitting without fields ends every record where reading its fields does.
  const TCsvRecordScanner scanner(options.Delimiter);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::vector<TCsvField> fields;
  for (const bool atEnd : {true, false}) {
    size_t a = 0, b = 0, breakA = 0, breakB = 0;
    for (;;) {
      const TCsvScan withFields = scanner.Next(bytes, text.size(), atEnd, a, &fields, breakA);
      const TCsvScan without = scanner.Next(bytes, text.size(), atEnd, b, nullptr, breakB);
      FUZZ_CHECK(withFields == without && a == b && breakA == breakB);
      if (withFields != TCsvScan::Record) break;
      FUZZ_CHECK(!fields.empty() && a <= text.size());
      std::string scratch;
      for (const TCsvField& f : fields) {
        FUZZ_CHECK(f.Start + f.Size <= text.size());
        FUZZ_CHECK(CsvFieldValue(bytes, f, scratch).size() <= f.Size);
      }
    }
  }
  return 0;
}
