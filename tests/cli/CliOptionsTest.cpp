#include <gtest/gtest.h>

#include <vector>

#include "cli/CliOptions.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

// The list holds only the arguments, without the program's name: the first element is already
// parsed as an option or file name. Parse({}) stands for a run with no arguments.
TCliCommand Parse(std::initializer_list<const char16_t*> args) {
  std::vector<String> list;
  for (const char16_t* a : args) list.emplace_back(a);
  return ParseCliOptions(list);
}

TEST(CliOptions, DefaultsMatchTheWindowsInitialSettings) {
  const TCliCommand c = Parse({});
  ASSERT_EQ(c.Action, TCliAction::Run);
  const TCliOptions& o = c.Options;
  EXPECT_EQ(o.Input, u"");
  EXPECT_EQ(o.Output, u"");
  EXPECT_EQ(o.Hash.HashType, 0);
  EXPECT_EQ(o.Hash.Salt, u"");
  EXPECT_EQ(o.Hash.SaltType, 0);
  EXPECT_FALSE(o.Hash.RandomSalt);
  EXPECT_EQ(o.Hash.SaltLength, 32);
  EXPECT_FALSE(o.Hash.LowerCase);
  EXPECT_FALSE(o.Hash.OutSource);
  EXPECT_EQ(o.Hash.Delimiter, u",");
  EXPECT_FALSE(o.Append);
  EXPECT_FALSE(o.WriteBOM);
#ifdef _WIN32
  EXPECT_EQ(o.LineBreak, u"\r\n") << "the platform's line break";
#else
  EXPECT_EQ(o.LineBreak, u"\n") << "the platform's line break";
#endif
  // Zero cannot be typed, as -j accepts 1 to 1024, so it can only mean that no thread count was
  // given.
  EXPECT_EQ(o.Threads, 0);
  EXPECT_FALSE(o.Quiet);
}

TEST(CliOptions, EveryOptionInItsLongAndShortForms) {
  // The long forms take a value either as the next argument or after "=". "--delimiter=" with
  // nothing behind it sets an empty delimiter, which is different from leaving the option out,
  // where it stays ",".
  const TCliCommand l = Parse({u"--output", u"out.txt", u"--algorithm", u"SHA-384", u"--salt", u" s p ", u"--salt-type=5",
                               u"--random-salt", u"--salt-length", u"$10", u"--lower", u"--out-source", u"--delimiter=",
                               u"--append", u"--bom", u"--line-ending", u"CRLF", u"--threads", u"3", u"--quiet", u"in.txt"});
  // The same settings in short forms. "-t5" carries its value in the same argument. In "-rn" the r
  // is a plain switch and n, being last, takes the next argument: "$10" is hexadecimal, so the
  // length is 16. "-lSd" likewise sets two switches and gives d the empty string that follows. The
  // "--" ends the options before the file name.
  const TCliCommand s = Parse({u"-o", u"out.txt", u"-a", u"sha384", u"-s", u" s p ", u"-t5", u"-rn", u"$10", u"-lSd", u"",
                               u"--append", u"--bom", u"--line-ending=crlf", u"-j3", u"-q", u"--", u"in.txt"});
  for (const TCliCommand* c : {&l, &s}) {
    ASSERT_EQ(c->Action, TCliAction::Run) << Utf8Encode(c->Error);
    const TCliOptions& o = c->Options;
    EXPECT_EQ(o.Input, u"in.txt");
    EXPECT_EQ(o.Output, u"out.txt");
    EXPECT_EQ(o.Hash.HashType, 3);
    EXPECT_EQ(o.Hash.Salt, u" s p ") << "the salt is taken as typed";
    EXPECT_EQ(o.Hash.SaltType, 5);
    EXPECT_TRUE(o.Hash.RandomSalt);
    EXPECT_EQ(o.Hash.SaltLength, 16) << "the platform's integer notation";
    EXPECT_TRUE(o.Hash.LowerCase);
    EXPECT_TRUE(o.Hash.OutSource);
    EXPECT_EQ(o.Hash.Delimiter, u"") << "an empty delimiter is allowed";
    EXPECT_TRUE(o.Append);
    EXPECT_TRUE(o.WriteBOM);
    EXPECT_EQ(o.LineBreak, u"\r\n");
    EXPECT_EQ(o.Threads, 3);
    EXPECT_TRUE(o.Quiet);
  }
}

