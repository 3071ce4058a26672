// Lists in the password-storage formats on one and two workers, and checking such lists.
#include <gtest/gtest.h>

#ifdef OSTREL_HAVE_CRYPT_LIBRARIES
#include <crypt.h>
#endif

#include <string>
#include <vector>

#include "digest/PasswordFormat.h"
#include "digest/PasswordFormatTestSupport.h"
#include "engine/HashListEngine.h"
#include "engine/PasswordHashList.h"
#include "rtl/StringList.h"
#include "rtl/Unicode.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {
namespace {

// Gives options for the named format at its lowest cost, which keeps the tests quick. Name must be
// a registered format, because the lookup's result is used at once. Lines come out as hash, colon,
// word.
THashListOptions LowCost(const char16_t* Name) {
  const TPasswordFormatInfo* info = FindPasswordFormat(Name);
  THashListOptions o;
  o.PasswordFormat = PasswordFormatIndex(info);
  if (info->Cost.Exists()) o.Password.Cost = info->Cost.Min;
  // This replaces the whole of Password, including the Cost set just above, so it has to come
  // second.
  if (info->MemoryKiB.Exists()) o.Password = {1, 64, 2};
  o.HashFirst = true;
  o.Delimiter = u":";
  return o;
}

// Runs the generator from one string list into another and returns the lines written. A run that
// reports failure is recorded as a test failure, but whatever it wrote is still returned, so
// callers check the number of lines themselves.
std::vector<String> HashLines(const THashListOptions& Options, const std::vector<String>& Lines, int32_t Threads,
                        THashListRunState* State = nullptr) {
  TStringList in, out;
  for (const String& line : Lines) in.Add(line);
  TLineReader reader(&in, false);
  TLineWriter writer(&out, false, nullptr, false);
  THashListRunMode mode;
  mode.Threads = Threads;
  EXPECT_TRUE(GenerateHashList(Options, TEncoding::UTF8(), &reader, &writer, State, mode));
  std::vector<String> result;
  for (int32_t i = 0; i < out.Count(); ++i) result.push_back(out[i]);
  return result;
}

std::vector<String> Words(int32_t Count) {
  std::vector<String> words;
  for (int32_t i = 0; i < Count; ++i) words.push_back(u"w\u00f6rd " + IntToStr(i));
  return words;
}

// One and two workers write the lines in source order, each hash accepted by its reader.
TEST(PasswordHashList, EveryFormatOnOneAndTwoWorkersKeepsTheOrderAndVerifies) {
  const std::vector<String> words = Words(6);
  for (const TPasswordFormatInfo& info : RegisteredPasswordFormats())
    for (const int32_t threads : {1, 2}) {
      SCOPED_TRACE(Utf8Encode(info.Name) + " on " + std::to_string(threads));
      const THashListOptions options = LowCost(info.Name);
      THashListRunState state;
      const std::vector<String> lines = HashLines(options, words, threads, &state);
      ASSERT_EQ(lines.size(), words.size());
      EXPECT_EQ(state.LinesDone.load(), 6);
      auto format = info.Create(info, options.Password);
      for (size_t i = 0; i < lines.size(); ++i) {
        // The search starts exactly where the delimiter must stand, so a colon inside the hash is
        // not mistaken for it. With a 40-character hash and the 6-character word the line has 47
        // characters and the search starts at 40.
        const size_t cut = lines[i].find(u':' , lines[i].size() - words[i].size() - 1);
        ASSERT_EQ(lines[i].substr(cut + 1), words[i]) << "source order";
        const std::string hash = Utf8Encode(lines[i].substr(0, cut)), plain = Utf8Encode(words[i]);
        EXPECT_TRUE(format->Verify(hash, plain)) << hash;
#ifdef OSTREL_HAVE_CRYPT_LIBRARIES
        if (info.Name[1] != u'r' && std::u16string_view(info.Name).find(u"crypt") != std::u16string_view::npos) {
          crypt_data data{};
          // The finished hash is passed as the setting, since it begins with the method and salt,
          // and the system library must then reproduce it in full. A null result becomes an empty
          // string below, which fails the comparison.
          const char* again = crypt_rn(plain.c_str(), hash.c_str(), &data, sizeof data);
          EXPECT_EQ(std::string(again ? again : ""), hash);
        }
#endif
      }
    }
}

TEST(PasswordHashList, AFixedSaltGivesTheSameListEveryTime) {
  SKIP_WITHOUT_CRYPT_LIBRARIES();
  THashListOptions options = LowCost(u"sha512crypt");
  options.Salt = u"saltstring";
  // 5000 is the standard default number of rounds for this format, so the expected text has no
  // rounds field between $6$ and the salt.
  options.Password.Cost = 5000;
  options.HashFirst = false;
  const auto lines = HashLines(options, {u"Hello world!", u"Hello world!"}, 2);
  const String expected =
      u"$6$saltstring$svn8UoSVapNtMuq1ukKS4tPQd8iKwSMHWjl/O817G3uBnIFNjnQJuesI68u4OTLiBFdcbYEdFCoEOfaS35inz1";
  EXPECT_EQ(lines, (std::vector<String>{expected, expected}));
}

TEST(PasswordHashList, LinesLongerThanBcryptTakesAreCounted) {
  SKIP_WITHOUT_CRYPT_LIBRARIES();
  THashListRunState state;
  // bcrypt uses at most 72 bytes of a password. The 72-character line is therefore not counted,
  // while those of 73 and 100 are.
  HashLines(LowCost(u"bcrypt"), {String(72, u'a'), String(73, u'a'), u"short", String(100, u'b')}, 2, &state);
  EXPECT_EQ(state.LongPasswords.load(), 2);
}

// A list of every kind with one wrong line: that line alone is written, on one and two workers.
TEST(PasswordHashList, VerifyingFindsExactlyTheLineThatDoesNotMatch) {
  SKIP_WITHOUT_CRYPT_LIBRARIES();
  std::vector<String> list;
  for (const char16_t* name : {u"bcrypt", u"argon2id", u"pbkdf2-sha256", u"mysql41", u"yescrypt"})
    for (const String& line : HashLines(LowCost(name), {u"one:two", u"three"}, 1)) list.push_back(line);
  list.push_back(u"5E884898DA28047151D0E56F8DC6292773603D0D6AABBDD62A11EF721D1542D8:password");  // SHA-256
  // Each format adds two lines, so index 5 is the second line of the third format, pbkdf2-sha256.
  // Only the case of one letter in the word changes, and the hash stays as it was.
  const String wrong = list[5].substr(0, list[5].rfind(u':')) + u":thrEe";  // yescrypt's second
  list[5] = wrong;
  for (const int32_t threads : {1, 2}) {
    TStringList in, out;
    for (const String& line : list) in.Add(line);
    TLineReader reader(&in, false);
    TLineWriter writer(&out, false, nullptr, false);
    // Only the delimiter is set although the list mixes six kinds of hash, so each line's kind has
    // to be told from its own text. The word "one:two" also contains the delimiter.
    THashListOptions options;
    options.Delimiter = u":";
    TVerifyCounts counts;
    EXPECT_TRUE(VerifyHashList(options, true, TEncoding::UTF8(), &reader, &writer, nullptr, threads, counts));
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out[0], wrong);
    // Five formats with two lines each, and the single SHA-256 line.
    EXPECT_EQ(counts.Lines.load(), 11);
    EXPECT_EQ(counts.Failed.load(), 1);
    EXPECT_EQ(counts.Unrecognised.load(), 0);
  }
}

}  // namespace
}  // namespace ostrel
