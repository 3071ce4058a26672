// The start of a table read for the window's page: its delimiter and header guessed, only its
// first bytes read, damage named; the preview computed by the run's own steps; the choices
// that become a run's options.
#include <gtest/gtest.h>

#include "engine/TableChoices.h"
#include "engine/TablePreview.h"
#include "engine/TableSample.h"
#include "engine/TableTestSupport.h"
#include "rtl/MemoryStream.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

using namespace table_test;

// A stream of Size bytes that repeats Pattern, and counts what was read of it.
class TPatternStream : public TStream {
 public:
  TPatternStream(std::string Start, std::string Pattern, int64_t Size)
      : FStart(std::move(Start)), FPattern(std::move(Pattern)), FSize(Size) {}
  int32_t Read(void* Buffer, int32_t Count) override {
    auto* out = static_cast<char*>(Buffer);
    int32_t n = 0;
    for (; n < Count && FPosition < FSize; ++n, ++FPosition) {
      const auto at = static_cast<size_t>(FPosition);
      out[n] = at < FStart.size() ? FStart[at] : FPattern[(at - FStart.size()) % FPattern.size()];
    }
    return n;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return FPosition; }
  void SetSize(int64_t) override {}
  int64_t ReadSoFar() const { return FPosition; }

 private:
  std::string FStart, FPattern;
  int64_t FSize;
  int64_t FPosition = 0;
};

TTableSample SampleOf(const std::string& Text, uint8_t Delimiter = 0, size_t Rows = 6) {
  TMemoryStream stream;
  if (!Text.empty()) stream.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
  stream.SetPosition(0);
  return ReadTableSample(stream, Delimiter, Rows);
}

TEST(TableSample, TheDelimiterIsTheOneThatSplitsEveryRowAlike) {
  struct TCase {
    const char* Text;
    bool AtEnd;
    char Delimiter;
  } cases[] = {
      {"Email,Phone\na@b.co,1\n", true, ','},
      {"Email;Phone;Name\na@b.co;1;x\n", true, ';'},
      {"Email\tPhone\na@b.co\t1\n", true, '\t'},
      // A delimiter inside quotes is no delimiter; the comma splits every row alike.
      {"\"a;b\",c\n\"d;e\",f\n", true, ','},
      // Semicolons split more fields, commas not every row alike.
      {"Name;Amount\n\"Smith, Bob\";1,5\nAl;2\n", true, ';'},
      // One column, or nothing alike: a comma.
      {"Email\na@b.co\n", true, ','},
      {"a;b\nc,d,e\n", true, ','},
      // A last row cut by the sample's end does not count against the others.
      {"a;b\nc;d\ne;", false, ';'},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DetectTableDelimiter(c.Text, c.AtEnd), static_cast<uint8_t>(c.Delimiter)) << c.Text;
}

TEST(TableSample, AFirstRowOfDistinctNamesIsAHeader) {
  struct TCase {
    std::vector<std::vector<std::string>> Rows;
    bool Header;
  } cases[] = {
      {{{"Email", "Phone", "First Name"}, {"a@b.co", "+1 212", "Bob"}}, true},
      {{{"First Name", "Last Name"}, {"Bob", "Smith"}}, true},
      {{{"a@b.co", "Bob"}, {"c@d.co", "Al"}}, false},    // an address
      {{{"Bob", "2125650000"}, {"Al", "2125650001"}}, false},  // a number
      {{{"Email", ""}, {"a@b.co", "x"}}, false},          // an empty name
      {{{"Name", "Name"}, {"Bob", "Al"}}, false},          // twice the same
  };
  for (const TCase& c : cases) EXPECT_EQ(DetectTableHeader(c.Rows), c.Header) << c.Rows[0][0];
}

TEST(TableSample, ReadsTheFirstRowsQuotesUndoneAfterAByteOrderMark) {
  const TTableSample sample =
      SampleOf("\xEF\xBB\xBF" "Email;Note\r\n\"a@b.co\";\"x;\"\"y\"\"\"\r\nc@d.co;z\r\ne@f.co;w\r\n", 0, 3);
  EXPECT_EQ(sample.Delimiter, ';');
  EXPECT_TRUE(sample.HeaderLikely);
  ASSERT_EQ(sample.Rows.size(), 3u);
  EXPECT_EQ(sample.Rows[0], (std::vector<std::string>{"Email", "Note"}));
  EXPECT_EQ(sample.Rows[1], (std::vector<std::string>{"a@b.co", "x;\"y\""}));
  EXPECT_FALSE(sample.Complete);  // a fourth row follows
  EXPECT_TRUE(SampleOf("a,b\n1,2\n").Complete);
  // A delimiter given is taken as it is.
  EXPECT_EQ(SampleOf("a;b,c\n", ',').Rows[0], (std::vector<std::string>{"a;b", "c"}));
}

TEST(TableSample, DamageIsNamedAsTheRunWouldNameIt) {
  EXPECT_EQ(SampleOf("a,b\n1,2\n3\n").Problem, u"row 3 has 1 fields, the first row 2");
  EXPECT_EQ(SampleOf("a,b\n\"1,2\n").Problem, u"row 2: a quoted field is not closed before the end");
  EXPECT_EQ(SampleOf("a,b\n\"1\"x,2\n").Problem,
            u"row 2: a closing quote is followed by text (a quote inside a field must be doubled)");
  EXPECT_EQ(SampleOf("a,b\n1,2\n3\n").Rows.size(), 2u);  // the rows before it are shown
  EXPECT_THROW(SampleOf(std::string("a,b\n\0\0", 7)), ETableSampleError);
}