TEST(CliOptions, AlgorithmNames) {
  struct Case {
    const char16_t* name;
    uint8_t type;
  };
  const Case cases[] = {{u"md5", 0},     {u"MD5", 0},     {u"sha1", 1},    {u"SHA1", 1},    {u"sha256", 2},
                        {u"SHA-256", 2}, {u"sha-256", 2}, {u"Sha384", 3},  {u"SHA-384", 3}, {u"sha512", 4},
                        {u"SHA-512", 4},
                        // every SHA as the standards write it, in any case
                        {u"SHA-1", 1},   {u"sha-1", 1},   {u"Sha-1", 1},   {u"SHA-224", 5}, {u"sha-224", 5},
                        {u"SHA-512/224", 6}, {u"SHA-512-224", 6}, {u"sha-512/224", 6}, {u"SHA-512/256", 7},
                        {u"sha-512-256", 7}, {u"SHA3-224", 8}, {u"SHA3-256", 9}, {u"sha3-384", 10}, {u"SHA-3-512", 11},
                        {u"SHA-384", 3}, {u"sha-512", 4}};
  for (const auto& c : cases) {
    const TCliCommand r = Parse({u"-a", c.name});
    ASSERT_EQ(r.Action, TCliAction::Run) << Utf8Encode(c.name);
    EXPECT_EQ(r.Options.Hash.HashType, c.type) << Utf8Encode(c.name);
  }
  const TCliCommand several = Parse({u"-a", u"SHA-1,sha-512/256,SHA3-256"});
  ASSERT_EQ(several.Action, TCliAction::Run) << Utf8Encode(several.Error);
  EXPECT_EQ(several.Options.Hash.HashTypes, (std::vector<uint8_t>{1, 7, 9}));
}

TEST(CliOptions, InputAndOutputDashes) {
  EXPECT_EQ(Parse({u"-"}).Options.Input, u"-");
  EXPECT_EQ(Parse({u"-o", u"-", u"x"}).Options.Output, u"-");
  EXPECT_EQ(Parse({u"--", u"-q"}).Options.Input, u"-q") << "after -- an argument is a file name";
  // An option that needs a value takes the next argument whatever it looks like. Here "-q" becomes
  // the salt and is not read again as a switch, so Quiet stays false.
  EXPECT_EQ(Parse({u"-s", u"-q"}).Options.Hash.Salt, u"-q") << "a value may begin with a dash";
  EXPECT_FALSE(Parse({u"-s", u"-q"}).Options.Quiet);
}

TEST(CliOptions, HelpAndVersionEndTheParsing) {
  EXPECT_EQ(Parse({u"-h"}).Action, TCliAction::Help);
  EXPECT_EQ(Parse({u"-lh", u"--bogus"}).Action, TCliAction::Help);
  EXPECT_EQ(Parse({u"--version", u"-n", u"x"}).Action, TCliAction::Version);
  EXPECT_NE(CliUsage().find(u"--line-ending lf|crlf"), String::npos);
  // Every code page name the option takes, and the SHA spellings -a takes.
  for (const char16_t* Text : {u"koi8-r", u"koi8-u", u"iso-8859-N", u"windows-NNNN", u"SHA-1"})
    EXPECT_NE(CliUsage().find(Text), String::npos) << Utf8Encode(Text);
}

