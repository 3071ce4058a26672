/*
 * Tests TLineReader over files and streams: decoding, line ends, the cutting of long lines,
 * counters, rewinding, file sharing, ownership and use by several threads. The file tests write
 * raw bytes into a scratch folder and open them with a reader. LineIndex counts the lines handed
 * out, so a rewind does not set it back, and reading at the end leaves it alone. EndOfLines has to
 * be asked before ReadLine, whose empty result can be a real line or the end.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "TextIoTestSupport.h"
#include "rtl/MemoryStream.h"
#include "rtl/StringList.h"
#include "support/SystemErrors.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {
namespace {

using namespace textio_test;
using Lines = std::vector<String>;

class LineReaderFile : public ::testing::Test {
 protected:
  // The filter is static, so without this reset it would also change the lines read by later
  // tests.
  void TearDown() override { TLineReader::ResetRejectChars(); }

  // Every line of a file of the given bytes, read in 1 KiB blocks as the window reads.
  Lines ReadFile(const std::string& bytes) {
    WriteBytes(dir.Path("in.txt"), bytes);
    TLineReader reader(dir.Name("in.txt"), 1024);
    Lines lines;
    while (!reader.EndOfLines()) lines.push_back(reader.ReadLine());
    EXPECT_EQ(reader.LineIndex(), static_cast<int32_t>(lines.size()));
    EXPECT_EQ(reader.ReadLine(), u"");
    EXPECT_EQ(reader.LineIndex(), static_cast<int32_t>(lines.size())) << "reading past the end does not count";
    return lines;
  }

  TScratchDir dir;
};

TEST_F(LineReaderFile, EncodingsAndLineEndsOfTheText) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // The two texts with NUL bytes give their length, since a plain literal would stop at the first
  // NUL. The UTF-16LE one is 2 bytes of mark and 4 units of 2 bytes, 10 in all. In the last case
  // each NUL ends a line, which leaves an empty one between a and b.
  const Case cases[] = {
      {"empty", "", {}},
      {"mark alone", "\xEF\xBB\xBF", {}},
      {"Windows ends", "a\r\nb\r\n", {u"a", u"b"}},
      {"UTF-8 mark", "\xEF\xBB\xBF" "a\r\n\xC3\xA9", {u"a", u"\u00E9"}},
      {"UTF-16LE mark", std::string("\xFF\xFE" "a\0\r\0\n\0\xE9\0", 10), {u"a", u"\u00E9"}},
      {"single-byte e acute", "caf\xE9\nnext", {u"caf\uFFFD", u"next"}},
      {"NUL run", std::string("a\0\0b", 4), {u"a", u"", u"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadFile(c.bytes), c.lines) << c.name;
}

TEST_F(LineReaderFile, RejectFilterAppliesToStreamLines) {
  // The filter names the characters to keep: a1b2 becomes 12.
  TLineReader::SetRejectChars(u"0-9");
  WriteBytes(dir.Path("in.txt"), "a1b2\nx3y4\n");
  TLineReader reader(dir.Name("in.txt"), 1024);
  EXPECT_EQ(reader.ReadLine(), u"12");
  String buffer;
  EXPECT_EQ(reader.ReadLineBuffer(buffer), 2);
  // The count of 2 leaves out the NUL that is put after the line.
  EXPECT_EQ(buffer.substr(0, 3), String(u"34\0", 3));
  EXPECT_EQ(reader.LineIndex(), 2);
  EXPECT_EQ(reader.ReadLineBuffer(buffer), 0);
  EXPECT_EQ(buffer[0], u'\0');
}

TEST_F(LineReaderFile, StreamSizeAndPositionFollowTheBlocksRead) {
  WriteBytes(dir.Path("in.txt"), "short\n" + std::string(4994, 'x'));
  TLineReader reader(dir.Name("in.txt"), 1024);
  EXPECT_EQ(reader.StreamSize(), 5000);
  EXPECT_EQ(reader.StreamPosition(), 0);
  EXPECT_EQ(reader.ReadLine(), u"short");
  // The position moves by whole blocks: the line took 6 of the 5000 bytes, but 1024 were read.
  EXPECT_EQ(reader.StreamPosition(), 1024);
  reader.Close();
  EXPECT_EQ(reader.StreamSize(), 0);
  EXPECT_EQ(reader.StreamPosition(), 0);
  EXPECT_TRUE(reader.EndOfLines());
}

TEST_F(LineReaderFile, CountsTheLinesItCutUntilClosed) {
  // Two lines over the cut (one of them into three pieces) among short ones; a rewind goes
  // on counting, as LineIndex does.
  WriteBytes(dir.Path("in.txt"), "a\n" + std::string(140000, 'x') + "\nb\n" + std::string(65536, 'y') + "\n" +
                                     std::string(65535, 'z') + "\n");
  TLineReader reader(dir.Name("in.txt"), 1024);
  // A piece holds at most 65535 characters: 140000 is 65535 + 65535 + 8930, and 65536 is 65535 +
  // 1. Exactly 65535 fits without a cut.
  const Lines expected = {u"a", String(65535, u'x'), String(65535, u'x'), String(8930, u'x'), u"b",
                          String(65535, u'y'), u"y", String(65535, u'z')};
  Lines lines;
  while (!reader.EndOfLines()) lines.push_back(reader.ReadLine());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(reader.TruncatedLineCount(), 2);
  reader.GotoBegin();
  reader.GotoNextLine();
  reader.GotoNextLine();
  // The second skip takes the first piece of the long line, which is enough to count it again: 2 +
  // 1.
  EXPECT_EQ(reader.TruncatedLineCount(), 3);
  reader.Close();
  EXPECT_EQ(reader.TruncatedLineCount(), 0);

  TStringList list;
  list.Add(String(70000, u'x'));
  TLineReader listReader(&list, false);
  EXPECT_EQ(listReader.ReadLine().size(), 70000u) << "a list's lines are never cut";
  EXPECT_EQ(listReader.TruncatedLineCount(), 0);
}

TEST_F(LineReaderFile, GotoBeginRereadsAndKeepsCounting) {
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    WriteBytes(dir.Path("in.txt"), mark + "one\ntwo\nthree\nfour\n");
    TLineReader reader(dir.Name("in.txt"), 1024);
    reader.GotoNextLine();
    EXPECT_EQ(reader.ReadLine(), u"two");
    EXPECT_EQ(reader.ReadLine(), u"three");
    EXPECT_EQ(reader.LineIndex(), 3);
    reader.GotoBegin();
    EXPECT_EQ(reader.ReadLine(), u"one") << "the mark is skipped again after a rewind";
    // Three lines before the rewind and one after it make 4.
    EXPECT_EQ(reader.LineIndex(), 4);
  }
}

TEST_F(LineReaderFile, OpeningErrorsAndSharing) {
  try {
    TLineReader reader(dir.Name("missing.txt"), 1024);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + dir.Name("missing.txt") + u"\". " + test_support::NoSuchFileText());
  }
  WriteBytes(dir.Path("in.txt"), "kept\n");
  TLineReader reader(dir.Name("in.txt"), 1024);
  TLineReader second(dir.Name("in.txt"), 1024);
  EXPECT_EQ(second.ReadLine(), u"kept") << "readers share the file";
  EXPECT_THROW(TLineWriter(dir.Name("in.txt"), false, u"", nullptr, 1024), EFCreateError);
  EXPECT_THROW(TLineWriter(dir.Name("in.txt"), true, u"", nullptr, 1024), EFOpenError);
  EXPECT_EQ(ReadBytes(dir.Path("in.txt")), "kept\n") << "a refused writer leaves the file as it was";
  // Either reader alone would still keep a writer out, so both have to close first.
  reader.Close();
  second.Close();
  EXPECT_NO_THROW(TLineWriter(dir.Name("in.txt"), true, u"", nullptr, 1024));
}

TEST(LineReaderStream, StreamIsFreedOnlyWhenOwned) {
  TMemoryStream kept;
  kept.Write("a\nb\n", 4);
  kept.SetPosition(2);
  {
    TLineReader reader(&kept, 0, false);
    EXPECT_EQ(reader.ReadLine(), u"b") << "reading starts at the stream's position";
    reader.Close();
    EXPECT_TRUE(reader.EndOfLines());
  }
  EXPECT_EQ(kept.Size(), 4);

  // The counter is static and may hold counts from earlier tests.
  TRecordingStream::Destroyed = 0;
  { TLineReader reader(new TRecordingStream(), 0, true); }
  EXPECT_EQ(TRecordingStream::Destroyed, 1);

  try {
    TLineReader reader(static_cast<TStream*>(nullptr), 0, false);
    FAIL();
  } catch (const EArgumentNilException& e) {
    EXPECT_EQ(e.Message(), u"Parameter Stream cannot be nil");
  }
}

TEST(LineReaderStream, ThreadSafeReaderHandsEachLineToExactlyOneThread) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + "\n";
  TLineReader reader(MemoryStreamOf(text), 128, true);
  reader.SetThreadSafe(true);
  std::vector<std::vector<String>> got(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      String buffer;
      while (!reader.EndOfLines()) {
        const int32_t n = reader.ReadLineBuffer(buffer);
        // Another thread may take the last line between EndOfLines and this read, which then
        // returns 0. No line of the text is empty, so skipping 0 loses nothing.
        if (n > 0) got[t].push_back(buffer.substr(0, static_cast<size_t>(n)));
      }
    });
  for (auto& t : threads) t.join();
  std::set<String> all;
  size_t total = 0;
  for (const auto& g : got) {
    total += g.size();
    all.insert(g.begin(), g.end());
  }
  // The total would show a lost line, the set a line handed out twice; only both at 20000 prove
  // one thread per line.
  EXPECT_EQ(total, 20000u);
  EXPECT_EQ(all.size(), 20000u);
  EXPECT_EQ(reader.LineIndex(), 20000);
}

}  // namespace
}  // namespace ostrel
