// Each option that changes what a line is (normalisation, $HEX[ lines, raw bytes, the order
// of hash and source, the code page of the input) and every digest and its HMAC against
// digests computed independently, in every way a run can go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "digest/DigestRegistry.h"
#include "digest/ReferenceDigests.h"
#include "digest/SecretBytes.h"
#include "engine/HashListEngine.h"
#include "engine/HexLines.h"
#include "rtl/MemoryStream.h"
#include "rtl/StringList.h"
#include "rtl/Unicode.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {
namespace {

using namespace std::literals;

struct TModeRun {
  std::string Output;
  int64_t ReplacedLines = 0;
};

// One run from a stream of Text to a stream, LF after every line.
TModeRun RunOnce(std::string_view Text, const THashListOptions& Options, int32_t Threads, bool AsBytes,
                 TEncoding* Unmarked = nullptr) {
  auto* in = new TMemoryStream();
  in->Write(Text.data(), static_cast<int32_t>(Text.size()));
  in->SetPosition(0);
  TLineReader reader(in, 1024, true);
  reader.SetUnmarkedEncoding(Unmarked);
  TMemoryStream out;
  TLineWriter writer(&out, false, nullptr, 1024, false);
  writer.SetLineBreak(u"\n");
  THashListRunMode mode;
  mode.Threads = Threads;
  mode.AsBytes = AsBytes;
  EXPECT_TRUE(GenerateHashList(Options, TEncoding::UTF8(), &reader, &writer, nullptr, mode));
  writer.Close();
  return {std::string(out.Bytes().begin(), out.Bytes().end()), reader.ReplacedLineCount()};
}

// The output of one thread reading text, after checking that 1, 2 and 3 threads reading bytes
// or text write the same bytes and count the same replaced lines.
TModeRun RunEveryMode(std::string_view Text, const THashListOptions& Options, TEncoding* Unmarked = nullptr) {
  const TModeRun first = RunOnce(Text, Options, 1, false, Unmarked);
  for (const bool asBytes : {true, false})
    for (const int32_t threads : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << (asBytes ? "bytes" : "text"));
      const TModeRun run = RunOnce(Text, Options, threads, asBytes, Unmarked);
      EXPECT_EQ(run.Output, first.Output);
      EXPECT_EQ(run.ReplacedLines, first.ReplacedLines);
    }
  return first;
}

struct TCaseOptions {
  bool Trim, Lower, Nfc;
  uint8_t HashType;
  const char16_t* Salt;
  int32_t SaltType;
  bool OutSource, HashFirst;
  THexInput HexInput;
  bool HexOutput, Raw;
  const char16_t* Delimiter;

  THashListOptions Make() const {
    THashListOptions o;
    o.Normalise = {Trim, Lower, Nfc};
    o.HashType = HashType;
    o.Salt = Salt;
    o.SaltType = SaltType;
    o.OutSource = OutSource;
    o.HashFirst = HashFirst;
    o.HexInput = HexInput;
    o.HexOutput = HexOutput;
    o.Raw = Raw;
    o.Delimiter = Delimiter;
    o.LowerCase = true;
    return o;
  }
};

struct TOptionCase {
  const char* Name;
  std::string_view Source;
  TCaseOptions Options;
  std::string_view Expected;
};

// Spaces of every kind, cases that lower-case to more than one code point, and forms that compose.
constexpr std::string_view kNormalisationSource =
    "  abc \x09""\x0A""\xC2""\xA0""abc\xE3""\x80""\x80""\x0A""\xC2""\x85""x\xE2""\x80""\xA8""\x0A""\xC3""\x80""B\xC4""\xB0""\x0A""\xCE""\x9F""\xCE""\x94""\xCE""\x9F""\xCE""\xA3""\x0A""\xE1""\xBA""\x9E""\x0A""e\xCC""\x81""\x0A""\xE2""\x84""\xAB""\x0A"" E\xCC""\x81"" \x0A""\x0A""   \x0A"""sv;

