/*
 * Checks that hashing a list on several threads gives the same bytes, in source order, as the
 * engine does on one. SourceText builds the input and HashText runs either version over memory
 * streams, so whole outputs can be compared as strings. Random salts differ from run to run, so
 * there each salt is read back from its line and the hash computed again from it. The last test
 * makes the output fail partway and looks at how the run ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine/uHashListEngine.h"
#include "cli/ParallelHashList.h"
#include "digest/MD5Digest.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

// Source text with empty lines, non-ASCII and surrogate pairs, a NUL run, and lines long
// enough to fill batches unevenly.
std::string SourceText(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    // Seven kinds of line against two kinds of line break: the two cycles share no factor, so
    // within 14 lines each kind has been followed by both LF and CRLF.
    switch (i % 7) {
      case 0: text += ""; break;
      case 1: text += "caf\xC3\xA9 " + std::to_string(i); break;
      case 2: text += "\xF0\x9F\x98\x80"; break;
      case 3: text += std::string(static_cast<size_t>(i % 3000), 'w'); break;
      // The length is given because a string made from the bare literal would end at the first NUL
      // and hold only "a".
      case 4: text += std::string("a\0\0b", 4); break;
      default: text += std::to_string(i * 7919); break;
    }
    text += i % 2 ? "\r\n" : "\n";
  }
  return text;
}

// The output bytes of a run over Text, with the engine (Threads 0) or the parallel front end.
std::string HashText(const std::string& text, const THashListOptions& options, int threads) {
  auto* in = new TMemoryStream();
  in->Write(text.data(), static_cast<int32_t>(text.size()));
  // Writing left the position at the end, where the reader would find nothing.
  in->SetPosition(0);
  TLineReader reader(in, 1024, true);
  TMemoryStream out;
  TLineWriter writer(&out, false, nullptr, 1024, false);
  writer.SetLineBreak(u"\n");
  if (threads == 0)
    GenerateHashList(options, TEncoding::UTF8(), &reader, &writer);
  else
    GenerateHashListParallel(options, TEncoding::UTF8(), &reader, &writer, threads);
  // Both sides must have counted the same number of lines when the run is over, whichever version
  // did the work.
  EXPECT_EQ(reader.LineIndex(), writer.LineIndex());
  writer.Close();
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

TEST(ParallelHashList, WritesWhatTheEngineWritesInSourceOrder) {
  const std::string text = SourceText(9000);
  struct Case {
    uint8_t hashType;
    int32_t saltType;
    bool lower, outSource;
  };
  const Case cases[] = {{0, 0, true, false}, {1, 3, false, true}, {2, 6, true, true}, {4, 2, false, false}};
  for (const auto& c : cases) {
    THashListOptions options;
    options.HashType = c.hashType;
    options.Salt = u"s\u00E4lt";
    options.SaltType = c.saltType;
    options.LowerCase = c.lower;
    options.OutSource = c.outSource;
    options.Delimiter = u" | ";
    const std::string expected = HashText(text, options, 0);
    // Besides the NUL lines, this makes sure the expected text is not empty, as two empty outputs
    // would agree without proving anything.
    ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 9000) << "NUL runs add lines";
    for (const int threads : {1, 2, 3, 8}) EXPECT_EQ(HashText(text, options, threads), expected) << threads << " threads";
  }
  THashListOptions unknown;
  // No digest has this number: the run ends with empty output and raises nothing.
  unknown.HashType = 9;
  EXPECT_EQ(HashText(text, unknown, 4), "");
}

// The output cannot be compared with a second run, so each line is proved from its own salt. The
// composer used for the check has random salts switched off and is given the salt just read.
TEST(ParallelHashList, RandomSaltsAreFreshOnEveryLineAndMatchTheirHashes) {
  Randomize();
  THashListOptions options;
  options.RandomSalt = true;
  options.SaltType = 3;  // salt + HASH(line + salt)
  options.SaltLength = 16;
  options.LowerCase = true;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line" + std::to_string(i) + "\n";

  std::istringstream out(HashText(text, options, 4));
  std::set<std::string> salts;
  std::string line;
  TMD5Digest digest;
  THashListOptions check = options;
  check.RandomSalt = false;
  for (int i = 0; std::getline(out, line); ++i) {
    // 16 characters of salt and the 32 hex digits of an MD5 hash.
    ASSERT_EQ(line.size(), 48u);
    const std::string salt = line.substr(0, 16);
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos);
    salts.insert(salt);
    check.Salt = Utf8Decode(salt);
    THashLineComposer composer(digest, *TEncoding::UTF8(), check);
    EXPECT_EQ(Utf8Encode(composer.ComposeLine(u"line" + IntToStr(i))), line) << "line " << i;
  }
  // Reaching 20,000 different salts also proves that no line is missing, since the loop above
  // would accept a shorter output. With 16 hex digits a chance repeat is practically ruled out.
  EXPECT_EQ(salts.size(), 20000u) << "no two workers share a generator";
}

TEST(ParallelHashList, AWriteErrorStopsEveryWorkerAndIsRaised) {
  class TFullStream : public TMemoryStream {
   public:
    int32_t Write(const void* Buffer, int32_t Count) override {
      // A write that would pass the limit is refused whole before a byte is stored, so the size
      // can never exceed 5000.
      if (Size() + Count > 5000) throw EWriteError(u"Stream write error. No space left on device");
      return TMemoryStream::Write(Buffer, Count);
    }
  };
  std::string text;
  // Hashes for 50,000 lines need far more than 5000 bytes, so the error comes while most of the
  // source is still unread. That is what the EndOfLines check at the end depends on.
  for (int i = 0; i < 50000; ++i) text += std::to_string(i) + "\n";
  auto* in = new TMemoryStream();
  in->Write(text.data(), static_cast<int32_t>(text.size()));
  in->SetPosition(0);
  TLineReader reader(in, 1024, true);
  TFullStream out;
  TLineWriter writer(&out, false, nullptr, 1024, false);
  THashListOptions options;
  EXPECT_THROW(GenerateHashListParallel(options, TEncoding::UTF8(), &reader, &writer, 4), EWriteError);
  EXPECT_LE(out.Size(), 5000);
  EXPECT_FALSE(reader.EndOfLines()) << "the workers stopped reading";
}

}  // namespace
}  // namespace ostrel
