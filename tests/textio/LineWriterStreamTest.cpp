/*
 * Drives the line writer against real files and in-memory streams and compares the resulting
 * bytes, line counts and error texts with expected values. The file tests prepare old content in a
 * scratch folder, write through a writer, close it, and read the file back; several also count the
 * folder's entries to catch stray temporary files. The stream tests look at what reaches the
 * stream at each step, since there the buffer size decides when bytes leave the writer. The two
 * differ at the end of life: a writer freed without Close discards its work on a file, but hands
 * its waiting lines to a given stream.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "TextIoTestSupport.h"
#include "rtl/HandleStream.h"
#include "rtl/MemoryStream.h"
#include "rtl/WriteBehind.h"
#include "support/FileSizeLimit.h"
#include "support/SmallFileSystem.h"
#include "support/SystemErrors.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {
namespace {

using namespace textio_test;

// Kept as raw bytes because the tests compare whole files byte for byte, so a missing or doubled
// mark shows up as a difference.
const std::string kBOM = "\xEF\xBB\xBF";

// A write-behind window so small that every write of a test passes one.
constexpr int64_t kSmallWindow = 4096;

// GoogleTest constructs this fixture anew for each test, so a file left by one test body is not an
// input of the next.
class LineWriterFile : public ::testing::Test {
 protected:
  // Writes the lines into a file that holds Before (or none when Before is null) and
  // returns the bytes of the file afterwards.
  std::string Write(const char* before, bool append, bool bom, std::initializer_list<const char16_t*> lines) {
    // Removing first is what makes a null Before mean "no file": one test calls Write many times,
    // and the previous result would otherwise still be there.
    std::filesystem::remove(dir.Path("out.txt"));
    if (before) WriteBytes(dir.Path("out.txt"), before);
    TLineWriter writer(dir.Name("out.txt"), append, u"", nullptr, 1024);
    writer.SetWriteBOM(bom);
    for (const char16_t* line : lines) writer.WriteLine(line);
    EXPECT_EQ(writer.LineIndex(), static_cast<int32_t>(lines.size())) << "the count starts at 0, also when appending";
    // The lines may still wait in the 1024-byte buffer, so the file is complete only after Close.
    writer.Close();
    return ReadBytes(dir.Path("out.txt"));
  }

  // Replacing and appending to Path, which holds a line, Lines lines of 1000 characters that
  // cannot all be written: the failure is reported with Reason and the file's name, the file
  // keeps its bytes, no other file is left in its folder, and the writer never reports success.
  void ExpectFailedWrite(const std::string& Path, int64_t Window, int Lines, const String& Reason) {
    // The error message quotes the name as a String, while the file helpers take the UTF-8 path,
    // so both forms are needed.
    const String name = Utf8Decode(Path);
    const String line(1000, u'x');
    for (const bool append : {false, true}) {
      SCOPED_TRACE(append ? "append" : "replace");
      // Restored in each pass, so the append pass does not depend on what the replace pass left.
      WriteBytes(Path, "old\r\n");
      // Each line takes 1002 bytes with its CR LF, so the fifth one overflows the 4096-byte
      // buffer. The failure can therefore surface in WriteLine as well as in Close, and both stand
      // inside the try.
      TLineWriter writer(name, append, u"", nullptr, 4096);
      writer.SetWriteBehind(Window);
      try {
        for (int i = 0; i < Lines; ++i) writer.WriteLine(line);
        writer.Close();
        ADD_FAILURE() << "all lines were written";
      } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), u"Cannot write file \"" + name + u"\". " + Reason);
      }
      EXPECT_EQ(ReadBytes(Path), "old\r\n");
      const auto folder = std::filesystem::path(Path).parent_path();
      // Expecting exactly one entry requires that Path lies in a folder of its own; a caller that
      // keeps another file there would fail here.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no file left behind";
      EXPECT_THROW(writer.Close(), EWriteError) << "a writer that lost its file never reports success";
    }
  }

  // Tests that count directory entries rely on this folder holding nothing but what they put there
  // themselves.
  TScratchDir dir;
};

TEST_F(LineWriterFile, ReplaceAppendAndTheByteOrderMark) {
  // Far longer than the three bytes that replace it, so a writer that overwrote without cutting
  // the file would leave 97 old bytes visible. It must outlive the table, which keeps its c_str
  // pointer.
  const std::string hundred(100, 'o');
  struct Case {
    const char* name;
    const char* before;
    bool append, bom;
    std::string after;
  };
  // The mark depends on the file being empty, not on the mode: appending to "" gets it, appending
  // to "old\r\n" does not, although both ask for it.
  const Case cases[] = {
      {"replace", hundred.c_str(), false, false, "x\r\n"},
      {"replace with mark", hundred.c_str(), false, true, kBOM + "x\r\n"},
      {"append to text, mark wanted", "old\r\n", true, true, "old\r\nx\r\n"},
      {"append to an empty file", "", true, true, kBOM + "x\r\n"},
      {"append to no file", nullptr, true, false, "x\r\n"},
      {"new file with mark", nullptr, false, true, kBOM + "x\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(c.before, c.append, c.bom, {u"x"}), c.after) << c.name;
  EXPECT_EQ(Write("old", true, true, {u"a", u"b", u"c"}), "old\r\na\r\nb\r\nc\r\n") << "the old last line is ended first";
  EXPECT_EQ(Write(hundred.c_str(), false, true, {}), "") << "no line, no mark: the file is left empty";
}

// A line appended to a file whose last line has no break is a line of its own: the writer's
// line break ends the old one first, however the writer appends and writes.
TEST_F(LineWriterFile, AppendingEndsAnUnendedLastLineFirst) {
  struct Case {
    const char* name;
    std::string before, after;
  };
  // A lone CR counts as a finished line, so "old\r" gets no extra break. A file with only the mark
  // has no line to end, although its last byte is no break.
  const Case cases[] = {
      {"no break", "old", "old\nx\n"},
      {"LF", "old\n", "old\nx\n"},
      {"CR LF", "old\r\n", "old\r\nx\n"},
      {"CR alone", "old\r", "old\rx\n"},
      {"only the mark", kBOM, kBOM + "x\n"},
      {"mark and a line", kBOM + "old", kBOM + "old\nx\n"},
  };
  for (const char16_t* temp : {u"", u".tmp"}) {
    for (const bool encoded : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (*temp ? ", by way of a temporary file" : ", in place") +
                     (encoded ? ", as encoded lines" : ""));
        WriteBytes(dir.Path("out.txt"), c.before);
        TLineWriter writer(dir.Name("out.txt"), true, temp, nullptr, 1024);
        // LF instead of the default shows whose break is whose: an old CR LF stays as it was, and
        // an added one is the writer's own LF.
        writer.SetLineBreak(u"\n");
        // Two bytes holding one line, ready encoded. This path skips the encoding of a String but
        // must end the old line just as WriteLine does.
        if (encoded)
          writer.WriteEncodedLines(reinterpret_cast<const uint8_t*>("x\n"), 2, 1);
        else
          writer.WriteLine(u"x");
        writer.Close();
        EXPECT_EQ(ReadBytes(dir.Path("out.txt")), c.after);
      }
    }
  }
  // Nothing appended, nothing changed.
  WriteBytes(dir.Path("out.txt"), "old");
  TLineWriter writer(dir.Name("out.txt"), true, u"", nullptr, 1024);
  writer.Close();
  EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "old");
  // In UTF-16 the break is looked for as UTF-16.
  TUnicodeEncoding utf16;
  // The explicit length is needed because the text contains zero bytes. In UTF-16LE the file ends
  // in 0A 00, so a look at the last byte alone would miss the break and add a second one. Expected
  // are the 4 old bytes plus 2 each for x, CR and LF, 10 in all.
  WriteBytes(dir.Path("out.txt"), std::string("o\0\n\0", 4));
  TLineWriter wide(dir.Name("out.txt"), true, u"", &utf16, 1024);
  wide.WriteLine(u"x");
  wide.Close();
  EXPECT_EQ(ReadBytes(dir.Path("out.txt")), std::string("o\0\n\0x\0\r\0\n\0", 10));
}

// While a writer holds its file no second one starts, whether or not the file was there
// when the first began; a first writer freed without Close leaves no file it made.
TEST_F(LineWriterFile, ASecondWriterIsRefusedWhetherOrNotTheFileExisted) {
  for (const bool existed : {true, false}) {
    for (const bool firstAppends : {false, true}) {
      for (const bool secondAppends : {false, true}) {
        SCOPED_TRACE(std::string(existed ? "a file" : "no file") + (firstAppends ? ", appended" : ", replaced") +
                     (secondAppends ? ", then appended" : ", then replaced"));
        std::filesystem::remove(dir.Path("out.txt"));
        if (existed) WriteBytes(dir.Path("out.txt"), "old\r\n");
        {
          // The first writer stays open across the attempt below; its line is still in the buffer,
          // so the refusal must come from holding the file, not from its content.
          TLineWriter first(dir.Name("out.txt"), firstAppends, u"", nullptr, 1024);
          first.WriteLine(u"first");
          try {
            TLineWriter second(dir.Name("out.txt"), secondAppends, u"", nullptr, 1024);
            ADD_FAILURE() << "a second writer started";
          } catch (const EFileStreamError& e) {
            // The catch takes the common type because the refusal can come from creating or from
            // opening, depending on how the second writer starts. The text is looked up per
            // platform.
            EXPECT_NE(e.Message().find(test_support::SharingViolationText()), String::npos) << Utf8Encode(e.Message());
          }
          first.Close();
        }
        // Old text is expected only when there was a file and the first writer appended; in the
        // other three combinations the first line stands alone.
        EXPECT_EQ(ReadBytes(dir.Path("out.txt")), (existed && firstAppends ? "old\r\n" : "") + std::string("first\r\n"));
      }
    }
  }
  std::filesystem::remove(dir.Path("out.txt"));
  // Both passes start without a file, so whatever a writer freed here leaves would show in the
  // count below.
  for (const bool append : {false, true}) {
    TLineWriter unfinished(dir.Name("out.txt"), append, u"", nullptr, 1024);
    unfinished.WriteLine(u"lost");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 0) << "no file is left";
}

TEST_F(LineWriterFile, TemporaryFileReplacesTheTargetAtClose) {
  // A link planted at the name earlier writers used for their temporary file leads nowhere.
  // (POSIX: Windows keeps symbolic links and permission bits from ordinary programs.)
  WriteBytes(dir.Path("victim.txt"), "victim");
#ifndef _WIN32
  // A writer that opened this fixed name would follow the link and write into victim.txt, which is
  // checked after each pass.
  std::filesystem::create_symlink(dir.Path("victim.txt"), dir.Path("out.txt.tmp"));
#endif
  for (const bool append : {false, true}) {
    WriteBytes(dir.Path("out.txt"), "old\r\n");
#ifndef _WIN32
    // An unusual mode, so a replacement file created with default permissions would be noticed: it
    // has to take over the mode of the file it replaces.
    std::filesystem::permissions(dir.Path("out.txt"), std::filesystem::perms(0604));
#endif
    {
      // "new" with its break is 5 bytes and overflows the 4-byte buffer, so output is really on
      // its way before Close; it just must not be in the target.
      TLineWriter writer(dir.Name("out.txt"), append, u".tmp", nullptr, 4);
      writer.WriteLine(u"new");
      writer.Flush();
      EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "old\r\n") << "the target is untouched until Close";
      writer.Close();
      // The second Close must find nothing left to do; the temporary file has already taken the
      // target's place.
      writer.Close();
    }
    EXPECT_EQ(ReadBytes(dir.Path("out.txt")), append ? "old\r\nnew\r\n" : "new\r\n");
#ifndef _WIN32
    EXPECT_EQ(static_cast<int>(std::filesystem::status(dir.Path("out.txt")).permissions() & std::filesystem::perms::mask),
              0604);
#endif
    EXPECT_EQ(ReadBytes(dir.Path("victim.txt")), "victim");
  }
}

// Leaving by an exception runs the destructor without Close, which for a file means giving up the
// output instead of completing it.
TEST_F(LineWriterFile, WriterFreedWithoutCloseChangesNothing) {
  struct Case {
    const char* name;
    bool append;
    const char16_t* temp;
  };
  // The buffer holds 4 bytes, so the long line overflows it before the throw. Appending in place
  // is the hard case, because there is no separate file to throw away.
  const Case cases[] = {{"replace", false, u""}, {"append in place", true, u""}, {"append by way of a temporary file", true, u".tmp"}};
  for (const auto& c : cases) {
    WriteBytes(dir.Path("out.txt"), "old\r\n");
    try {
      TLineWriter writer(dir.Name("out.txt"), c.append, c.temp, nullptr, 4);
      writer.WriteLine(u"partial output of a run that fails");
      throw std::runtime_error("the run fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "old\r\n") << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 1) << c.name << ": no file left behind";
  }
}

TEST_F(LineWriterFile, FullDiskKeepsTheOldFileAndReportsItsName) {
  test_support::TSmallFileSystem disk(64);
  // Without the mounted small file system there is no full disk to test, so the test is skipped
  // with the reason instead of passing silently.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  for (const int64_t window : {DefaultWriteBehindWindow, kSmallWindow}) {
    SCOPED_TRACE("write-behind window " + std::to_string(window));
    // 100 lines of 1002 bytes make 100,200 bytes; the test depends on that not fitting on the
    // disk.
    ExpectFailedWrite(disk.Path("out.txt"), window, 100, u"No space left on device");
  }
}

// Writing behind changes no byte of the file, whatever the way in: replacing, appending in
// place or by way of a temporary file, with a mark, CR LF or LF, line by line or as encoded
// blocks larger than the buffer.
TEST_F(LineWriterFile, WritingBehindChangesNoByte) {
  std::vector<String> lines;
  for (int i = 0; i < 600; ++i) lines.push_back(String(static_cast<size_t>(i % 150), static_cast<char16_t>(u'a' + i % 26)) + u"\u00e9");
  struct Case {
    const char* name;
    const char* before;  // null: no file
    bool append, bom, encoded;
    const char16_t *temp, *lineBreak;
  };
  const Case cases[] = {
      {"replace", "old\r\n", false, false, false, u"", u"\r\n"},
      {"replace with a mark, LF", "old\r\n", false, true, false, u"", u"\n"},
      {"new file, encoded blocks", nullptr, false, false, true, u"", u"\r\n"},
      {"append in place to an unended line", "old", true, false, false, u"", u"\r\n"},
      {"append in place, encoded blocks", "old\n", true, false, true, u"", u"\n"},
      {"append by way of a temporary file, mark", "", true, true, false, u".tmp", u"\r\n"},
      {"append by way of a temporary file to a long file", nullptr, true, false, true, u".tmp", u"\n"},
  };
  // Larger than the window and the buffer, so carrying the old content over into the temporary
  // file crosses both many times.
  const std::string longOld(100000, 'o');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null Before has two meanings in the table: with append it stands for this long file,
    // without it for no file.
    const bool longBefore = c.before == nullptr && c.append;
    std::string expected = !c.append ? "" : c.before ? c.before : longOld + "\n";
    // The expected bytes are built in the writer's order: old content, then the mark if there is
    // none, then a break if the last line is unended. For "old" and CR LF that gives "old\r\n"
    // before the first new line.
    if (c.bom && expected.empty()) expected = kBOM;
    if (c.append && !expected.empty() && expected.back() != '\n' && expected != kBOM) expected += Utf8Encode(c.lineBreak);
    std::string encoded;
    // Built once and used twice, as the tail of the expected file and as the source of the encoded
    // blocks.
    for (const String& line : lines) encoded += Utf8Encode(line) + Utf8Encode(c.lineBreak);
    expected += encoded;
    for (const int64_t window : {int64_t{0}, kSmallWindow}) {
      std::filesystem::remove(dir.Path("out.txt"));
      if (c.before) WriteBytes(dir.Path("out.txt"), c.before);
      if (longBefore) WriteBytes(dir.Path("out.txt"), longOld + "\n");
      TLineWriter writer(dir.Name("out.txt"), c.append, c.temp, nullptr, 1000);
      writer.SetWriteBehind(window);
      writer.SetWriteBOM(c.bom);
      writer.SetLineBreak(c.lineBreak);
      if (c.encoded) {
        // Blocks of 50 lines, each larger than the buffer: they go to the file as they are.
        size_t at = 0;
        for (size_t i = 0; i < lines.size(); i += 50) {
          size_t size = 0;
          for (size_t k = i; k < i + 50; ++k) size += Utf8Encode(lines[k]).size() + Utf8Encode(c.lineBreak).size();
          writer.WriteEncodedLines(reinterpret_cast<const uint8_t*>(encoded.data() + at), size, 50);
          at += size;
        }
      } else {
        for (const String& line : lines) writer.WriteLine(line);
      }
      writer.Close();
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files, which can exceed
      // 100,000 bytes each.
      EXPECT_TRUE(ReadBytes(dir.Path("out.txt")) == expected) << "window " << window;
    }
  }
#ifndef _WIN32
  // Over a descriptor of its own that appends, as standard output may be.
  WriteBytes(dir.Path("out.txt"), "old\n");
  // With O_APPEND the system puts each write at the end of the file, whatever position the writer
  // believes it is at.
  const int fd = ::open(dir.Path("out.txt").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  {
    // The final true hands the stream object to the writer, while the descriptor remains the
    // test's. The inner scope frees the writer before the descriptor is closed.
    TLineWriter writer(new THandleStream(fd, dir.Name("out.txt")), true, nullptr, 1000, true);
    writer.SetWriteBehind(kSmallWindow);
    for (const String& line : lines) writer.WriteLine(line);
    writer.Close();
  }
  ::close(fd);
  std::string expected = "old\n";
  for (const String& line : lines) expected += Utf8Encode(line) + "\r\n";
  EXPECT_TRUE(ReadBytes(dir.Path("out.txt")) == expected) << "appending descriptor";
#endif
}

#ifndef _WIN32
// A write that fails on a file of an ordinary file system, while windows of it are on their
// way to the disk, is reported as any failed write, and the target keeps its bytes.
TEST_F(LineWriterFile, FailedWriteBehindTheWindowsIsReported) {
  // 1000 lines of 1002 bytes are 1,002,000, far above 256 * 1024 = 262,144, which is itself 64
  // windows of 4096. So many windows are under way before the write that fails.
  const test_support::TFileSizeLimit limit(256 * 1024);
  ExpectFailedWrite(dir.Path("out.txt"), kSmallWindow, 1000, u"File too large");
}
#endif

TEST_F(LineWriterFile, FilesThatCannotBeWritten) {
  const String missingFolder = dir.Name("no/such/folder/out.txt");
  try {
    TLineWriter writer(missingFolder, false, u"", nullptr, 1024);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create file \"" + missingFolder + u"\". " + test_support::NoSuchFolderText());
  }

  // A second writer is refused and leaves the first one's file alone.
  WriteBytes(dir.Path("out.txt"), "old");
  TLineWriter first(dir.Name("out.txt"), false, u"", nullptr, 1024);
  first.WriteLine(u"first");
  // Puts the first writer's line beyond its buffer, so a refused writer that truncated or replaced
  // the file would destroy visible data.
  first.Flush();
  EXPECT_THROW(TLineWriter(dir.Name("out.txt"), false, u"", nullptr, 1024), EFCreateError);
  EXPECT_THROW(TLineWriter(dir.Name("out.txt"), true, u".tmp", nullptr, 1024), EFCreateError);
  // Appending in place opens the existing file, hence the open error; replacing and the temporary
  // file both have to create one, hence the create error above.
  EXPECT_THROW(TLineWriter(dir.Name("out.txt"), true, u"", nullptr, 1024), EFOpenError);
  EXPECT_THROW(TLineReader(dir.Name("out.txt"), 1024), EFOpenError) << "nobody reads a file while it is written";
  first.Close();
  EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "first\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 1) << "refused writers leave no file";

  // On Linux this device refuses every write for lack of space; elsewhere it is normally absent
  // and the part is skipped. The 6 bytes fit in the buffer, so the error appears at Close.
  if (std::filesystem::exists("/dev/full")) {
    TLineWriter full(u"/dev/full", false, u"", nullptr, 1024);
    full.WriteLine(u"lost");
    try {
      full.Close();
      FAIL() << "a failed write is reported";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), u"Cannot write file \"/dev/full\". No space left on device");
    }
  }
}

TEST(LineWriterStream, BufferReachesTheStreamInWholeBlocks) {
  // The writer owns the stream, so this pointer is valid only while the writer lives, here to the
  // end of the test.
  auto* stream = new TRecordingStream();
  TLineWriter writer(stream, false, nullptr, 4, true);
  writer.WriteLine(u"abcdefgh");
  // The line is 10 bytes with its CR LF: two full blocks of 4 leave at once, and the last 2 wait
  // for Flush.
  EXPECT_EQ(stream->Writes, (std::vector<int32_t>{4, 4}));
  writer.Flush();
  EXPECT_EQ(stream->Writes, (std::vector<int32_t>{4, 4, 2}));
  EXPECT_EQ(BytesOf(*stream), "abcdefgh\r\n");

  auto* lines = new TRecordingStream();
  TLineWriter buffered(lines, false, nullptr, 1024, true);
  buffered.WriteLine(u"one");
  EXPECT_TRUE(lines->Writes.empty()) << "a line that fits waits in the buffer";
  // Affects the next WriteLine, which sends "one" along with "two" because both are in the buffer
  // by then.
  buffered.SetAutoFlush(true);
  buffered.WriteLine(u"two");
  EXPECT_EQ(BytesOf(*lines), "one\r\ntwo\r\n");
}

TEST(LineWriterStream, LineBreakEncodingAndSubstrings) {
  TMemoryStream lf;
  {
    // The false at the end leaves the stream with the caller. The writer is freed at the end of
    // the block, which writes the waiting lines before they are compared.
    TLineWriter writer(&lf, false, nullptr, 0, false);
    writer.SetLineBreak(u"\n");
    writer.WriteLine(u"a");
    writer.WriteLine(u"b");
  }
  EXPECT_EQ(BytesOf(lf), "a\nb\n");

  TMemoryStream wide;
  {
    TLineWriter writer(&wide, false, TEncoding::Unicode(), 0, false);
    writer.SetWriteBOM(true);
    writer.WriteLine(u"x");
  }
  // Two bytes of mark, then two each for x, CR and LF. The length must be given, because the zero
  // bytes would end the literal early.
  EXPECT_EQ(BytesOf(wide), std::string("\xFF\xFEx\0\r\0\n\0", 8));

  TMemoryStream parts;
  TLineWriter writer(&parts, false, nullptr, 0, false);
  // Start counts from 1 and in characters, not bytes: 2, 3 of "abcdef" is "bcd", and the two-byte
  // é below counts as one. A count of 0 still writes an empty line.
  writer.WriteLine(u"abcdef", 2, 3);
  writer.WriteLine(u"\u00E9ab", 2, 2);
  writer.WriteLine(u"abc", 3, 0);
  struct Case {
    int32_t start, count;
    const char16_t* message;
  };
  // For the three characters of "abc" a start must lie in 1 to 3. Start 2 leaves two characters,
  // so a count of 3 is refused as a count, not as an index.
  const Case errors[] = {
      {0, 1, u"Character index out of bounds (0)"},
      {4, 1, u"Character index out of bounds (4)"},
      {2, 3, u"Invalid count (3)"},
      {1, -1, u"Invalid count (-1)"},
  };
  for (const auto& c : errors) {
    try {
      writer.WriteLine(u"abc", c.start, c.count);
      ADD_FAILURE() << c.start << "," << c.count;
    } catch (const EEncodingError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  writer.Close();
  EXPECT_EQ(BytesOf(parts), "bcd\r\nab\r\n\r\n") << "a refused range buffers nothing";
  EXPECT_EQ(writer.LineIndex(), 3);
}

TEST(LineWriterStream, ReplaceClearAndAppendOnAStream) {
  TMemoryStream stream;
  // Leaves the position at 8, where the appending writer goes on. Unlike a file, a stream gets no
  // break after its unended text.
  stream.Write("previous", 8);
  { TLineWriter writer(&stream, true, nullptr, 0, false); writer.WriteLine(u"+"); }
  EXPECT_EQ(BytesOf(stream), "previous+\r\n") << "appending writes on at the position";

  TLineWriter writer(&stream, false, nullptr, 0, false);
  EXPECT_EQ(stream.Size(), 0) << "replacing empties the stream";
  writer.SetWriteBOM(true);
  writer.WriteLine(u"gone");
  writer.Flush();
  writer.WriteLine(u"waiting");
  // Has to drop both "gone", already in the stream, and "waiting", still in the buffer. The line
  // count runs on, so it is 3 after the next line.
  writer.Clear();
  EXPECT_EQ(stream.Size(), 0);
  writer.WriteLine(u"after");
  writer.Flush();
  EXPECT_EQ(BytesOf(stream), kBOM + "after\r\n") << "after Clear the mark comes again; waiting lines went";
  EXPECT_EQ(writer.LineIndex(), 3);
}

TEST(LineWriterStream, FailedWriteIsReportedAndRetriedWithoutRepeatingBytes) {
  TRecordingStream stream;
  stream.FailAfter = 5;
  // A buffer size of 0 does not mean unbuffered: both lines, 15 bytes, are accepted without an
  // error although the stream is set to fail, and the failure comes with Flush.
  TLineWriter writer(&stream, false, nullptr, 0, false);
  writer.WriteLine(u"first");
  writer.WriteLine(u"second");
  EXPECT_THROW(writer.Flush(), EWriteError);
  EXPECT_THROW(writer.Close(), EWriteError) << "Close reports it too, and keeps the stream for another try";
  stream.FailAfter = -1;
  // With the failure lifted, the same Close call completes. The exact comparison shows that the
  // retry neither lost nor repeated a byte.
  writer.Close();
  EXPECT_EQ(BytesOf(stream), "first\r\nsecond\r\n");
  // After a successful Close a line is dropped without an exception and is not counted.
  writer.WriteLine(u"ignored once closed");
  EXPECT_EQ(writer.LineIndex(), 2);
  EXPECT_EQ(BytesOf(stream), "first\r\nsecond\r\n");
}

TEST(LineWriterStream, DestructorFlushesAndThreadsNeverInterleave) {
  TMemoryStream stream;
  {
    TLineWriter writer(&stream, false, nullptr, 64, false);
    // Must be set before the threads start, since they share this one writer. With a 64-byte
    // buffer the blocks end in the middle of lines, so an unguarded writer would mix them.
    writer.SetThreadSafe(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 5000; ++i) writer.WriteLine(u"thread " + IntToStr(t) + u" line " + IntToStr(i));
      });
    // Joining comes before reading the count and before the writer is freed; both would race with
    // threads still writing.
    for (auto& t : threads) t.join();
    EXPECT_EQ(writer.LineIndex(), 20000);
  }
  std::istringstream text(BytesOf(stream));
  // getline splits at LF and leaves the CR, so the pattern has to include it. A line mixed from
  // two threads would not match.
  const std::regex pattern("thread [0-3] line [0-9]+\r");
  std::string line;
  int count = 0;
  while (std::getline(text, line)) {
    EXPECT_TRUE(std::regex_match(line, pattern)) << line;
    ++count;
  }
  EXPECT_EQ(count, 20000);
}

}  // namespace
}  // namespace ostrel