// Expected outputs made with Python 3: hashlib for the digests, str.lower and
// unicodedata.normalize("NFC") for the text, the White_Space code points for the trimming,
// bytes.fromhex for $HEX[...] and bytes.hex for what is written as $HEX[...].
const TOptionCase kCases[] = {
    {"trim",
     kNormalisationSource,
     {1, 0, 0, 0, u"", 0, 0, 0, THexInput::Off, 0, 0, u","},
     "900150983cd24fb0d6963f7d28e17f72\x0A""900150983cd24fb0d6963f7d28e17f72\x0A""9dd4e461268c8034f5c8564e155c67a6\x0A""ed52da051c7ef52ec25914c13762264e\x0A""232cc02634156573ed087d3940bdcdf0\x0A""d327227a68a38e78989336d1fb4f0f37\x0A""5526861fbb1e71a1bda6ac364310a807\x0A""36eb567f5ce0309e24ce1aa94b3073ae\x0A""d5b14f404fdce2a1a134cc9f6ca86ece\x0A""d41d8cd98f00b204e9800998ecf8427e\x0A""d41d8cd98f00b204e9800998ecf8427e\x0A"""sv},
    {"lower",
     kNormalisationSource,
     {0, 1, 0, 0, u"", 0, 0, 0, THexInput::Off, 0, 0, u","},
     "0f508398a6f492478ba642208a407172\x0A""f87ce3c075c9cd7a17d8845fad5bab03\x0A""9907fac29352065b5afae40b86d72caf\x0A""d7332fdefd452c0ee03716218415a7ab\x0A""1eba365d4aae2732227333b18249e967\x0A""e11ce22edb052b40813b1e145b704775\x0A""5526861fbb1e71a1bda6ac364310a807\x0A""e726cc85f77337c9816323749b573281\x0A""319881003fe6d015b7a1b49fdce73949\x0A""d41d8cd98f00b204e9800998ecf8427e\x0A""628631f07321b22d8c176c200c855e1b\x0A"""sv},
    {"nfc",
     kNormalisationSource,
     {0, 0, 1, 0, u"", 0, 0, 0, THexInput::Off, 0, 0, u","},
     "0f508398a6f492478ba642208a407172\x0A""f87ce3c075c9cd7a17d8845fad5bab03\x0A""9907fac29352065b5afae40b86d72caf\x0A""ed52da051c7ef52ec25914c13762264e\x0A""232cc02634156573ed087d3940bdcdf0\x0A""d327227a68a38e78989336d1fb4f0f37\x0A""66ddcd97cfdeabb2f6fb8a999b4bc76f\x0A""3ea084eb8d3d4a5309d82a0f014842fa\x0A""f4b2cb08c452752bf9e3a8235ad63147\x0A""d41d8cd98f00b204e9800998ecf8427e\x0A""628631f07321b22d8c176c200c855e1b\x0A"""sv},
    {"all three",
     kNormalisationSource,
     {1, 1, 1, 0, u"", 0, 0, 0, THexInput::Off, 0, 0, u","},
     "900150983cd24fb0d6963f7d28e17f72\x0A""900150983cd24fb0d6963f7d28e17f72\x0A""9dd4e461268c8034f5c8564e155c67a6\x0A""d7332fdefd452c0ee03716218415a7ab\x0A""1eba365d4aae2732227333b18249e967\x0A""e11ce22edb052b40813b1e145b704775\x0A""66ddcd97cfdeabb2f6fb8a999b4bc76f\x0A""e726cc85f77337c9816323749b573281\x0A""66ddcd97cfdeabb2f6fb8a999b4bc76f\x0A""d41d8cd98f00b204e9800998ecf8427e\x0A""d41d8cd98f00b204e9800998ecf8427e\x0A"""sv},
    {"e-mail, salted, source as read",
     " Foo@Example.COM \x0A""BAR@x.org\x0A"""sv,
     {1, 1, 0, 2, u"s4lt", 1, 1, 0, THexInput::Off, 0, 0, u","},
     " Foo@Example.COM ,5f0227ac95fa146e3de9bba0669fb93355b5472ca00f506cc7a6d7a0a35dcbd2\x0A""BAR@x.org,2c504eebda3fd63d48d1aad24107a50dce95f8a304fc92a7e471252d9cfe11e8\x0A"""sv},
    {"hash first",
     "abc\x0A""d:e\x0A"""sv,
     {0, 0, 0, 0, u"", 0, 0, 1, THexInput::Off, 0, 0, u":"},
     "900150983cd24fb0d6963f7d28e17f72:abc\x0A""6a82a109cfbe64c0c0d4c2d5c0f609ff:d:e\x0A"""sv},
    {"hash first, salt before hash",
     "abc\x0A""d:e\x0A"""sv,
     {0, 0, 0, 0, u"xy", 4, 0, 1, THexInput::Off, 0, 0, u":"},
     "xy0a706843ea945548812667618603f214:abc\x0A""xye3b4c3906d90752c9ae953e973b76980:d:e\x0A"""sv},
    {"hex input, salt after, source as read",
     "$HEX[6869]\x0A""$HEX[]\x0A""$HEX[C3a9]\x0A""$HEX[e9ff00]\x0A""$hex[6869]\x0A""plain\x0A"""sv,
     {0, 0, 0, 0, u"s", 1, 1, 0, THexInput::Strict, 0, 0, u","},
     "$HEX[6869],65b50b04a6af50bb2f174db30a8c6dad\x0A""$HEX[],03c7c0ace395d80182db07ae2c30f034\x0A""$HEX[C3a9],31bbde72ae301f25d2be7e107b070af1\x0A""$HEX[e9ff00],e51bac813cfdd32d1eaa3f13601a0f20\x0A""$hex[6869],5dfa300251d1e302da1ce7e8818015d7\x0A""plain,20b7bffdc8a9a8dbc12b53c222a6e961\x0A"""sv},
    {"hex input lenient: malformed lines are text",
     "$HEX[6]\x0A""$HEX[zz]\x0A""$HEX[6869\x0A""$HEX[6869] \x0A""$HEX[6869]x\x0A"""sv,
     {0, 0, 0, 0, u"", 0, 0, 0, THexInput::Lenient, 0, 0, u","},
     "22e26b7be5404fa9968b29f470b70140\x0A""9c040ff6a3cb0313cd70c4cc45070256\x0A""e5486a25fe23642a786aeddc9af3334e\x0A""2ca7e56dab4f7f35db09ae510a0b5f45\x0A""dc2a5c858d06c4bff785bbb27608d182\x0A"""sv},
    {"hex output",
     "a,b\x0A""tab\x09""here\x0A""ok\x0A""del\x7F""\x0A""caf\xC3""\xA9""\x0A"""sv,
     {0, 0, 0, 0, u"", 0, 1, 0, THexInput::Off, 1, 0, u","},
     "$HEX[612c62],b345e1dc09f20fdefdea469f09167892\x0A""$HEX[7461620968657265],844fd4cec7535bdc04e9ba1226b7f358\x0A""ok,444bcb3a3fcf8389296c49467f27e1d6\x0A""$HEX[64656c7f],338c482ea9380021306a830e0f0e2f5c\x0A""caf\xC3""\xA9"",07117fe4a1ebd544965dc19573183da2\x0A"""sv},
    {"raw",
     "\xEF""\xBB""\xBF""bom\x0D""\x0A""caf\xE9""\x0A""caf\xE8""\x0A""\xEF""\xBB""\xBF""mark\x0A""a\x00""b\x0A""\xFF""\xFE""\x0D""last"sv,
     {0, 0, 0, 0, u"", 0, 0, 0, THexInput::Off, 0, 1, u","},
     "4fa45acfff78d2b05847562a7640f90c\x0A""961f50f6282239d09e48f812c1ca7276\x0A""c617a404552b9fdf5cf01eeecbf8df8f\x0A""1be2e545d3f7d5489eabbaa4c9013d01\x0A""70350f6027bce3713f6b76473084309b\x0A""f3b25701fe362ec84616a93a45ce9998\x0A""98bd1c45684cf587ac2347a92dd7bb51\x0A"""sv},
    {"raw, hash first, hex output",
     "\xEF""\xBB""\xBF""bom\x0D""\x0A""caf\xE9""\x0A""caf\xE8""\x0A""\xEF""\xBB""\xBF""mark\x0A""a\x00""b\x0A""\xFF""\xFE""\x0D""last"sv,
     {0, 0, 0, 0, u"", 0, 0, 1, THexInput::Off, 1, 1, u":"},
     "4fa45acfff78d2b05847562a7640f90c:\xEF""\xBB""\xBF""bom\x0A""961f50f6282239d09e48f812c1ca7276:$HEX[636166e9]\x0A""c617a404552b9fdf5cf01eeecbf8df8f:$HEX[636166e8]\x0A""1be2e545d3f7d5489eabbaa4c9013d01:\xEF""\xBB""\xBF""mark\x0A""70350f6027bce3713f6b76473084309b:$HEX[610062]\x0A""f3b25701fe362ec84616a93a45ce9998:$HEX[fffe]\x0A""98bd1c45684cf587ac2347a92dd7bb51:last\x0A"""sv},
};