TEST(TableSample, AHugeFileIsReadOnlyAsFarAsTheSample) {
  // 1 GiB of rows: the sample stops after its bytes, whatever follows.
  TPatternStream rows("Email,Name\n", "someone@example.com,Someone\n", int64_t(1) << 30);
  const TTableSample sample = ReadTableSample(rows, 0, 6);
  EXPECT_EQ(sample.Rows.size(), 6u);
  EXPECT_LE(rows.ReadSoFar(), static_cast<int64_t>(TableSampleBytes) + 1);

  // One unclosed quote makes the rest one row: more than a sample holds.
  TPatternStream quote("Email\n\"", "x", int64_t(1) << 30);
  const TTableSample damaged = ReadTableSample(quote, 0, 6);
  EXPECT_EQ(damaged.Rows.size(), 1u);
  EXPECT_LE(quote.ReadSoFar(), static_cast<int64_t>(TableSampleBytes) + 1);
  TPatternStream longRow("", "x", int64_t(1) << 30);
  EXPECT_THROW(ReadTableSample(longRow, 0, 6), ETableSampleError);
}

TEST(TablePreview, ShowsEachValueReadNormalisedAndAsTheRunWritesIt) {
  SKIP_WITHOUT_PHONE_NUMBERS();
  const TTableProfile profile = ShippedProfile("google-ec");
  const std::string table =
      "Email,Name,Phone\r\n"
      "Bob.Smith@GMAIL.com ,Bob,+1 212 565 0000\r\n"
      ",x,not a number\r\n" +
      Sha256("a") + ",y,+12125650001\r\n";
  TTableChoices choices;
  choices.Columns = {{u"Email", TFieldKind::Email}, {u"Phone", TFieldKind::Phone}};
  choices.Region = u"US";
  TTableOptions options = MakeTableOptions(THashListOptions(), choices, &profile);
  options.Hash.HashTypes = {options.Hash.HashType, 0};  // SHA-256 and MD5
  const TTablePreview preview = PreviewTable(options, SampleOf(table));
  ASSERT_EQ(preview.Cells.size(), 6u);
  const TPreviewCell& email = preview.Cells[0];
  EXPECT_EQ(email.Row, 2);
  EXPECT_EQ(preview.Layout.Columns()[email.Column].Name, u"Email");
  EXPECT_EQ(email.Read, "Bob.Smith@GMAIL.com ");
  EXPECT_EQ(email.Normalised, "bobsmith@gmail.com");
  EXPECT_EQ(email.Written, Sha256("bobsmith@gmail.com") + ", " + Md5("bobsmith@gmail.com"));
  EXPECT_EQ(preview.Cells[1].Normalised, "+12125650000");
  EXPECT_EQ(preview.Cells[2].Note, TPreviewNote::Empty);
  EXPECT_EQ(preview.Cells[2].Written, "");
  EXPECT_EQ(preview.Cells[3].Note, TPreviewNote::Invalid);
  EXPECT_EQ(preview.Cells[4].Note, TPreviewNote::AlreadyDigest);
  EXPECT_EQ(preview.Cells[4].Written, Sha256("a"));

  // What the preview writes is what the run writes.
  const TTableRun run = RunTableOn(options, table, 1);
  EXPECT_NE(run.Output.find(Sha256("bobsmith@gmail.com") + "," + Md5("bobsmith@gmail.com") + ",Bob,"), std::string::npos);

  // Options the table cannot take are refused as the run refuses them.
  choices.Columns = {{u"Mail", std::nullopt}};
  EXPECT_THROW(PreviewTable(MakeTableOptions(THashListOptions(), choices, &profile), SampleOf(table)), ETableColumnError);
}

TEST(TableChoices, AProfileGivesItsKindsAndItsAlgorithmUnlessOneWasNamed) {
  const TTableProfile profile = ShippedProfile("google");
  const std::vector<String> header = {u"email", u"Phone", u"Notes", u"Zip", u"Country"};
  const auto kinds = ProfileKinds(profile, header);
  EXPECT_EQ(kinds, (std::vector<std::optional<TFieldKind>>{TFieldKind::Email, TFieldKind::Phone, std::nullopt,
                                                            TFieldKind::Kept, TFieldKind::Country}));

  THashListOptions hash;
  hash.HashType = 0;  // MD5
  TTableChoices choices;
  EXPECT_EQ(MakeTableOptions(hash, choices, &profile).Hash.HashType, *profile.HashType());
  choices.AlgorithmGiven = true;
  EXPECT_EQ(MakeTableOptions(hash, choices, &profile).Hash.HashType, 0);
  EXPECT_EQ(MakeTableOptions(hash, choices, nullptr).Profile, nullptr);

  hash.RandomSalt = true;
  EXPECT_EQ(TableHashProblem(hash), u"A table takes a static salt only.");
  hash.RandomSalt = false;
  EXPECT_EQ(TableHashProblem(hash), u"");
}

}  // namespace
}  // namespace ostrel
