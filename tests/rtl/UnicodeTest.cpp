/*
 * Checks the UTF-8 and UTF-16 converters in both directions, first with fixed strings whose
 * results are known, then with random text. By default what is invalid is replaced with U+FFFD,
 * while strict mode returns -1 instead, and the length functions must agree with what the
 * converters produce.
 */
#include <gtest/gtest.h>

#include <random>

#include "rtl/Unicode.h"

namespace ostrel {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  String expected;
};

TEST(Utf8Decode, ReplacesEachMaximalInvalidSubpartWithOneReplacementChar) {
  // E2 82 is a proper start of a sequence, so the pair becomes one U+FFFD. In ED A0 80 the A0 may
  // not follow ED, so the three bytes are replaced one by one.
  const DecodeCase cases[] = {
      {"ascii across the eight-byte fast path", "abcdefghijk", u"abcdefghijk"},
      {"two-byte e acute", "\xC3\xA9", u"\u00E9"},
      {"three-byte euro", "\xE2\x82\xAC", u"\u20AC"},
      {"four-byte becomes surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
      {"latin-1 byte", "caf\xE9!", u"caf\uFFFD!"},
      {"truncated three-byte at end", "x\xE2\x82", u"x\uFFFD"},
      {"truncated sequence before ascii", "\xE2\x82z", u"\uFFFDz"},
      {"overlong two-byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead bytes", "\xF8\xFF", u"\uFFFD\uFFFD"},
      {"non-ascii after a long ascii run", "0123456789\xC3\xA9", u"0123456789\u00E9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8Decode(c.bytes), c.expected) << c.name;
    // The length has to match for broken input too, or a buffer sized by it would not fit the
    // decoded text.
    EXPECT_EQ(Utf16LengthOfUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
              static_cast<ptrdiff_t>(c.expected.size()))
        << c.name;
  }
}

TEST(Utf8Decode, StrictModeRejectsInvalidInput) {
  const std::string bad = "ok\xC3";
  Char out[8];
  EXPECT_EQ(Utf8ToUtf16(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), out, true), -1);
  EXPECT_EQ(Utf16LengthOfUtf8(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), true), -1);
  const std::string good = "ok\xC3\xA9";
  EXPECT_EQ(Utf8ToUtf16(reinterpret_cast<const uint8_t*>(good.data()), good.size(), out, true), 3);
}

TEST(Utf8Encode, EncodesPairsAndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf8Encode(u"\u00E9"), "\xC3\xA9");
  EXPECT_EQ(Utf8Encode(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // Each lone surrogate becomes the three bytes EF BF BD, so the length is 1 + 3 + 1 + 3 = 8.
  const Char lone[] = {u'a', 0xD800, u'b', 0xDC00};
  EXPECT_EQ(Utf8Encode(StringView(lone, 4)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(Utf8LengthOfUtf16(lone, 4), 8u);
}

TEST(Utf8RoundTrip, RandomTextSurvivesEncodeThenDecode) {
  std::mt19937 rng(12345);
  // The bmp range ends at 0xD7FF because a lone surrogate would come back as U+FFFD and break the
  // comparison.
  std::uniform_int_distribution<uint32_t> kind(0, 3), ascii(0x20, 0x7E), bmp(0x80, 0xD7FF), astral(0x10000, 0x10FFFF);
  for (int round = 0; round < 200; ++round) {
    String text;
    const int len = static_cast<int>(rng() % 40);
    for (int i = 0; i < len; ++i) {
      switch (kind(rng)) {
        case 0:
        case 1: text.push_back(static_cast<Char>(ascii(rng))); break;
        case 2: text.push_back(static_cast<Char>(bmp(rng))); break;
        default: {
          // For U+1F600 the offset is 0xF600, which splits into 0xD83D and 0xDE00.
          const uint32_t cp = astral(rng) - 0x10000;
          text.push_back(static_cast<Char>(0xD800 + (cp >> 10)));
          text.push_back(static_cast<Char>(0xDC00 + (cp & 0x3FF)));
        }
      }
    }
    ASSERT_EQ(Utf8Decode(Utf8Encode(text)), text);
  }
}

}  // namespace
}  // namespace ostrel