TEST(HashListOptions, EachOptionWritesWhatAnIndependentComputationExpects) {
  int passedOver = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
#ifdef _WIN32
    // The sources hold a capital I with a dot and a final sigma, which Python (as ICU) lower-
    // cases in full; Windows maps one character to one.
    if (c.Options.Make().Normalise.Lower) {
      ++passedOver;
      continue;
    }
#endif
    EXPECT_EQ(RunEveryMode(c.Source, c.Options.Make()).Output, c.Expected);
  }
  if (passedOver != 0)
    GTEST_SKIP() << passedOver << " lower-casing cases expect Unicode's full mapping; Windows maps one to one";
}

TEST(HashListOptions, RawLinesAreHeldWholeHoweverLong) {
  // Digests of "x" * 70000 and "q" * (3 MiB + 5) by Python's hashlib.md5.
  const std::string x(70000, 'x'), q(3 * 1024 * 1024 + 5, 'q');
  THashListOptions o;
  o.Raw = true;
  o.LowerCase = true;
  const std::string expected = "bbe08e77a44b51de811b3d30272b9916\n2f04557cb6fbd938a695f97125b5a942\n"
                               "bbe08e77a44b51de811b3d30272b9916\n";
  EXPECT_EQ(RunEveryMode(x + "\r\n" + q + "\n" + x, o).Output, expected);
}

