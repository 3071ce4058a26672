/*
 * Checks conversions between bytes and UTF-16 strings for UTF-8, UTF-16 and single- and multi-byte
 * code pages. The strict and the lenient UTF-8 decoders get the same malformed bytes, which shows
 * where one throws and the other puts in U+FFFD. The standard encodings are shared objects handed
 * out by pointer, so several tests compare addresses to tell which one was chosen. Code page
 * tables differ by platform: the ISO 8859 parts are tested outside Windows, the system's own pages
 * on it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "rtl/CodePageNames.h"
#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#endif

namespace ostrel {
namespace {

// Two separate faults between valid letters: 0xC3 opens a two-byte sequence that 'b' cannot
// continue, and 0xFF never occurs in UTF-8.
const TBytes kInvalid = {'a', 0xC3, 'b', 0xFF};

TEST(Encoding, StrictUtf8FailsWithThePlatformMessage) {
  try {
    TEncoding::UTF8()->GetString(kInvalid);
    FAIL() << "no exception";
  } catch (const EEncodingError& e) {
    EXPECT_EQ(e.Message(), u"No mapping for the Unicode character exists in the target multi-byte code page");
  }
}

// Each bad byte gives one U+FFFD and the decoder goes on at the next byte, so the 'b' after the
// broken 0xC3 survives. The shared instance and a locally made one must agree.
TEST(FixedUTF8Encoding, TurnsInvalidBytesIntoReplacementCharacters) {
  EXPECT_EQ(GetFixedUTF8Encoding()->GetString(kInvalid), u"a\uFFFDb\uFFFD");
  TFixedUTF8Encoding own;
  EXPECT_EQ(own.GetString(kInvalid), u"a\uFFFDb\uFFFD");
  EXPECT_EQ(own.GetPreamble(), (TBytes{0xEF, 0xBB, 0xBF}));
  // 33 equals (10 + 1) * 3 and the 11 below is 10 + 1: both bounds leave room for one unit beyond
  // the input.
  EXPECT_EQ(own.GetMaxByteCount(10), 33);
  EXPECT_EQ(own.GetMaxCharCount(10), 11);
  EXPECT_FALSE(own.IsSingleByte());
  EXPECT_EQ(own.GetBytes(u"\u00E9"), (TBytes{0xC3, 0xA9}));
}

// Cloning does not carry the leniency over: the copy throws on input that its source accepts. The
// caller owns the clone, unlike the shared instance.
TEST(FixedUTF8Encoding, CloneIsTheStrictStandardEncoding) {
  std::unique_ptr<TEncoding> clone(GetFixedUTF8Encoding()->Clone());
  EXPECT_NE(dynamic_cast<TUTF8Encoding*>(clone.get()), nullptr);
  EXPECT_THROW(clone->GetString(kInvalid), EEncodingError);
}

TEST(FixedUTF8Encoding, SharedInstanceIsPublishedOnceAcrossThreads) {
  std::vector<TEncoding*> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes its own element, so no lock is needed; i is captured by value because the
  // loop goes on changing it. The joins below must come before the results are read.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = GetFixedUTF8Encoding(); });
  for (auto& t : threads) t.join();
  for (TEncoding* e : seen) EXPECT_EQ(e, seen[0]);
  EXPECT_EQ(TEncoding::Default(), seen[0]);
}

TEST(Encoding, Utf16InBothByteOrders) {
  // One, two and three bytes' worth of code point: U+1F600 lies beyond 16 bits and becomes the
  // pair D83D DE00, whose units keep their order in both encodings while the bytes within each
  // unit swap.
  const String text = u"A\u20AC\U0001F600";
  const TBytes le = TEncoding::Unicode()->GetBytes(text);
  const TBytes be = TEncoding::BigEndianUnicode()->GetBytes(text);
  EXPECT_EQ(le, (TBytes{0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(be, (TBytes{0x00, 0x41, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}));
  EXPECT_EQ(TEncoding::Unicode()->GetString(le), text);
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(be), text);
  // The third byte is half a unit; it becomes U+FFFD instead of being dropped or raising an error.
  EXPECT_EQ(TEncoding::Unicode()->GetString(TBytes{0x41, 0x00, 0x42}), u"A\uFFFD");
}

TEST(Encoding, BufferEncodingFollowsTheByteOrderMark) {
  struct Case {
    TBytes bytes;
    TEncoding* expected;
    int32_t skip;
  };
  // The last field is the number of bytes to skip before the text. Without a mark, or with a mark
  // cut short as in the last case, nothing is skipped and the lenient UTF-8 encoding is chosen.
  const Case cases[] = {
      {{0xEF, 0xBB, 0xBF, 'a'}, TEncoding::UTF8(), 3},
      {{0xFF, 0xFE, 'a', 0}, TEncoding::Unicode(), 2},
      {{0xFE, 0xFF, 0, 'a'}, TEncoding::BigEndianUnicode(), 2},
      {{'a', 'b'}, GetFixedUTF8Encoding(), 0},
      {{0xEF, 0xBB}, GetFixedUTF8Encoding(), 0},
  };
  for (const auto& c : cases) {
    // Null asks for detection; a pointer already set, as in given below, turns it off.
    TEncoding* detected = nullptr;
    EXPECT_EQ(TEncoding::GetBufferEncoding(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), detected), c.skip);
    EXPECT_EQ(detected, c.expected);
  }
  TEncoding* given = TEncoding::Unicode();
  const TBytes utf8Mark = {0xEF, 0xBB, 0xBF};
  EXPECT_EQ(TEncoding::GetBufferEncoding(utf8Mark.data(), 3, given), 0) << "a given encoding is kept";
  EXPECT_EQ(given, TEncoding::Unicode());
}

TEST(Encoding, AnsiDecodingNeverFails) {
  const String decoded = TEncoding::ANSI()->GetString(kInvalid);
  // Later characters depend on the machine's code page, so just the first is compared. A result
  // that is too short yields 0, which fails the comparison without indexing past the end.
  EXPECT_EQ(decoded.size() >= 2 ? decoded[0] : 0, u'a');
}

#ifndef _WIN32
// Every ISO 8859 part that was published is known by name and decodes its own letters; part
// 12 never was and is not a name.
TEST(Encoding, EveryPublishedIso8859PartDecodes) {
  struct {
    int32_t Part;
    uint8_t Byte;
    Char Expected;
  } const cases[] = {
      {1, 0xE9, 0x00E9},  {2, 0xA1, 0x0104},  {3, 0xA1, 0x0126},  {4, 0xA1, 0x0104},  {5, 0xB0, 0x0410},
      {6, 0xC7, 0x0627},  {7, 0xE1, 0x03B1},  {8, 0xE0, 0x05D0},  {9, 0xD0, 0x011E},  {10, 0xA1, 0x0104},
      {11, 0xA1, 0x0E01}, {13, 0xA1, 0x201D}, {14, 0xA1, 0x1E02}, {15, 0xA4, 0x20AC}, {16, 0xA1, 0x0104},
  };
  for (const auto& c : cases) {
    const String name = u"iso-8859-" + IntToStr(c.Part);
    const int32_t codePage = CodePageOfName(name);
    // Part N is code page 28590 + N, so part 15 is 28605.
    ASSERT_EQ(codePage, 28590 + c.Part) << c.Part;
    TMBCSEncoding encoding(codePage);
    EXPECT_TRUE(encoding.Available()) << c.Part;
    // The ASCII letter in front shows that the lower half is unchanged; encoding the letter alone
    // must then give back the single byte.
    EXPECT_EQ(encoding.GetString(TBytes{'a', c.Byte}), (String{u'a', c.Expected})) << c.Part;
    EXPECT_EQ(encoding.GetBytes(String{c.Expected}), TBytes{c.Byte}) << c.Part;
  }
  EXPECT_EQ(CodePageOfName(u"iso-8859-12"), 0);
  EXPECT_EQ(CodePageOfName(u"iso-8859-17"), 0);
  EXPECT_NE(String(CodePageNamesHelp()).find(u"iso-8859-N (N 1-11, 13-16)"), String::npos);
}
#endif

#ifdef _WIN32
TEST(Encoding, CodePagesAreTheSystemsOnWindows) {
  EXPECT_EQ(TEncoding::ANSI()->CodePage(), static_cast<int32_t>(::GetACP()));
  // Windows-1252 puts the euro sign at 0x80, and in 932 two bytes make one character, so four
  // bytes decode to two.
  struct {
    int32_t CodePage;
    TBytes Bytes;
    String Text;
  } const cases[] = {
      {1252, {'a', 0xE9, 0x80, 0xFF}, u"a\u00E9\u20AC\u00FF"},
      {1251, {0xC6, 0xE8, 0xE7, 0xED, 0xFC}, u"\u0416\u0438\u0437\u043D\u044C"},
      {932, {0x93, 0xFA, 0x96, 0x7B}, u"\u65E5\u672C"},
  };
  for (const auto& c : cases) {
    TMBCSEncoding encoding(c.CodePage);
    EXPECT_EQ(encoding.GetString(c.Bytes), c.Text) << c.CodePage;
    EXPECT_EQ(encoding.GetBytes(c.Text), c.Bytes) << c.CodePage;
  }
  EXPECT_EQ(TMBCSEncoding(1252).GetBytes(u"\u0416"), TBytes{'?'}) << "what the code page lacks becomes its default character";
}
#endif

}  // namespace
}  // namespace ostrel
