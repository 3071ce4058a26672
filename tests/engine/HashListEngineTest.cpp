#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "digest/DigestRegistry.h"
#include "digest/MD5Digest.h"
#include "engine/HashListEngine.h"
#include "rtl/Random.h"
#include "rtl/StringList.h"
#include "rtl/Unicode.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {
namespace {

// Hex of a digest computed directly, to check what the engine composes around it.
String HexDigest(THashDigest& digest, const std::string& bytes, bool lower) {
  uint8_t out[64];
  digest.Init();
  digest.Update(bytes.data(), static_cast<uint32_t>(bytes.size()));
  digest.Final(out);
  const char* alphabet = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  String hex;
  for (int i = 0; i < digest.GetHashSize() / 8; ++i) {
    hex.push_back(static_cast<Char>(alphabet[out[i] >> 4]));
    hex.push_back(static_cast<Char>(alphabet[out[i] & 15]));
  }
  return hex;
}

struct EngineRun {
  THashListOptions options;
  std::vector<String> source;

  std::vector<String> Generate(TStringList* target = nullptr) const {
    TStringList own;
    if (!target) target = &own;
    auto* lines = new TStringList();
    for (const auto& s : source) lines->Add(s);
    TLineReader reader(lines, true);
    TLineWriter writer(target, false, nullptr, false);
    GenerateHashList(options.HashType, TEncoding::UTF8(), &reader, &writer, options.Salt, options.SaltType,
                     options.RandomSalt, options.SaltLength, options.LowerCase, options.OutSource, options.Delimiter);
    std::vector<String> out;
    for (int32_t i = 0; i < target->Count(); ++i) out.push_back(target->Get(i));
    return out;
  }
};

TEST(GenerateHashList, Md5OfAbcInBothCasesAndWithTheSource) {
  EngineRun run;
  run.source = {u"abc"};
  run.options.LowerCase = true;
  EXPECT_EQ(run.Generate(), std::vector<String>{u"900150983cd24fb0d6963f7d28e17f72"});
  run.options.LowerCase = false;
  EXPECT_EQ(run.Generate(), std::vector<String>{u"900150983CD24FB0D6963F7D28E17F72"});
  run.options.LowerCase = true;
  run.options.OutSource = true;
  run.options.Delimiter = u",";
  EXPECT_EQ(run.Generate(), std::vector<String>{u"abc,900150983cd24fb0d6963f7d28e17f72"});
  run.options.Delimiter = u"";
  EXPECT_EQ(run.Generate(), std::vector<String>{u"abc900150983cd24fb0d6963f7d28e17f72"});
  run.options.Delimiter = u" => ";
  EXPECT_EQ(run.Generate(), std::vector<String>{u"abc => 900150983cd24fb0d6963f7d28e17f72"});
}

TEST(GenerateHashList, EveryAlgorithmGivesItsDigestLength) {
  const std::pair<uint8_t, const char16_t*> expected[] = {
      {0, u"d41d8cd98f00b204e9800998ecf8427e"},
      {1, u"da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {2, u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {3, u"38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
      {4, u"cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd4741"
          u"7a81a538327af927da3e"},
  };
  for (const auto& [type, hex] : expected) {
    EngineRun run;
    run.source = {u""};  // an empty line is digested, not skipped
    run.options.HashType = type;
    run.options.LowerCase = true;
    EXPECT_EQ(run.Generate(), std::vector<String>{hex}) << int(type);
  }
}

TEST(GenerateHashList, StaticSaltLayouts) {
  TMD5Digest md5;
  const String hSxT = HexDigest(md5, "abcxy", false);
  const String hTxS = HexDigest(md5, "xyabc", false);
  const String hS = HexDigest(md5, "abc", false);
  const std::pair<int32_t, String> layouts[] = {
      {0, hS}, {1, hSxT}, {2, hTxS}, {3, u"xy" + hSxT}, {4, u"xy" + hTxS}, {5, hSxT + u"xy"}, {6, hTxS + u"xy"},
      {7, hS}, {-1, hS},
  };
  for (const auto& [type, expected] : layouts) {
    EngineRun run;
    run.source = {u"abc"};
    run.options.Salt = u"xy";
    run.options.SaltType = type;
    EXPECT_EQ(run.Generate(), std::vector<String>{expected}) << "layout " << type;
    run.options.OutSource = true;
    run.options.Delimiter = u";";
    EXPECT_EQ(run.Generate(), std::vector<String>{u"abc;" + expected}) << "the source part is the line as read";
  }
}

TEST(GenerateHashList, SaltIsUsedAsTypedAndEmptyLinesTakeTheSaltAlone) {
  TMD5Digest md5;
  EngineRun run;
  run.source = {u"", u"a"};
  run.options.Salt = u" s ";
  run.options.SaltType = 2;
  EXPECT_EQ(run.Generate(), (std::vector<String>{HexDigest(md5, " s ", false), HexDigest(md5, " s a", false)}));
}

TEST(GenerateHashList, NonAsciiIsDigestedAsUtf8) {
  TMD5Digest md5;
  EngineRun run;
  run.source = {u"\u00E9", u"\U0001F600"};
  run.options.LowerCase = true;
  EXPECT_EQ(run.Generate(),
            (std::vector<String>{HexDigest(md5, "\xC3\xA9", true), HexDigest(md5, "\xF0\x9F\x98\x80", true)}));
}

TEST(GenerateHashList, SurrogatePairSplitBetweenSourceAndSaltIsOneCharacter) {
  TMD5Digest md5;
  EngineRun run;
  run.source = {String(1, static_cast<Char>(0xD83D))};
  run.options.Salt = String(1, static_cast<Char>(0xDE00));
  run.options.SaltType = 1;
  run.options.LowerCase = true;
  EXPECT_EQ(run.Generate(), std::vector<String>{HexDigest(md5, "\xF0\x9F\x98\x80", true)});
}

TEST(GenerateHashList, RandomSaltPerLineInTheHashCase) {
  for (const bool lower : {true, false}) {
    EngineRun run;
    run.source = {u"abc", u"abc", u"abc"};
    run.options.RandomSalt = true;
    run.options.SaltType = 3;
    run.options.SaltLength = 32;
    run.options.LowerCase = lower;
    Randomize();
    const auto out = run.Generate();
    ASSERT_EQ(out.size(), 3u);
    std::set<String> salts;
    TMD5Digest md5;
    for (const auto& line : out) {
      ASSERT_EQ(line.size(), 64u);
      const String salt = line.substr(0, 32);
      for (Char c : salt) EXPECT_NE(String(lower ? u"0123456789abcdef" : u"0123456789ABCDEF").find(c), String::npos);
      EXPECT_EQ(line.substr(32), HexDigest(md5, "abc" + Utf8Encode(salt), lower)) << "the salt written is the one digested";
      salts.insert(salt);
    }
    EXPECT_EQ(salts.size(), 3u) << "a fresh salt for every line";
  }
}

TEST(GenerateHashList, RandomSaltIsDigestedButNotWrittenInLayoutsOneAndTwo) {
  EngineRun run;
  run.source = {u"abc"};
  run.options.RandomSalt = true;
  run.options.SaltType = 1;
  run.options.LowerCase = true;
  const auto first = run.Generate();
  const auto second = run.Generate();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].size(), 32u);
  EXPECT_NE(first, second);
  EXPECT_NE(first[0], u"900150983cd24fb0d6963f7d28e17f72");
}