TEST(HashListOptions, AnUnmarkedInputIsReadInTheCodePageGiven) {
  struct Case {
    int32_t codePage;
    std::string_view source, expected;
  };
  // md5 of the UTF-8 of "café", "cafè" and "€" (Python's hashlib); a mark still says UTF-8.
  const Case cases[] = {
      {28591, "caf\xE9\ncaf\xE8", "07117fe4a1ebd544965dc19573183da2\nf75abd6a2fb66d93e1e68e8ddb86b6b4\n"},
      {1252, "\x80", "bca53fde466a76b7bee3e18997e94a7a\n"},
      {1252, "\xEF\xBB\xBF\xE2\x82\xAC", "bca53fde466a76b7bee3e18997e94a7a\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    TMBCSEncoding encoding(c.codePage);
    ASSERT_TRUE(encoding.Available());
    THashListOptions o;
    o.LowerCase = true;
    const TModeRun run = RunEveryMode(c.source, o, &encoding);
    EXPECT_EQ(run.Output, c.expected);
    EXPECT_EQ(run.ReplacedLines, 0);
  }
}

TEST(HashListOptions, AMalformedHexLineFailsAStrictRunNamingItsLine) {
  // The lines before it are written in every mode; it and the rest are not.
  std::string before;
  for (int i = 0; i < 5000; ++i) before += "$HEX[" + std::string(i % 2 == 0 ? "41" : "") + "]\n";
  struct Case {
    std::string text;
    int64_t line;
  };
  const Case cases[] = {
      {"ok\n$HEX[41]\n$HEX[4]\nmore\n", 3},
      {"$HEX[", 1},
      {before + "$HEX[6869]\n$HEX[0g]\n" + before, 5002},
      {before + before + "x\xFF\n$HEX[\xFF]\n", 10002},
  };
  THashListOptions o;
  o.HexInput = THexInput::Strict;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    THashListOptions lenient = o;
    lenient.HexInput = THexInput::Lenient;
    const std::string all = RunOnce(c.text, lenient, 1, false).Output;
    const std::string expected = all.substr(0, static_cast<size_t>(c.line - 1) * 33);
    for (const bool asBytes : {true, false})
      for (const int32_t threads : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, " << (asBytes ? "bytes" : "text"));
        auto* in = new TMemoryStream();
        in->Write(c.text.data(), static_cast<int32_t>(c.text.size()));
        in->SetPosition(0);
        TLineReader reader(in, 1024, true);
        TMemoryStream out;
        TLineWriter writer(&out, false, nullptr, 1024, false);
        writer.SetLineBreak(u"\n");
        THashListRunMode mode;
        mode.Threads = threads;
        mode.AsBytes = asBytes;
        try {
          GenerateHashList(o, TEncoding::UTF8(), &reader, &writer, nullptr, mode);
          ADD_FAILURE() << "no error";
        } catch (const EMalformedHexLine& e) {
          EXPECT_EQ(e.Line(), c.line);
          EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line) + ": malformed $HEX[...] line"),
                    std::string::npos)
              << e.what();
        }
        writer.Flush();
        EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), expected);
      }
  }
}