// Both ends are inclusive. Comparing the typed 1048576 with MaxSaltLength ties the constant to the
// limit quoted in the error message, so changing one means changing the other.
TEST(CliOptions, SaltLengthAndThreadsTakeTheEndsOfTheirRanges) {
  const TCliCommand low = Parse({u"-n", u"1", u"-j", u"1"});
  const TCliCommand high = Parse({u"-n", u"1048576", u"-j", u"1024"});
  ASSERT_EQ(low.Action, TCliAction::Run) << Utf8Encode(low.Error);
  ASSERT_EQ(high.Action, TCliAction::Run) << Utf8Encode(high.Error);
  EXPECT_EQ(low.Options.Hash.SaltLength, 1);
  EXPECT_EQ(low.Options.Threads, 1);
  EXPECT_EQ(high.Options.Hash.SaltLength, MaxSaltLength);
  EXPECT_EQ(high.Options.Threads, 1024);
}

TEST(CliOptions, LineOptions) {
  EXPECT_EQ(Parse({u"--normalize-trim", u"--normalize-nfc"}).Options.Hash.Normalise, (TNormalisation{true, false, true}));
  const TCliCommand c =
      Parse({u"--hash-first", u"--hex-input=Lenient", u"--hex-output", u"--encoding", u"Windows-1252", u"in.txt"});
  ASSERT_EQ(c.Action, TCliAction::Run) << Utf8Encode(c.Error);
  const THashListOptions& h = c.Options.Hash;
  EXPECT_FALSE(h.Normalise.Any());
  EXPECT_TRUE(h.HashFirst);
  EXPECT_TRUE(h.WritesSource()) << "the hash first implies the source";
  EXPECT_EQ(h.HexInput, THexInput::Lenient);
  EXPECT_TRUE(h.HexOutput);
  EXPECT_FALSE(h.Raw);
  EXPECT_EQ(c.Options.SourceCodePage, 1252);

  EXPECT_EQ(Parse({u"--normalize-email"}).Options.Hash.Normalise, EmailNormalisation);
  // The value of --hex-input is optional and is given only after "=". A bare --hex-input means
  // strict and leaves the next argument to be parsed on its own.
  EXPECT_EQ(Parse({u"--hex-input"}).Options.Hash.HexInput, THexInput::Strict);
  EXPECT_EQ(Parse({u"--hex-input=strict"}).Options.Hash.HexInput, THexInput::Strict);
  EXPECT_EQ(Parse({}).Options.Hash.HexInput, THexInput::Off);
  EXPECT_TRUE(Parse({u"--raw", u"--hex-input", u"-S", u"--hex-output"}).Options.Hash.Raw);
  // Zero means that no encoding was named. An explicit utf-8 gives 65001 instead, which keeps the
  // two apart; --raw is refused even together with --encoding=utf-8.
  EXPECT_EQ(Parse({}).Options.SourceCodePage, 0);
  struct Name {
    const char16_t* name;
    int32_t codePage;
  };
  // ISO-8859-N maps to 28590 + N, so part 1 gives 28591 and part 15 gives 28605. The cp and
  // windows- names carry their number themselves. Case and the hyphen after "iso" or "utf" make no
  // difference.
  for (const Name& n : {Name{u"utf-8", 65001}, Name{u"UTF8", 65001}, Name{u"latin1", 28591}, Name{u"ISO-8859-1", 28591},
                        Name{u"iso8859-15", 28605}, Name{u"cp1252", 1252}, Name{u"windows-1251", 1251},
                        Name{u"koi8-r", 20866}})
    EXPECT_EQ(Parse({u"--encoding", n.name}).Options.SourceCodePage, n.codePage) << Utf8Encode(n.name);
}