TEST(GenerateHashList, RandomSaltWithoutALayoutOrLengthChangesNothing) {
  EngineRun plain;
  plain.source = {u"abc", u""};
  EngineRun layout0 = plain;
  layout0.options.RandomSalt = true;
  layout0.options.Salt = u"ignored";
  EXPECT_EQ(layout0.Generate(), plain.Generate());

  EngineRun empty = plain;
  empty.options.RandomSalt = true;
  empty.options.SaltType = 5;
  empty.options.SaltLength = 0;
  EXPECT_EQ(empty.Generate(), plain.Generate()) << "a salt length of 0 gives an empty salt";
}

TEST(GenerateHashList, UnknownHashTypeReadsAndWritesNothing) {
  auto* lines = new TStringList();
  lines->Add(u"abc");
  TLineReader reader(lines, true);
  TStringList target;
  target.Add(u"kept");
  TLineWriter writer(&target, true, nullptr, false);
  // The five, then the registry's other digests: the first number past them names none.
  const auto unknown = static_cast<uint8_t>(RegisteredDigests().size());
  GenerateHashList(unknown, TEncoding::UTF8(), &reader, &writer, u"", 0, false, 32, false, false, u",");
  EXPECT_EQ(reader.LineIndex(), 0);
  EXPECT_EQ(writer.LineIndex(), 0);
  EXPECT_EQ(target.Count(), 1);
}