TEST(HashListOptions, LinesWithBytesThatAreNotUtf8AreCountedOnceInEveryMode) {
  // By construction: which lines hold such bytes, however the reader comes to them (in a
  // block of bytes, cut at 65,535 characters, split at NUL, or read as text after a line too
  // long to hold as bytes).
  std::string text;
  int64_t bad = 0;
  for (int i = 0; i < 3000; ++i) {
    switch (i % 7) {
      case 0: text += "caf\xE9"; ++bad; break;
      case 1: text += "fine \xC3\xA9"; break;
      case 2: text += std::string("a\0\xFF\0b", 5); ++bad; break;
      case 3: text += "\xEF\xBF\xBD is a real U+FFFD"; break;
      case 4: text += "\xE2\x82 \xE2\x82"; ++bad; break;
      default: text += std::to_string(i); break;
    }
    text += i % 2 == 0 ? "\n" : "\r\n";
  }
  text += std::string(70000, 'l') + "\x80" + std::string(70000, 'l') + "\n";  // cut, one bad line
  ++bad;
  text += std::string(1200000, 'm') + "\n";  // too long to hold: the rest is read as text
  for (int i = 0; i < 500; ++i) text += i % 2 == 0 ? "\xC0\x80\n" : "ok\n";
  bad += 250;
  text += std::string(70000, 'n') + "\xFE" + std::string(70000, 'n') + "\n";
  ++bad;
  EXPECT_EQ(RunEveryMode(text, THashListOptions()).ReplacedLines, bad);

  THashListOptions raw;
  raw.Raw = true;
  EXPECT_EQ(RunEveryMode(text, raw).ReplacedLines, 0) << "raw bytes are not replaced";
}

TEST(HashListOptions, RawLinesNeedAStreamAndExcludeNormalisation) {
  THashListOptions raw;
  raw.Raw = true;
  TLineReader list(new TStringList(), true);
  TStringList target;
  TLineWriter toList(&target, false, nullptr, false);
  EXPECT_THROW(GenerateHashList(raw, TEncoding::UTF8(), &list, &toList, nullptr), Exception);

  raw.Normalise.Trim = true;
  auto* in = new TMemoryStream();
  in->Write("a\n", 2);
  in->SetPosition(0);
  TLineReader reader(in, 1024, true);
  TMemoryStream out;
  TLineWriter writer(&out, false, nullptr, 1024, false);
  EXPECT_THROW(GenerateHashList(raw, TEncoding::UTF8(), &reader, &writer, nullptr), Exception);
  EXPECT_EQ(out.Size(), 0);
}

using digest_test::TByteVector;
using digest_test::TReferenceFunction;

struct TReference {
  const char16_t* Registered;
  const char* OpenSSLName;
  bool Utf16;  // NTLM: MD4 over the UTF-16LE of the text
};

