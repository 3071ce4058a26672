/*
 * Checks the settings store from single values up to whole files. Typed setters turn values into
 * name=value lines in one string list, and typed getters parse those lines again; saving and
 * loading carry the same lines through a UTF-8 file. Many tests look at the raw lines to pin the
 * stored form as well as the round trip. Others feed in malformed numbers, damaged counts, bad
 * encodings or targets that cannot be written, and check that the store, the caller's variable or
 * the old file keeps its content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "collections/VHashedStringList.h"
#include "rtl/DateUtils.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/AppSettings.h"
#include "support/SmallFileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Gives each test a scratch folder of its own, with byte-exact helpers for setting up and
// inspecting files without going through the store.
class AppSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    FDir = fs::temp_directory_path() /
           ("ostrel-settings-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FDir);
  }
  void TearDown() override {
    std::error_code ec;
    // Cleanup reports through the error code and does not throw.
    fs::remove_all(FDir, ec);
  }
  String Path(const std::string& name) const { return Utf8Decode((FDir / name).string()); }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps the runtime from translating line ends, which several tests compare byte
    // for byte. The temporary stream closes at the end of the statement, so the file is complete
    // before anyone reads it.
    std::ofstream(FDir / name, std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(FDir / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Loads the bytes as a settings file into a fresh store.
  void Load(TAppSettings& store, const std::string& bytes) {
    WriteBytes("in.ini", bytes);
    store.LoadFromFile(Path("in.ini"));
  }
  fs::path FDir;
};

// Copies the raw lines in stored order, so one comparison covers names, spelling, order and lines
// that are not settings at all.
std::vector<String> Lines(const TAppSettings& store) {
  std::vector<String> r;
  for (int32_t i = 0; i < store.Strings()->Count(); ++i) r.push_back(store.Strings()->Get(i));
  return r;
}

// ---------------------------------------------------------------------------------------
// Construction and names

TEST(AppSettings, BacksOntoAHashedListWith256Buckets) {
  TAppSettings store;
  // The cast yields null if the store is built on another list class, so the assertion guards the
  // calls that follow.
  auto* list = dynamic_cast<TVHashedStringList*>(store.Strings());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->BucketsSize(), 256u);
  EXPECT_FALSE(list->Sorted());
  EXPECT_FALSE(list->CaseSensitive());
  EXPECT_EQ(list->NameValueSeparator(), u'=');
  EXPECT_EQ(store.PropertyDelimiter(), u"");
}

TEST(AppSettings, ExpandsPropertyNames) {
  TAppSettings store;
  EXPECT_EQ(store.ExpandPropertyName(u"Main", u"Width"), u"MainWidth");
  EXPECT_EQ(store.ExpandPropertyName(u"", u"Width"), u"Width");
  store.SetPropertyDelimiter(u".");
  // The index goes at the very end: "Col" + "." + "Width" + "3". A negative index is left out,
  // while 0 is written. An empty section also drops the delimiter, which gives "Width" and not
  // ".Width".
  EXPECT_EQ(store.ExpandPropertyName(u"Col", 3, u"Width"), u"Col.Width3");
  EXPECT_EQ(store.ExpandPropertyName(u"Col", -1, u"Width"), u"Col.Width");
  EXPECT_EQ(store.ExpandPropertyName(u"", u"Width"), u"Width");
  EXPECT_EQ(store.ExpandPropertyName(u"", 0, u"Width"), u"Width0");
  store.SetIntProperty(u"Col", 3, u"Width", 80);
  EXPECT_EQ(store.Strings()->Get(0), u"Col.Width3=80");
  EXPECT_TRUE(store.PropertyExists(u"Col", 3, u"Width"));
  EXPECT_TRUE(store.PropertyExists(u"col", 3, u"WIDTH"));
  // Without the index the name is "Col.Width", a different setting from "Col.Width3".
  EXPECT_FALSE(store.PropertyExists(u"Col", u"Width"));
  EXPECT_EQ(store.GetIntPropertyDef(u"Col", 3, u"Width", 0), 80);
}

// ---------------------------------------------------------------------------------------
// Strings and the "empty is absent" rule

TEST(AppSettings, StringsAppendReplaceInPlaceAndEmptyRemoves) {
  TAppSettings store;
  store.SetStringProperty(u"", u"B", u"1");
  store.SetStringProperty(u"", u"A", u"2");
  // Names are matched without regard to case, so this replaces "B=1" where it stands. The line
  // takes the new spelling and stays ahead of "A=2".
  store.SetStringProperty(u"", u"b", u"3");
  EXPECT_EQ(Lines(store), (std::vector<String>{u"b=3", u"A=2"}));
  store.SetStringProperty(u"", u"B", u"");
  EXPECT_EQ(Lines(store), (std::vector<String>{u"A=2"}));
  // Removing a name that is not there does nothing.
  store.SetStringProperty(u"", u"Missing", u"");
  EXPECT_EQ(store.GetStringProperty(u"", u"Missing"), u"");
  // The starting value shows that a failed Try call leaves the caller's variable alone.
  String value = u"kept";
  EXPECT_FALSE(TryGetStringValue(store.Strings(), u"Missing", value));
  EXPECT_EQ(value, u"kept");
  store.Clear();
  EXPECT_EQ(store.Strings()->Count(), 0);
}

TEST(AppSettings, ValueFunctionsWorkOnAnyNameValueList) {
  // A plain list, not a store: the free functions need nothing but name=value lines.
  TStringList plain;
  SetIntValue(&plain, u"n", 5);
  SetBoolValue(&plain, u"b", true);
  EXPECT_TRUE(ValueExists(&plain, u"N"));
  EXPECT_EQ(GetIntValueDef(&plain, u"n", 0), 5);
  EXPECT_TRUE(GetBoolValueDef(&plain, u"B", false));
  // Added directly because storing an empty value would remove the line. A line that does exist
  // with an empty value counts as found, so finding a name and having text in it are separate
  // answers.
  plain.Add(u"empty=");
  String value = u"x";
  EXPECT_TRUE(TryGetStringValue(&plain, u"empty", value));
  EXPECT_EQ(value, u"");
}

// ---------------------------------------------------------------------------------------
// Typed values

TEST(AppSettings, BooleansAreExactlyOneOrZero) {
  TAppSettings store;
  store.SetBoolProperty(u"", u"T", true);
  store.SetBoolProperty(u"", u"F", false);
  EXPECT_EQ(Lines(store), (std::vector<String>{u"T=1", u"F=0"}));
  // Just the texts "1" and "0" are booleans. A leading blank or an extra zero is enough to make
  // the stored text invalid.
  struct {
    const char16_t* Stored;
    bool Valid;
    bool Value;
  } const cases[] = {{u"1", true, true}, {u"0", true, false}, {u"true", false, false}, {u" 1", false, false},
                     {u"01", false, false}, {u"", false, false}};
  for (const auto& c : cases) {
    TStringList list;
    // Goes into the list directly so that the empty case really leaves a line "k=" to be parsed.
    list.Add(String(u"k=") + c.Stored);
    bool value = true;
    EXPECT_EQ(TryGetBoolValue(&list, u"k", value), c.Valid) << Utf8Encode(c.Stored);
    EXPECT_EQ(value, c.Valid ? c.Value : true);  // unchanged when not a boolean
    EXPECT_EQ(GetBoolValueDef(&list, u"k", true), c.Valid ? c.Value : true);
  }
}

TEST(AppSettings, IntegersFollowThePlatformRules) {
  // Leading blanks and one sign are accepted, trailing or inner blanks are not. "$", "0x" and "X"
  // introduce hexadecimal. A hexadecimal number may fill all 32 bits, so "$FFFFFFFF" is -1 as a
  // 32-bit value and 4294967295 as a 64-bit one, whereas decimal 2147483648 does not fit 32 bits
  // and fails there.
  struct {
    const char16_t* Stored;
    bool Valid32;
    int32_t Value32;
    bool Valid64;
    int64_t Value64;
  } const cases[] = {
      {u"42", true, 42, true, 42},
      {u"  42", true, 42, true, 42},
      {u"$2A", true, 42, true, 42},
      {u"0x2a", true, 42, true, 42},
      {u"X2A", true, 42, true, 42},
      {u"-7", true, -7, true, -7},
      {u"+7", true, 7, true, 7},
      {u"42 ", false, 0, false, 0},
      {u"4 2", false, 0, false, 0},
      {u"", false, 0, false, 0},
      {u"-", false, 0, false, 0},
      {u"abc", false, 0, false, 0},
      {u"2147483647", true, INT32_MAX, true, INT32_MAX},
      {u"-2147483648", true, INT32_MIN, true, INT32_MIN},
      {u"2147483648", false, 0, true, 2147483648LL},
      {u"$FFFFFFFF", true, -1, true, 0xFFFFFFFFLL},
      {u"$100000000", false, 0, true, 0x100000000LL},
      {u"9223372036854775807", false, 0, true, INT64_MAX},
      {u"9223372036854775808", false, 0, false, 0},
      {u"99999999999999999999999", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    TAppSettings store;
    store.Strings()->Add(String(u"k=") + c.Stored);
    // 99 appears in no case, so finding it afterwards proves that the failed call wrote nothing.
    int32_t v32 = 99;
    int64_t v64 = 99;
    EXPECT_EQ(store.TryGetIntProperty(u"", u"k", v32, INT32_MIN, INT32_MAX), c.Valid32) << Utf8Encode(c.Stored);
    EXPECT_EQ(v32, c.Valid32 ? c.Value32 : 99) << Utf8Encode(c.Stored);
    EXPECT_EQ(store.TryGetInt64Property(u"", u"k", v64, INT64_MIN, INT64_MAX), c.Valid64) << Utf8Encode(c.Stored);
    EXPECT_EQ(v64, c.Valid64 ? c.Value64 : 99) << Utf8Encode(c.Stored);
    // The Def form takes no range and answers with the caller's default wherever the Try form
    // fails.
    EXPECT_EQ(store.GetIntPropertyDef(u"", u"k", 99), c.Valid32 ? c.Value32 : 99);
  }
}

TEST(AppSettings, IntegerRangesAreInclusiveAndDefsIgnoreThem) {
  TAppSettings store;
  store.SetIntProperty(u"", u"M", 13);
  store.SetInt64Property(u"", u"Big", -5000000000LL);
  EXPECT_EQ(store.Strings()->Get(1), u"Big=-5000000000");
  int32_t month = 4;
  // 13 lies outside 1..12: the call fails and month keeps its 4.
  EXPECT_FALSE(store.TryGetIntProperty(u"", u"M", month, 1, 12));
  EXPECT_EQ(month, 4);
  // With 13 as both bounds the value passes, so both ends of the range belong to it.
  EXPECT_TRUE(store.TryGetIntProperty(u"", u"M", month, 13, 13));
  EXPECT_EQ(month, 13);
  // The range is an argument of the Try call and is not stored with the setting, so the value is
  // still there for the Def form.
  EXPECT_EQ(store.GetIntPropertyDef(u"", u"M", 0), 13);
  int64_t big = 0;
  EXPECT_FALSE(store.TryGetInt64Property(u"", u"Big", big, 0, INT64_MAX));
  EXPECT_TRUE(store.TryGetInt64Property(u"", u"Big", big, INT64_MIN, 0));
  EXPECT_EQ(big, -5000000000LL);
  EXPECT_EQ(store.GetInt64PropertyDef(u"", u"Absent", 7), 7);
}

TEST(AppSettings, DateTimesAreWholeUnixSecondsFrom1970) {
  TAppSettings store;
  // The 789 milliseconds are cut off, not rounded: rounding up would store 1709210097.
  const TDateTime moment = EncodeDateTime(2024, 2, 29, 12, 34, 56, 789);
  store.SetDateTimeProperty(u"", u"At", moment);
  EXPECT_EQ(store.GetStringProperty(u"", u"At"), u"1709210096");
  TDateTime back = 0;
  ASSERT_TRUE(store.TryGetDateTimeProperty(u"", u"At", back));
  EXPECT_EQ(DateTimeToMilliseconds(back), DateTimeToMilliseconds(EncodeDateTime(2024, 2, 29, 12, 34, 56, 0)));

  // The zero date is stored as "0" and reads back as 0.0, not as the first second of 1970.
  store.SetDateTimeProperty(u"", u"Zero", 0.0);
  EXPECT_EQ(store.GetStringProperty(u"", u"Zero"), u"0");
  back = 5;
  ASSERT_TRUE(store.TryGetDateTimeProperty(u"", u"Zero", back));
  EXPECT_EQ(back, 0.0);

  // The start of 1970 is stored as "0" as well, so it shares its text with the zero date above and
  // would read back as that.
  store.SetDateTimeProperty(u"", u"Epoch", EncodeDate(1970, 1, 1));
  EXPECT_EQ(store.GetStringProperty(u"", u"Epoch"), u"0");

  // A moment before 1970 is written as a negative number, but reading refuses it: the Try form
  // leaves back at 5 and the Def form gives its default.
  store.SetDateTimeProperty(u"", u"Before", EncodeDateTime(1969, 12, 31, 23, 59, 59, 0));
  EXPECT_EQ(store.GetStringProperty(u"", u"Before"), u"-1");
  back = 5;
  EXPECT_FALSE(store.TryGetDateTimeProperty(u"", u"Before", back));
  EXPECT_EQ(back, 5.0);
  EXPECT_EQ(store.GetDateTimePropertyDef(u"", u"Before", 42.0), 42.0);

  // One second after the start of 1970 has a text of its own, "1".
  store.SetDateTimeProperty(u"", u"One", EncodeDateTime(1970, 1, 1, 0, 0, 1, 0));
  EXPECT_EQ(store.GetStringProperty(u"", u"One"), u"1");
  store.SetStringProperty(u"", u"Bad", u"soon");
  EXPECT_EQ(store.GetDateTimePropertyDef(u"", u"Bad", 3.0), 3.0);
}

TEST(AppSettings, DatesAreStoredInPartsAndImpossibleDaysRaise) {
  TAppSettings store;
  // The time of day, 18:00, is dropped; three separate integers remain, each under its own suffix.
  store.EncodeDateProperty(u"", u"Start", EncodeDateTime(2023, 4, 30, 18, 0, 0, 0));
  EXPECT_EQ(Lines(store), (std::vector<String>{u"StartYear=2023", u"StartMonth=4", u"StartDay=30"}));
  TDateTime d = 0;
  ASSERT_TRUE(store.TryDecodeDateProperty(u"", u"Start", d));
  EXPECT_EQ(d, EncodeDate(2023, 4, 30));

  // Two kinds of failure are told apart. A part that is out of range by itself, such as month 13,
  // day 32 or year 0, or that is not a number, gives False. Parts that pass singly but form no
  // date, such as 29 February 2023, raise from the date encoder. Year 10000 belongs to the second
  // kind.
  struct {
    const char16_t* Year;
    const char16_t* Month;
    const char16_t* Day;
    int Outcome;  // 1 valid, 0 not a date (False), -1 raises
  } const cases[] = {
      {u"2024", u"2", u"29", 1},  {u"2023", u"2", u"29", -1}, {u"2023", u"4", u"31", -1},
      {u"2023", u"13", u"1", 0},  {u"2023", u"0", u"1", 0},   {u"2023", u"1", u"32", 0},
      {u"0", u"1", u"1", 0},      {u"2023", u"1", u"", 0},    {u"x", u"1", u"1", 0},
      {u"10000", u"1", u"1", -1}, {u"1", u"1", u"1", 1},
  };
  for (const auto& c : cases) {
    TAppSettings s;
    s.SetStringProperty(u"", u"DYear", c.Year);
    s.SetStringProperty(u"", u"DMonth", c.Month);
    s.SetStringProperty(u"", u"DDay", c.Day);
    TDateTime value = -7;
    const std::string label = Utf8Encode(String(c.Year) + u"-" + c.Month + u"-" + c.Day);
    if (c.Outcome < 0) {
      try {
        s.TryDecodeDateProperty(u"", u"D", value);
        ADD_FAILURE() << label;
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
      }
      // The variable keeps its -7 when the call raises.
      EXPECT_EQ(value, -7) << label;
      // The default does not cover this failure: the Def forms let the exception through.
      EXPECT_THROW(s.DecodeDatePropertyDef(u"", u"D", 1.0), EConvertError) << label;
      EXPECT_THROW(DecodeDateValueDef(s.Strings(), u"D", 1.0), EConvertError) << label;
    } else {
      EXPECT_EQ(s.TryDecodeDateProperty(u"", u"D", value), c.Outcome == 1) << label;
      // For a valid date the Def form must agree with what the Try form has just put in value;
      // otherwise the default 1.5 comes back.
      EXPECT_EQ(s.DecodeDatePropertyDef(u"", u"D", 1.5), c.Outcome == 1 ? value : 1.5) << label;
    }
  }
}

TEST(AppSettings, TimesAreStoredInPartsWithoutMilliseconds) {
  TAppSettings store;
  // Midnight is written out as three zeros, so a stored midnight differs from a time that is
  // absent.
  store.EncodeTimeProperty(u"", u"T", EncodeTime(0, 0, 0, 0));
  EXPECT_EQ(Lines(store), (std::vector<String>{u"THour=0", u"TMinute=0", u"TSecond=0"}));
  TDateTime t = 9;
  ASSERT_TRUE(store.TryDecodeTimeProperty(u"", u"T", t));
  EXPECT_EQ(t, 0.0);
  // Both the date and the 999 milliseconds are lost: 23:59:58 is what comes back.
  store.EncodeTimeProperty(u"", u"T", EncodeDateTime(2001, 2, 3, 23, 59, 58, 999));
  ASSERT_TRUE(store.TryDecodeTimeProperty(u"", u"T", t));
  EXPECT_EQ(t, EncodeTime(23, 59, 58, 0));
  // A part out of range makes the time invalid without raising; t keeps its 9.
  store.SetIntProperty(u"", u"TMinute", 60);
  t = 9;
  EXPECT_FALSE(store.TryDecodeTimeProperty(u"", u"T", t));
  EXPECT_EQ(t, 9.0);
  EXPECT_EQ(store.DecodeTimePropertyDef(u"", u"T", 0.25), 0.25);
  EXPECT_EQ(store.DecodeTimePropertyDef(u"", u"Absent", 0.5), 0.5);
}

// ---------------------------------------------------------------------------------------
// Lists and texts

TEST(AppSettings, TextIsStoredAsNumberedItemsAndACount) {
  TAppSettings store;
  // Items are numbered from 1 and the count goes under the name plus "N", after the items.
  store.SaveTextSetting(u"Strings", u"abc\r\ndef", u"", u"", false);
  EXPECT_EQ(Lines(store), (std::vector<String>{u"Strings1=abc", u"Strings2=def", u"StringsN=2"}));
  // Loading ends every line with a break, so the text gains a final "\r\n" that was not in the
  // original.
  EXPECT_EQ(store.LoadTextSetting(u"Strings", u"", u"", false), u"abc\r\ndef\r\n");
  store.SaveTextSetting(u"Mixed", u"a\rb\nc\r\n", u"", u"", false);
  EXPECT_EQ(store.GetItemCount(u"Mixed"), 3);
  String text = u"unchanged";
  EXPECT_FALSE(store.TryLoadTextSetting(u"Absent", text, u"", u"", false));
  EXPECT_EQ(text, u"unchanged");
  // An empty text still writes a count of 0. That is what separates it from a text never saved,
  // for which loading answers False and leaves the variable as it was.
  store.SaveTextSetting(u"Empty", u"", u"", u"", false);
  EXPECT_EQ(store.GetStringProperty(u"", u"EmptyN"), u"0");
  EXPECT_TRUE(store.TryLoadTextSetting(u"Empty", text, u"", u"", false));
  EXPECT_EQ(text, u"");
}

TEST(AppSettings, ListsKeepEmptyLinesUnlessAskedNotTo) {
  TStringList lines;
  lines.Add(u"a");
  lines.Add(u"");
  lines.Add(u"c");
  TAppSettings store;
  // The name of an item is the list name, the separator, the number and the suffix: "L" + "_" +
  // "1" + ".x". The empty second line gets no entry, because an empty value is not stored, and the
  // count of 3 is what keeps its place. The count's own name carries neither separator nor suffix.
  store.SaveStrings(&lines, u"L", u"_", u".x", false);
  EXPECT_EQ(Lines(store), (std::vector<String>{u"L_1.x=a", u"L_3.x=c", u"LN=3"}));
  TStringList back;
  back.Add(u"kept");
  // Loading adds to the target list without clearing it, so "kept" stays in front. The missing
  // item 2 comes back as an empty line.
  EXPECT_TRUE(store.LoadStrings(&back, u"L", u"_", u".x", false));
  EXPECT_EQ(back.Text(), String(u"kept") + back.LineBreak() + u"a" + back.LineBreak() + back.LineBreak() + u"c" +
                             back.LineBreak());

  TAppSettings nonEmpty;
  // With the last argument true, empty lines are skipped before numbering, so "c" becomes item 2
  // and the count is 2.
  nonEmpty.SaveStrings(&lines, u"L", u"", u"", true);
  EXPECT_EQ(Lines(nonEmpty), (std::vector<String>{u"L1=a", u"L2=c", u"LN=2"}));
  TStringList two;
  EXPECT_TRUE(nonEmpty.LoadStrings(&two, u"L", u"", u"", true));
  EXPECT_EQ(two.Count(), 2);
}

TEST(AppSettings, BadCountsLoadNothing) {
  // A null Count stands for no count line at all. A count that is missing or unreadable is
  // reported as -1, while a negative number is reported as stored; both load nothing and answer
  // False. A count of 0 is valid and means an empty list. In each case the stored item S1 must not
  // slip into the result.
  struct {
    const char16_t* Count;
    bool Answer;
    int32_t ItemCount;
  } const cases[] = {{nullptr, false, -1}, {u"x", false, -1}, {u"-3", false, -3}, {u"0", true, 0}, {u"2 ", false, -1}};
  for (const auto& c : cases) {
    TAppSettings store;
    store.SetStringProperty(u"", u"S1", u"one");
    if (c.Count) store.SetStringProperty(u"", u"SN", c.Count);
    TStringList out;
    EXPECT_EQ(store.LoadStrings(&out, u"S", u"", u"", false), c.Answer);
    EXPECT_EQ(out.Count(), 0);
    EXPECT_EQ(store.GetItemCount(u"S"), c.ItemCount);
  }
}

TEST(AppSettings, CountsBeyondTheStoredLinesStayCheap) {
  TAppSettings store;
  store.SetStringProperty(u"", u"S2", u"two");
  store.SetStringProperty(u"", u"s5", u"first five");
  store.SetStringProperty(u"", u"Other", u"x");
  store.Strings()->Add(u"S5=five");  // the last line of a name wins
  // Item numbers must be spelled as the store writes them: "S05" is not taken for item 5.
  store.SetStringProperty(u"", u"S05", u"not item 5");
  // Six lines are stored now, this one included, so the count does not exceed them. The list
  // reads: empty, two, empty, empty, five, empty.
  store.SetIntProperty(u"", u"SN", 6);
  TStringList six;
  EXPECT_TRUE(store.LoadStrings(&six, u"S", u"", u"", false));
  EXPECT_EQ(six.Text(), TStringList().LineBreak() + u"two" + TStringList().LineBreak() + TStringList().LineBreak() +
                            TStringList().LineBreak() + u"five" + TStringList().LineBreak() +
                            TStringList().LineBreak());

  // More items than lines: the same answer through one pass over the lines.
  store.SetIntProperty(u"", u"SN", 8);
  TStringList eight;
  EXPECT_TRUE(store.LoadStrings(&eight, u"S", u"", u"", false));
  // Items 7 and 8 have no lines, so the result is the earlier one with two empty lines added.
  EXPECT_EQ(eight.Text(), six.Text() + TStringList().LineBreak() + TStringList().LineBreak());

  store.SetIntProperty(u"", u"SN", INT32_MAX);
  TStringList found;
  // Leaving out empty items makes the huge count harmless to the result: just items 2 and 5 are
  // found, still in the order of their numbers.
  EXPECT_TRUE(store.LoadStrings(&found, u"S", u"", u"", true));
  EXPECT_EQ(found.Count(), 2);
  EXPECT_EQ(found.Get(1), u"five");
  // An item far beyond the others is found without counting up to it.
  store.SetStringProperty(u"", u"S2000000000", u"far");
  TStringList far;
  EXPECT_TRUE(store.LoadStrings(&far, u"S", u"", u"", true));
  EXPECT_EQ(far.Text(), found.Text() + u"far" + TStringList().LineBreak());

  // A damaged count of billions: the list ends at its last stored item, and a run of empty
  // items too long for the bound (the one before "far") is dropped whole.
  TStringList all;
  // A line already in the target shows that recovery from a damaged count adds to the list too.
  all.Add(u"kept");
  EXPECT_TRUE(store.LoadStrings(&all, u"S", u"", u"", false));
  std::vector<String> got;
  for (int32_t i = 0; i < all.Count(); ++i) got.push_back(all.Get(i));
  // The short gaps at item 1 and at items 3 and 4 are kept as empty lines. The gap between item 5
  // and item 2000000000 is left out, so "far" follows "five" directly.
  EXPECT_EQ(got, (std::vector<String>{u"kept", u"", u"two", u"", u"", u"five", u"far"}));
  EXPECT_NE(store.DamageNote().find(u"\"SN=2147483647\""), String::npos);
}

TEST(AppSettings, ACountIsBelievedOnlyWithinTheBoundOfEmptyItems) {
  // Two stored items in three lines: a count may imply up to 3 + MaxUnstoredListItems empty
  // items; beyond that the list ends at its last stored item and the damage is noted.
  constexpr int32_t Bound = 3 + TAppSettings::MaxUnstoredListItems;
  // The limit is on the empty items. With 2 stored items a count of 2 + Bound implies exactly
  // Bound empty ones and is believed in full. One more, 3 + Bound, crosses the limit, and the list
  // falls back to its 3 lines: a, empty, c.
  struct {
    int32_t Count;
    int32_t Lines;
    bool Damaged;
  } const cases[] = {{3, 3, false},        {2 + Bound, 2 + Bound, false}, {3 + Bound, 3, true},
                     {20'000'000, 3, true}, {200'000'000, 3, true}};
  for (const auto& c : cases) {
    TAppSettings store;
    store.Strings()->Add(u"L1=a");
    store.Strings()->Add(u"L3=c");
    // Added as a raw line, as a damaged file would bring it in.
    store.Strings()->Add(u"LN=" + IntToStr(c.Count));
    TStringList list;
    EXPECT_TRUE(store.LoadStrings(&list, u"L", u"", u"", false)) << c.Count;
    EXPECT_EQ(list.Count(), c.Lines) << c.Count;
    EXPECT_EQ(list.Get(2), u"c") << c.Count;
    // The note is empty exactly when the count was believed.
    EXPECT_EQ(store.DamageNote().empty(), !c.Damaged) << c.Count;
    if (c.Damaged) {
      EXPECT_EQ(store.DamageNote(), Format(u"The count \"LN=%d\" is far beyond the 2 items the file stores; the "
                                           u"list was read up to its last stored item (3 lines).",
                                           c.Count));
      // Loading the same list as a text recovers in the same way.
      String text;
      EXPECT_TRUE(store.TryLoadTextSetting(u"L", text));
      EXPECT_EQ(text, u"a\r\n\r\nc\r\n");
    }
    // Clearing the store also forgets the damage noted for its old content.
    store.Clear();
    EXPECT_EQ(store.DamageNote(), u"");
  }
}

TEST(AppSettings, AValueNeverHoldsALineBreak) {
  // Stored as it is, the first value would come back from a file as two lines and so add a setting
  // HashType. Loading also splits at a lone '\r' or '\n', so each of them is refused as well.
  for (const char16_t* value : {u"x\r\nHashType=4", u"x\rB=1", u"x\n", u"\n"}) {
    TAppSettings store;
    store.SetStringProperty(u"", u"Salt", u"old");
    try {
      store.SetStringProperty(u"", u"Salt", value);
      ADD_FAILURE() << "stored";
    } catch (const EArgumentException& e) {
      EXPECT_EQ(e.Message(), u"The value of setting \"Salt\" holds a line break");
    }
    // The refusal comes before any change, so the old value is still there.
    EXPECT_EQ(Lines(store), (std::vector<String>{u"Salt=old"}));
  }
  TStringList lines;
  lines.Add(u"a");
  // The break sits in the second item, so the first has already been stored when the exception is
  // raised.
  lines.Add(u"b\rc");
  TAppSettings store;
  EXPECT_THROW(store.SaveStrings(&lines, u"S", u"", u"", false), EArgumentException);
  EXPECT_EQ(store.GetStringProperty(u"", u"S1"), u"a");
  EXPECT_EQ(store.GetItemCount(u"S"), -1);  // no count for a list that was not saved whole
}

// ---------------------------------------------------------------------------------------
// The file

TEST_F(AppSettingsFile, SavesUtf8WithMarkAndCrLfAfterEveryLine) {
  TAppSettings store;
  store.SetStringProperty(u"", u"Name", u"Gr\u00FC\u00DFe");
  store.SetIntProperty(u"", u"N", 1);
  store.SaveToFile(Path("out.ini"));
  // The literal is split before the "e" because a hexadecimal escape takes in every hex digit that
  // follows it, and "e" is one.
  EXPECT_EQ(ReadBytes("out.ini"), "\xEF\xBB\xBFName=Gr\xC3\xBC\xC3\x9F" "e\r\nN=1\r\n");
  TAppSettings empty;
  empty.SaveToFile(Path("empty.ini"));
  // A store without lines still writes the byte order mark.
  EXPECT_EQ(ReadBytes("empty.ini"), "\xEF\xBB\xBF");
}

TEST_F(AppSettingsFile, EmptyOrMarkOnlyFileLoadsAsEmptyStore) {
  for (const std::string bytes : {"", "\xEF\xBB\xBF"}) {
    TAppSettings store;
    // The old entry shows that loading an empty file clears the store and does not just add
    // nothing to it.
    store.SetIntProperty(u"", u"Old", 1);
    Load(store, bytes);
    EXPECT_TRUE(Lines(store).empty()) << bytes.size();
  }
}

TEST_F(AppSettingsFile, SavedStoreLoadsBackEveryTypedValue) {
  TAppSettings store;
  store.SetPropertyDelimiter(u".");
  // The value contains a '=' of its own. It survives because a line is split at its first one.
  store.SetStringProperty(u"Main", u"Path", u"C:\\x=y");
  store.SetBoolProperty(u"Main", u"On", true);
  store.SetIntProperty(u"Main", 2, u"Width", -12);
  store.SetInt64Property(u"Main", u"Size", INT64_MIN);
  store.SetDateTimeProperty(u"Main", u"At", EncodeDateTime(2030, 7, 1, 8, 9, 10, 0));
  store.EncodeDateProperty(u"Main", u"Day", EncodeDate(1999, 12, 31));
  store.EncodeTimeProperty(u"Main", u"Time", EncodeTime(7, 6, 5, 0));
  store.SaveTextSetting(u"Memo", u"line 1\r\n\r\nline \u20AC3", u"", u"", false);
  store.SaveToFile(Path("round.ini"));

  TAppSettings back;
  // The delimiter is part of the stored names, so the reading store needs the same one to look up
  // "Main.Path".
  back.SetPropertyDelimiter(u".");
  back.LoadFromFile(Path("round.ini"));
  EXPECT_EQ(Lines(back), Lines(store));
  EXPECT_EQ(back.GetStringProperty(u"main", u"path"), u"C:\\x=y");
  EXPECT_TRUE(back.GetBoolPropertyDef(u"Main", u"On", false));
  EXPECT_EQ(back.GetIntPropertyDef(u"Main", 2, u"Width", 0), -12);
  EXPECT_EQ(back.GetInt64PropertyDef(u"Main", u"Size", 0), INT64_MIN);
  // Compared as whole seconds, the precision in which the moment is stored.
  EXPECT_EQ(DateTimeToUnix(back.GetDateTimePropertyDef(u"Main", u"At", 0)),
            DateTimeToUnix(EncodeDateTime(2030, 7, 1, 8, 9, 10, 0)));
  EXPECT_EQ(back.DecodeDatePropertyDef(u"Main", u"Day", 0), EncodeDate(1999, 12, 31));
  EXPECT_EQ(back.DecodeTimePropertyDef(u"Main", u"Time", 0), EncodeTime(7, 6, 5, 0));
  // The blank middle line has no entry of its own and is rebuilt from the count. The last break is
  // added by loading.
  EXPECT_EQ(back.LoadTextSetting(u"Memo", u"", u"", false), u"line 1\r\n\r\nline \u20AC3\r\n");
}

TEST_F(AppSettingsFile, LoadsAnyLineEndWithOrWithoutMark) {
  // The four files differ in mark, line ends and final break but hold the same lines. A missing
  // break at the end loses nothing, and the mark does not become part of the first name.
  const std::string variants[] = {
      "\xEF\xBB\xBF" "A=1\r\nB=2\r\nC=3\r\n",
      "A=1\nB=2\nC=3\n",
      "A=1\rB=2\rC=3",
      "A=1\r\nB=2\nC=3",
  };
  for (const auto& bytes : variants) {
    TAppSettings store;
    Load(store, bytes);
    EXPECT_EQ(Lines(store), (std::vector<String>{u"A=1", u"B=2", u"C=3"})) << bytes;
  }
  TAppSettings blank;
  // A blank line in the file is kept as an empty line, so it is still there when the store is
  // saved again.
  Load(blank, "A=1\n\nB=2\n");
  EXPECT_EQ(Lines(blank), (std::vector<String>{u"A=1", u"", u"B=2"}));
}

TEST_F(AppSettingsFile, LoadingReplacesTheContent) {
  TAppSettings store;
  store.SetStringProperty(u"", u"Old", u"1");
  Load(store, "New=2\r\n");
  EXPECT_EQ(Lines(store), (std::vector<String>{u"New=2"}));
  EXPECT_EQ(store.GetStringProperty(u"", u"Old"), u"");
}

TEST_F(AppSettingsFile, ANulCharacterEndsTheText) {
  TAppSettings store;
  // The s suffix builds a std::string with the literal's full length; a plain literal would be cut
  // at the NUL before it reached the file.
  Load(store, "A=1\r\nB=2\0C=3\r\n"s);
  EXPECT_EQ(Lines(store), (std::vector<String>{u"A=1", u"B=2"}));
}

TEST_F(AppSettingsFile, ANulIsNotedAsDamageWithItsLine) {
  const struct {
    std::string Bytes;
    const char16_t* Note;
  } cases[] = {
      {"A=1\r\nB=2\0C=3\r\n"s, u"Line 2 holds a NUL character; nothing from there on was read"},
      {"\0A=1\r\n"s, u"Line 1 holds a NUL character; nothing from there on was read"},
      {"A=1\r\n\0"s, u"Line 2 holds a NUL character; nothing from there on was read"},
      {"A=1\r\n"s, u""},
  };
  for (const auto& c : cases) {
    TAppSettings store;
    Load(store, c.Bytes);
    EXPECT_EQ(store.DamageNote(), c.Note) << c.Bytes;
  }
  // A later load without one forgets it.
  TAppSettings store;
  Load(store, "A\0"s);
  // The note describes the latest load, so a file without damage must clear the one before.
  Load(store, "A=1"s);
  EXPECT_EQ(store.DamageNote(), u"");
}

TEST_F(AppSettingsFile, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
  std::filesystem::create_directory(Utf8Encode(Path("dir.ini")));
  std::vector<const char*> names{"dir.ini"};
#ifndef _WIN32
  // A FIFO opened for reading in the ordinary way blocks until a writer appears, so a load that
  // did not guard against it would hang the test here.
  const std::string fifo = Utf8Encode(Path("fifo.ini"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  names.push_back("fifo.ini");
#endif
  for (const char* name : names) {
    TAppSettings store;
    store.SetStringProperty(u"", u"Kept", u"yes");
    EXPECT_THROW(store.LoadFromFile(Path(name)), EFOpenError) << name;  // and returns: no writer needed
    // The failed load has not emptied the store.
    EXPECT_EQ(Lines(store), (std::vector<String>{u"Kept=yes"}));
    try {
      // Saving puts a new file in place of whatever has the name, so a directory or FIFO has to be
      // refused explicitly.
      store.SaveToFile(Path(name));
      ADD_FAILURE() << name << " saved";
    } catch (const EFCreateError& e) {
      EXPECT_NE(e.Message().find(u", not a regular file"), String::npos) << Utf8Encode(e.Message());
    }
  }
#ifndef _WIN32
  struct stat st {};
  // Asks the file system itself: had the save replaced the FIFO, a regular file would be here now.
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
#endif
}

TEST_F(AppSettingsFile, InvalidUtf8FailsTheWholeLoadAndKeepsTheStore) {
  // One bad sequence fails the whole file, wherever it stands: several cases start with a good
  // line "A=1". Byte order marks of UTF-16 are not honoured; their bytes are simply invalid UTF-8.
  // The last case shows that the bytes behind a NUL are checked too, although their text would be
  // dropped.
  const std::string bad[] = {
      "A=1\r\nB=\xC3\x28\r\n"s,       // broken sequence
      "A=\xED\xA0\x80\r\n"s,          // encoded surrogate
      "A=\xC0\xAF\r\n"s,              // overlong
      "\xFF\xFE" "A\0=\0" "1\0"s,     // UTF-16 LE with its mark
      "\xFE\xFF\0A\0=\0" "1"s,        // UTF-16 BE with its mark
      "A=1\r\n\xF4\x90\x80\x80"s,     // beyond U+10FFFF
      "A=1\0\xFF"s,                   // invalid even after a NUL
  };
  for (const auto& bytes : bad) {
    TAppSettings store;
    store.SetStringProperty(u"", u"Kept", u"yes");
    try {
      Load(store, bytes);
      ADD_FAILURE() << "loaded";
    } catch (const EEncodingError& e) {
      EXPECT_EQ(e.Message(), u"No mapping for the Unicode character exists in the target multi-byte code page");
    }
    // The old entry is still there and the good lines ahead of the bad bytes have not been taken
    // over.
    EXPECT_EQ(Lines(store), (std::vector<String>{u"Kept=yes"}));
  }
}

TEST_F(AppSettingsFile, Utf16WithoutMarkReadsAsUtf8UpToItsFirstNul) {
  TAppSettings store;
  // NUL bytes are valid UTF-8, so nothing raises, and the text ends after "A". That leaves a line
  // without a separator, which no lookup finds. The literal is split because "\01" would be read
  // as a single octal escape.
  Load(store, "A\0=\0" "1\0"s);
  EXPECT_EQ(Lines(store), (std::vector<String>{u"A"}));
  EXPECT_EQ(store.GetStringProperty(u"", u"A"), u"");
}

TEST_F(AppSettingsFile, LinesWithoutSeparatorStayButAreNeverFound) {
  TAppSettings store;
  Load(store, "just text\r\nA=1\r\n=empty name\r\n");
  EXPECT_EQ(store.Strings()->Count(), 3);
  EXPECT_EQ(store.GetStringProperty(u"", u"just text"), u"");
  EXPECT_FALSE(store.PropertyExists(u"", u"just text"));
  // A line that starts with the separator has an empty name and is found under it.
  EXPECT_EQ(store.GetStringProperty(u"", u""), u"empty name");
  // Saving writes such lines back as they were read, so text that is not a setting survives a load
  // and a save.
  store.SaveToFile(Path("again.ini"));
  EXPECT_EQ(ReadBytes("again.ini"), "\xEF\xBB\xBFjust text\r\nA=1\r\n=empty name\r\n");
}

TEST_F(AppSettingsFile, TheLastOfDuplicateNamesWinsForReadingAndWriting) {
  TAppSettings store;
  Load(store, "A=1\r\nb=x\r\na=2\r\n");
  EXPECT_EQ(store.GetStringProperty(u"", u"A"), u"2");
  // The last line of the name is the one rewritten. The earlier "A=1" stays, hidden by it.
  store.SetStringProperty(u"", u"A", u"3");
  EXPECT_EQ(Lines(store), (std::vector<String>{u"A=1", u"b=x", u"A=3"}));
  // Just the last line is removed, so the lookup that follows finds the earlier "A=1" again.
  store.SetStringProperty(u"", u"a", u"");
  EXPECT_EQ(Lines(store), (std::vector<String>{u"A=1", u"b=x"}));
  EXPECT_EQ(store.GetStringProperty(u"", u"a"), u"1");
}

TEST_F(AppSettingsFile, HugeValuesAndBlanksSurviveUnchanged) {
  TAppSettings store;
  String huge(2'000'000, u'v');
  // This character takes three bytes in UTF-8, so from here on byte and character positions
  // differ.
  huge[1000] = u'\u4E2D';
  store.SetStringProperty(u"", u"Huge", huge);
  // Blanks around the name and the value are part of them: nothing is trimmed, and the name
  // without its blanks is not found.
  store.SetStringProperty(u"", u" Spaced ", u" value ");
  store.SaveToFile(Path("huge.ini"));
  TAppSettings back;
  back.LoadFromFile(Path("huge.ini"));
  EXPECT_EQ(back.GetStringProperty(u"", u"Huge"), huge);
  EXPECT_EQ(back.GetStringProperty(u"", u" Spaced "), u" value ");
  EXPECT_EQ(back.GetStringProperty(u"", u"Spaced"), u"");
}

TEST_F(AppSettingsFile, SavingReplacesALinkAtTheNameAndLeavesNoTemporaryFile) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: Windows lets only privileged programs make symbolic links";
#endif
  WriteBytes("elsewhere.txt", "precious");
  // The link carries the name that is about to be saved. Saving must replace the link itself and
  // not write through it into elsewhere.txt.
  fs::create_symlink(FDir / "elsewhere.txt", FDir / "ostrel.ini");
  TAppSettings store;
  store.SetStringProperty(u"", u"A", u"1");
  store.SaveToFile(Path("ostrel.ini"));
  EXPECT_EQ(ReadBytes("elsewhere.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink(FDir / "ostrel.ini"));
  EXPECT_EQ(ReadBytes("ostrel.ini"), "\xEF\xBB\xBF" "A=1\r\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(FDir)) names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted first. A temporary file left
  // behind would show up as a third name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"elsewhere.txt", "ostrel.ini"}));
}

TEST(AppSettingsOnAFullDisk, SavingKeepsTheOldFileWholeAndNamesIt) {
  test_support::TSmallFileSystem disk(64);
  // The test needs a small file system of its own and is skipped, with the reason, where none
  // could be mounted.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  std::ofstream(disk.Path("ostrel.ini"), std::ios::binary) << "\xEF\xBB\xBFOld=1\r\n";
  TAppSettings store;
  // 100,000 characters of one byte each are more than the 65,536 bytes the disk holds, so the
  // write must fail part of the way through.
  store.SetStringProperty(u"", u"Big", String(100'000, u'x'));
  const String name = Utf8Decode(disk.Path("ostrel.ini"));
  try {
    store.SaveToFile(name);
    FAIL() << "the disk holds 64 KiB";
  } catch (const EStreamError& e) {
    // The message has to name the file the caller asked for.
    EXPECT_NE(e.Message().find(u"\"" + name + u"\""), String::npos) << Utf8Encode(e.Message());
  }
  TAppSettings back;
  back.LoadFromFile(name);
  EXPECT_EQ(Lines(back), (std::vector<String>{u"Old=1"}));
  // The unfinished output is gone as well, so just the old file remains on the disk.
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"ostrel.ini"}));
}

TEST_F(AppSettingsFile, MissingFileRaisesTheOpenError) {
  TAppSettings store;
  EXPECT_THROW(store.LoadFromFile(Path("missing.ini")), EFOpenError);
}

TEST_F(AppSettingsFile, UnwritableFileRaisesTheCreateErrorNamingIt) {
  TAppSettings store;
  store.SetStringProperty(u"", u"A", u"1");
  // The first target lies in a folder that does not exist. The second is the scratch folder itself
  // with no file name behind it.
  for (const String& target : {Path("no-such-folder/ostrel.ini"), Path("")}) {
    try {
      store.SaveToFile(target);
      ADD_FAILURE() << Utf8Encode(target);
    } catch (const EFCreateError& e) {
      const String prefix = u"Cannot create file \"" + target + u"\". ";
      EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
      // Some text must follow the prefix, so the reason for the failure is not left empty. Its
      // wording is not pinned.
      EXPECT_GT(e.Message().size(), prefix.size());
    }
  }
}

}  // namespace
}  // namespace ostrel
