/*
 * Tests the splitting of CSV bytes into records and fields, and the quoting of a field on the way
 * out. ScanAll runs the scanner over a complete text, copies the fields of each record into
 * strings and keeps the result that stopped it. Comparing the records and that result together
 * tells a proper end from a broken quote. Incomplete text needs a direct call to the scanner,
 * because ScanAll always declares its text complete.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/CsvRecordScanner.h"

namespace ostrel {
namespace {

// Each record's field values, and the scan that ended the text.
struct TScanned {
  std::vector<std::vector<std::string>> Records;
  TCsvScan End;
};

TScanned ScanAll(const std::string& text, uint8_t delimiter = ',') {
  const TCsvRecordScanner scanner(delimiter);
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  TScanned scanned;
  std::vector<TCsvField> fields;
  size_t pos = 0, breakSize = 0;
  std::string scratch;
  // pos carries over from call to call, so each scan goes on after the last record. Any result
  // other than Record ends the loop and lands in End, while the records before it stay: a good row
  // followed by an unclosed quote gives one record and UnclosedQuote.
  while ((scanned.End = scanner.Next(data, text.size(), true, pos, &fields, breakSize)) == TCsvScan::Record) {
    std::vector<std::string> values;
    // The value is copied into a string of its own at once, because scratch is shared by all
    // fields.
    for (const TCsvField& f : fields) values.emplace_back(CsvFieldValue(data, f, scratch));
    scanned.Records.push_back(values);
  }
  return scanned;
}

using TRecords = std::vector<std::vector<std::string>>;

TEST(CsvRecordScanner, ReadsRfc4180Text) {
  struct Case {
    const char* name;
    std::string text;
    TRecords records;
    TCsvScan end;
  };
  const Case cases[] = {
      {"plain", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, TCsvScan::NoMore},
      {"CR LF rows", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, TCsvScan::NoMore},
      {"no row end at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, TCsvScan::NoMore},
      {"quotes", "\"a,b\",c\n", {{"a,b", "c"}}, TCsvScan::NoMore},
      {"doubled quotes", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}, TCsvScan::NoMore},
      {"breaks inside quotes", "\"l1\nl2\r\nl3\",x\r\n", {{"l1\nl2\r\nl3", "x"}}, TCsvScan::NoMore},
      {"empty fields", ",,\n\"\",\n", {{"", "", ""}, {"", ""}}, TCsvScan::NoMore},
      {"an empty line is one empty field", "a\n\nb\n", {{"a"}, {""}, {"b"}}, TCsvScan::NoMore},
      {"a bare CR is data", "a\rb,c\n", {{"a\rb", "c"}}, TCsvScan::NoMore},
      {"a quote inside an unquoted field is data", "a\"b,c\n", {{"a\"b", "c"}}, TCsvScan::NoMore},
      {"unclosed quote", "a,b\n\"c,d\n", {{"a", "b"}}, TCsvScan::UnclosedQuote},
      {"text after a closing quote", "\"a\"b,c\n", {}, TCsvScan::TextAfterQuote},
      {"a closing quote before a bare CR", "\"a\"\rb\n", {}, TCsvScan::TextAfterQuote},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TScanned scanned = ScanAll(c.text);
    EXPECT_EQ(scanned.Records, c.records);
    EXPECT_EQ(scanned.End, c.end);
  }
}

TEST(CsvRecordScanner, OtherDelimitersSplitOnlyWhereTheyStand) {
  EXPECT_EQ(ScanAll("a;b,c;\"d;e\"\n", ';').Records, (TRecords{{"a", "b,c", "d;e"}}));
  EXPECT_EQ(ScanAll("a\tb,c\n", '\t').Records, (TRecords{{"a", "b,c"}}));
}

// Before the end of the text a record waits for more bytes wherever the next byte could
// change it: inside quotes, after a closing quote, after a CR.
TEST(CsvRecordScanner, ARecordCutShortWaitsForMoreBytes) {
  const TCsvRecordScanner scanner(',');
  for (const std::string text : {"a,b", "\"a\nb", "\"a\"", "a\r", "\"a\"\r"}) {
    SCOPED_TRACE(text);
    size_t pos = 0, breakSize = 0;
    EXPECT_EQ(scanner.Next(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, pos, nullptr, breakSize),
              TCsvScan::NoMore);
    // pos stays at the start of the record, so the same bytes can be scanned again once more have
    // arrived.
    EXPECT_EQ(pos, 0u);
  }
}

TEST(CsvRecordScanner, FieldsAreWrittenInQuotesOnlyWhenTheyMustBe) {
  struct Case {
    std::string value, written;
  };
  const Case cases[] = {{"plain", "plain"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
                        {"l1\nl2", "\"l1\nl2\""}, {"cr\r", "\"cr\r\""}, {"", ""}};
  for (const Case& c : cases) {
    std::string out;
    AppendCsvField(c.value, ',', out);
    EXPECT_EQ(out, c.written);
    // The extra field shows that the written one ends in the right place: an empty value gives ,x
    // and must read back as an empty field and x.
    EXPECT_EQ(ScanAll(out + ",x\n").Records, (TRecords{{c.value, "x"}})) << "reads back";
  }
}

}  // namespace
}  // namespace ostrel