TEST(GenerateHashList, EmptySourceWritesNothing) {
  EngineRun run;
  EXPECT_TRUE(run.Generate().empty());
}

TEST(GenerateHashList, LinesWrittenBeforeAWriterErrorStay) {
  // A list that refuses its third line stands in for a failing destination.
  struct RefusingList : TStringList {
    int32_t Add(const String& S) override {
      if (Count() == 2) throw EListError(u"refused");
      return TStringList::Add(S);
    }
  };
  EngineRun run;
  run.source = {u"a", u"b", u"c", u"d"};
  RefusingList target;
  EXPECT_THROW(run.Generate(&target), EListError);
  EXPECT_EQ(target.Count(), 2);
}

TEST(GenerateHashList, RunStateCountsLinesAndStopsBetweenBatches) {
  // A list that asks the run to stop when its first line arrives stands in for a Stop
  // pressed while the worker is busy.
  struct StoppingList : TStringList {
    THashListRunState* State = nullptr;
    int32_t Add(const String& S) override {
      State->StopRequested = true;
      return TStringList::Add(S);
    }
  };
  struct Case {
    const char* Name;
    bool StopFirst;         // stop asked before the run starts
    bool StopAtFirstLine;   // stop asked by the destination
    bool ExpectCompleted;
    int32_t ExpectedLines;
  } const cases[] = {
      {"runs to the end", false, false, true, 100},
      {"stop before the start", true, false, false, 0},
      {"stop during the first batch", false, true, false, static_cast<int32_t>(THashLineComposer::BatchSize)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* lines = new TStringList();
    for (int i = 0; i < 100; ++i) lines->Add(u"line");
    TLineReader reader(lines, true);
    THashListRunState state;
    state.StopRequested = c.StopFirst;
    StoppingList stopping;
    stopping.State = &state;
    TStringList plain;
    TStringList* target = c.StopAtFirstLine ? static_cast<TStringList*>(&stopping) : &plain;
    TLineWriter writer(target, false, nullptr, false);
    EXPECT_EQ(GenerateHashList(THashListOptions(), TEncoding::UTF8(), &reader, &writer, &state), c.ExpectCompleted);
    EXPECT_EQ(target->Count(), c.ExpectedLines);
    EXPECT_EQ(state.LinesDone.load(), c.ExpectedLines);
  }
}

TEST(GenerateRandomSalt, LengthAndAlphabet) {
  String salt = u"old";
  GenerateRandomSalt(0, true, salt);
  EXPECT_EQ(salt, u"");
  GenerateRandomSalt(-3, true, salt);
  EXPECT_EQ(salt, u"");
  Randomize();
  GenerateRandomSalt(4096, false, salt);
  ASSERT_EQ(salt.size(), 4096u);
  std::set<Char> used(salt.begin(), salt.end());
  EXPECT_EQ(used, (std::set<Char>(std::begin(u"0123456789ABCDEF"), std::end(u"0123456789ABCDEF") - 1)))
      << "every digit appears in 4096 uniform draws";
}

}  // namespace
}  // namespace ostrel