const TReference kReferences[] = {
    {u"md5", "MD5", false},           {u"sha1", "SHA1", false},           {u"sha256", "SHA256", false},
    {u"sha384", "SHA384", false},     {u"sha512", "SHA512", false},       {u"sha224", "SHA224", false},
    {u"sha512-224", "SHA512-224", false}, {u"sha512-256", "SHA512-256", false}, {u"sha3-224", "SHA3-224", false},
    {u"sha3-256", "SHA3-256", false}, {u"sha3-384", "SHA3-384", false},   {u"sha3-512", "SHA3-512", false},
    {u"keccak256", "", false},        {u"blake2b", "BLAKE2B-512", false}, {u"blake2s", "BLAKE2S-256", false},
    {u"md4", "MD4", false},           {u"ntlm", "MD4", true},             {u"ripemd160", "RIPEMD160", false},
};

TByteVector Bytes(const std::string& s) { return TByteVector(s.begin(), s.end()); }

TByteVector Utf16LE(const std::string& Utf8) {
  TByteVector out;
  for (const char16_t c : Utf8Decode(Utf8)) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

std::string Hex(const TByteVector& Digest) {
  std::string out;
  for (const uint8_t b : Digest) {
    out += "0123456789abcdef"[b >> 4];
    out += "0123456789abcdef"[b & 15];
  }
  return out;
}

// Every digest, and HMAC over it, against a second implementation: the lines a run writes
// are the hex of what OpenSSL (or the textbook sponge) makes of the same messages.
TEST(HashListOptions, EveryDigestAndItsHmacWriteWhatASecondImplementationMakes) {
  if (!digest_test::HaveOpenSSL())
    GTEST_SKIP() << "built without OpenSSL (the Windows cross build): no second implementation";
  const std::vector<std::string> lines = {"abc", "", "caf\xC3\xA9 \xF0\x9F\x98\x80", std::string(300, 'q')};
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const std::string salt = "s\xC3\xA4lt";
  const std::string keyText = "secret key";
  const auto key = std::make_shared<const TSecretBytes>(keyText.data(), keyText.size());
  const auto registered = RegisteredDigests();
  ASSERT_EQ(std::size(kReferences), registered.size());
  for (size_t i = 0; i < registered.size(); ++i) {
    const TReference& row = kReferences[i];
    ASSERT_EQ(String(row.Registered), String(registered[i].Name));
    SCOPED_TRACE(std::string(row.Registered, row.Registered + std::char_traits<char16_t>::length(row.Registered)));
    TReferenceFunction reference =
        row.OpenSSLName[0] != 0 ? digest_test::OpenSSLDigest(row.OpenSSLName)
                                : [](const TByteVector& m) { return digest_test::TextbookKeccak(m, 136, 0x01, 32); };
    if (!reference) {
      ADD_FAILURE() << "this OpenSSL has no " << row.OpenSSLName;
      continue;
    }
    auto message = [&](const std::string& line) { return row.Utf16 ? Utf16LE(line + salt) : Bytes(line + salt); };

    THashListOptions options;
    options.HashType = static_cast<uint8_t>(i);
    options.Salt = Utf8Decode(salt);
    options.SaltType = 1;  // HASH(String + Salt)
    options.LowerCase = true;
    std::string expected;
    for (const std::string& line : lines) expected += Hex(reference(message(line))) + "\n";
    EXPECT_EQ(RunEveryMode(text, options).Output, expected);

    if (row.Utf16) continue;  // NTLM has no HMAC
    const int32_t blockSize = registered[i].Create()->GetBlockSize();
    options.HmacKey = key;
    expected.clear();
    for (const std::string& line : lines)
      expected += Hex(digest_test::ReferenceHMAC(reference, static_cast<size_t>(blockSize), Bytes(keyText),
                                                 message(line))) +
                  "\n";
    EXPECT_EQ(RunEveryMode(text, options).Output, expected) << "HMAC";
  }
}

TEST(HashListOptions, NtlmHasNoHmac) {
  THashListOptions options;
  for (size_t i = 0; i < RegisteredDigests().size(); ++i)
    if (String(RegisteredDigests()[i].Name) == u"ntlm") options.HashType = static_cast<uint8_t>(i);
  options.HmacKey = std::make_shared<const TSecretBytes>("k", 1);
  EXPECT_THROW(CreateHashDigest(options), EDigestError);
}

}  // namespace
}  // namespace ostrel