TEST(CliOptions, UsageErrors) {
  struct Case {
    std::vector<String> args;
    const char16_t* message;
  };
  const Case cases[] = {
      {{u"--bogus"}, u"unknown option '--bogus'"},
      {{u"--bogus=1"}, u"unknown option '--bogus'"},
      {{u"-x"}, u"unknown option '-x'"},
      {{u"-lx"}, u"unknown option '-x'"},
      {{u"-o"}, u"option '-o' needs a value"},
      {{u"--salt"}, u"option '--salt' needs a value"},
      {{u"--lower=yes"}, u"option '--lower' takes no value"},
      {{u"-n", u"abc"}, u"-n/--salt-length: 'abc' is not a valid integer value"},
      {{u"--salt-length=1.5"}, u"-n/--salt-length: '1.5' is not a valid integer value"},
      {{u"-j", u"two"}, u"-j/--threads: 'two' is not a valid integer value"},
      {{u"--cost", u"ten"}, u"--cost: 'ten' is not a valid integer value"},
      {{u"-t", u"7"}, u"salt type '7' is not one of 0 to 6"},
      {{u"-t", u"x"}, u"-t/--salt-type: 'x' is not a valid integer value"},
      {{u"-a", u"sha-2"}, u"unknown algorithm 'sha-2' (--list-algorithms lists them)"},
      {{u"-a", u"sha-"}, u"unknown algorithm 'sha-' (--list-algorithms lists them)"},
      {{u"-a", u"sha-512/384"}, u"unknown algorithm 'sha-512/384' (--list-algorithms lists them)"},
      {{u"--line-ending", u"cr"}, u"line ending 'cr' is neither lf nor crlf"},
      {{u"-j", u"0"}, u"-j/--threads: '0' is not within 1 to 1024"},
      {{u"--threads=1025"}, u"-j/--threads: '1025' is not within 1 to 1024"},
      {{u"-j", u"2147483647"}, u"-j/--threads: '2147483647' is not within 1 to 1024"},
      {{u"-n", u"0"}, u"-n/--salt-length: '0' is not within 1 to 1048576"},
      {{u"-n", u"-5"}, u"-n/--salt-length: '-5' is not within 1 to 1048576"},
      {{u"--salt-length=1048577"}, u"-n/--salt-length: '1048577' is not within 1 to 1048576"},
      {{u"a.txt", u"b.txt"}, u"more than one input file: 'a.txt' and 'b.txt'"},
      {{u"--encoding", u"utf-16"}, u"unknown encoding 'utf-16' (utf-8, latin1, iso-8859-N (N 1-11, 13-16), cpNNNN, "
                                   u"windows-NNNN, ascii, koi8-r, koi8-u)"},
      {{u"--encoding", u"iso-8859-12"}, u"unknown encoding 'iso-8859-12' (utf-8, latin1, iso-8859-N (N 1-11, 13-16), "
                                        u"cpNNNN, windows-NNNN, ascii, koi8-r, koi8-u)"},
      {{u"--raw", u"--encoding=utf-8"}, u"--raw hashes the bytes as they are and reads no encoding: drop --encoding"},
      {{u"--normalize-lower", u"--raw"},
       u"--raw hashes the bytes as they are: the --normalize-* options work on text and cannot go with it"},
      {{u"--hex-input", u"--normalize-trim"},
       u"--hex-input takes $HEX[...] lines as exact bytes: the --normalize-* options cannot go with it"},
      {{u"--hex-output", u"--raw"}, u"--hex-output needs --out-source or --hash-first"},
      {{u"--hash-first=yes"}, u"option '--hash-first' takes no value"},
      // an empty name is a mistake, not standard input or output
      {{u"-o", u""}, u"-o/--output needs a file name (\"-\" is standard output)"},
      {{u"--output="}, u"-o/--output needs a file name (\"-\" is standard output)"},
      {{u""}, u"an empty input file name (\"-\" or none is standard input)"},
      {{u"--", u""}, u"an empty input file name (\"-\" or none is standard input)"},
      // a key typed where its variable's name belongs is not repeated in the message
      {{u"--hmac-key-env", u"KEY=hunter2"},
       u"--hmac-key-env takes the name of an environment variable, not NAME=VALUE (the value is not shown)"},
  };
  for (const auto& c : cases) {
    const TCliCommand r = ParseCliOptions(c.args);
    EXPECT_EQ(r.Action, TCliAction::UsageError) << Utf8Encode(c.message);
    EXPECT_EQ(r.Error, c.message);
  }
}

}  // namespace
}  // namespace ostrel
