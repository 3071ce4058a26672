/*
 * Tests the line reader and writer over string lists held in memory. The reader follows the list
 * as it stands at each call, and the writer adds to it directly, so the tests can look at the list
 * between calls. The last flag of either constructor passes ownership: with true the object frees
 * the list, and the test must not touch it after Close. LineIndex counts the lines read or written
 * through the object, not those in the list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {
namespace {

// Every test leaves the process-wide filter switched off.
class LineReaderList : public ::testing::Test {
 protected:
  void TearDown() override { TLineReader::ResetRejectChars(); }

  // Makes a list on the heap for the reader to own, so callers pass true with it.
  static TStringList* Lines(std::initializer_list<const char16_t*> items) {
    auto* list = new TStringList();
    for (const char16_t* s : items) list->Add(s);
    return list;
  }
};

TEST_F(LineReaderList, ReadsEveryLineThenReportsTheEnd) {
  TLineReader reader(Lines({u"one", u"", u"three"}), true);
  std::vector<String> read;
  while (!reader.EndOfLines()) read.push_back(reader.ReadLine());
  EXPECT_EQ(read, (std::vector<String>{u"one", u"", u"three"}));
  EXPECT_EQ(reader.LineIndex(), 3);
  EXPECT_EQ(reader.ReadLine(), u"");
  EXPECT_EQ(reader.LineIndex(), 3) << "reading past the end does not advance";
}

TEST_F(LineReaderList, EmptyAndClosedReadersAreAtTheEnd) {
  TLineReader empty(Lines({}), true);
  EXPECT_TRUE(empty.EndOfLines());
  EXPECT_EQ(empty.ReadLine(), u"");
  EXPECT_EQ(empty.LineIndex(), 0);

  TLineReader reader(Lines({u"a"}), true);
  reader.Close();
  // A second Close must do nothing, as the owned list is already gone.
  reader.Close();
  EXPECT_TRUE(reader.EndOfLines());
  EXPECT_EQ(reader.ReadLine(), u"");
}

TEST_F(LineReaderList, SeesLinesAddedAfterCreationAndRewinds) {
  TStringList list;
  list.Add(u"a");
  TLineReader reader(&list, false);
  EXPECT_EQ(reader.ReadLine(), u"a");
  list.Add(u"b");
  // The reader was at the end until b was added; the end is judged by the current list, not by its
  // size at creation.
  EXPECT_FALSE(reader.EndOfLines());
  reader.GotoNextLine();
  EXPECT_EQ(reader.LineIndex(), 2);
  reader.GotoNextLine();
  EXPECT_EQ(reader.LineIndex(), 2);
  reader.GotoBegin();
  EXPECT_EQ(reader.ReadLine(), u"a");
  reader.Close();
  EXPECT_EQ(list.Count(), 2) << "a list the reader does not own survives Close";
}

TEST_F(LineReaderList, ReadLineBufferGrowsButNeverShrinksTheBuffer) {
  TLineReader reader(Lines({u"abcdef", u"xy"}), true);
  String buffer;
  EXPECT_EQ(reader.ReadLineBuffer(buffer), 6);
  EXPECT_EQ(buffer.size(), 7u);
  EXPECT_EQ(buffer.substr(0, 7), String(u"abcdef\0", 7));
  EXPECT_EQ(reader.ReadLineBuffer(buffer), 2);
  EXPECT_EQ(buffer.size(), 7u);
  EXPECT_EQ(buffer.substr(0, 3), String(u"xy\0", 3));
  EXPECT_EQ(buffer.substr(3), String(u"def\0", 4)) << "the rest of the longer line stays";
  EXPECT_EQ(reader.ReadLineBuffer(buffer), 0);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(reader.LineIndex(), 2);

  String untouched;
  EXPECT_EQ(reader.ReadLineBuffer(untouched), 0);
  // At the end an empty buffer is not even grown for a NUL, so the returned count is what to go
  // by.
  EXPECT_TRUE(untouched.empty());
}

TEST_F(LineReaderList, RejectFilterKeepsOnlyTheAllowedCharacters) {
  struct Case {
    const char16_t* allowed;
    const char16_t* line;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"a-z0-9", u"Ab-1c", u"b1c"},
      {u"", u"Ab-1c", u"Ab-1c"},
      {u"z-a", u"Ab-1c", u""},
      {u"a-", u"a-b-a", u"a--a"},
      {u"\\t", u"a\tb\t", u"\t\t"},
      {u"\\-", u"a-b", u"-"},
      {u"\\n\\r", u"x\r\ny", u"\r\n"},
      {u"ab\\", u"abc\\", u"ab"},
      {u"a\\", u"a\\", u"a"},
      {u"\\a-\\c", u"abcd", u"abc"},
      {u"0-9-", u"1-2x", u"1-2"},
  };
  for (const auto& c : cases) {
    TLineReader::SetRejectChars(c.allowed);
    EXPECT_TRUE(TLineReader::RejectCharsActive());
    TLineReader reader(Lines({c.line, c.line}), true);
    EXPECT_EQ(reader.ReadLine(), c.expected) << Utf8Encode(c.allowed);
    String buffer;
    const int32_t n = reader.ReadLineBuffer(buffer);
    // With z-a the count is 0 although a line was read, so a 0 does not prove the end.
    EXPECT_EQ(String(buffer.data(), static_cast<size_t>(n)), c.expected) << Utf8Encode(c.allowed);
    EXPECT_EQ(buffer[static_cast<size_t>(n)], u'\0');
  }
  TLineReader::ResetRejectChars();
  TLineReader reader(Lines({u"Ab-1c"}), true);
  EXPECT_EQ(reader.ReadLine(), u"Ab-1c");
}

TEST_F(LineReaderList, ThreadSafeReaderHandsEachLineToExactlyOneThread) {
  auto* list = new TStringList();
  for (int i = 0; i < 20000; ++i) list->Add(IntToStr(i));
  TLineReader reader(list, true);
  reader.SetThreadSafe(true);
  std::vector<std::vector<String>> got(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      while (!reader.EndOfLines()) {
        String s = reader.ReadLine();
        // An empty string here means that another thread took the last line after EndOfLines was
        // asked; the numbers in the list are never empty.
        if (!s.empty()) got[t].push_back(std::move(s));
      }
    });
  for (auto& t : threads) t.join();
  std::set<String> all;
  size_t total = 0;
  for (const auto& g : got) {
    total += g.size();
    all.insert(g.begin(), g.end());
  }
  EXPECT_EQ(total, 20000u);
  EXPECT_EQ(all.size(), 20000u);
  EXPECT_EQ(reader.LineIndex(), 20000);
}

TEST(LineWriterList, ReplaceEmptiesTheListAndAppendKeepsIt) {
  TStringList list;
  for (const char16_t* s : {u"1", u"2", u"3"}) list.Add(s);
  {
    TLineWriter writer(&list, true, nullptr, false);
    EXPECT_EQ(list.Count(), 3);
    writer.WriteLine(u"4");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Get(3), u"4");
    EXPECT_EQ(writer.LineIndex(), 1);
  }
  // The list is emptied by the constructor, before a line is written.
  TLineWriter writer(&list, false, nullptr, false);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(writer.LineIndex(), 0);
}

TEST(LineWriterList, SubstringFormTakesTheOneBasedRangeClipped) {
  TStringList list;
  TLineWriter writer(&list, false, nullptr, false);
  // The four calls give bcd, bc, an empty line and ab. A count past the end is cut to what is
  // there, a start past the end still writes a line, and a start of 0 is taken as 1 with the full
  // count of 2.
  writer.WriteLine(u"abcdef", 2, 3);
  writer.WriteLine(u"abc", 2, 10);
  writer.WriteLine(u"abc", 5, 1);
  writer.WriteLine(u"abc", 0, 2);
  list.SetLineBreak(u"|");
  EXPECT_EQ(list.Text(), u"bcd|bc||ab|");
  EXPECT_EQ(writer.LineIndex(), 4);
}

TEST(LineWriterList, WriteLinesClearAndClose) {
  TStringList source;
  source.Add(u"x");
  source.Add(u"y");
  auto* target = new TStringList();
  TLineWriter writer(target, false, nullptr, true);
  writer.WriteLines(&source);
  EXPECT_EQ(target->Count(), 2);
  writer.Clear();
  EXPECT_EQ(target->Count(), 0);
  EXPECT_EQ(writer.LineIndex(), 2) << "Clear keeps the count of lines written";

  const TDateTime before = writer.LastWriteTime();
  writer.Close();  // frees the owned list
  writer.Close();
  // After Close a line is dropped without an error and not counted.
  writer.WriteLine(u"ignored");
  EXPECT_EQ(writer.LineIndex(), 2);
  EXPECT_GE(writer.LastWriteTime(), before);
}

TEST(LineWriterList, CloseLeavesAListItDoesNotOwn) {
  TStringList list;
  {
    TLineWriter writer(&list, false, nullptr, false);
    writer.WriteLine(u"kept");
  }
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), u"kept");
}

TEST(LineWriterList, ThreadSafeWriterNeverLosesALine) {
  TStringList list;
  TLineWriter writer(&list, false, nullptr, false);
  writer.SetThreadSafe(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // The factor keeps the threads' numbers apart: thread 1 writes 100000 to 104999, thread 2
      // starts at 200000.
      for (int i = 0; i < 5000; ++i) writer.WriteLine(IntToStr(t * 100000 + i));
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(list.Count(), 20000);
  EXPECT_EQ(writer.LineIndex(), 20000);
}

TEST(LineWriterList, DefaultsOfANewWriter) {
  TStringList list;
  TLineWriter writer(&list, false, nullptr, false);
  // CR LF is the default on POSIX as well, since the test makes no exception for it.
  EXPECT_EQ(writer.LineBreak(), u"\r\n");
  EXPECT_FALSE(writer.WriteBOM());
  EXPECT_FALSE(writer.AutoFlush());
  EXPECT_FALSE(writer.ThreadSafe());
  EXPECT_EQ(writer.Data(), nullptr);
  EXPECT_NE(dynamic_cast<TFixedUTF8Encoding*>(writer.Encoding()), nullptr) << "an own tolerant UTF-8 by default";
  EXPECT_NE(writer.Encoding(), GetFixedUTF8Encoding());
}

}  // namespace
}  // namespace ostrel
