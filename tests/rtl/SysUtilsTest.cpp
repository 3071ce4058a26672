/*
 * Checks number parsing, message formatting and string helpers against exact results. Parsing is
 * tried in two forms: one reports failure by its result, the other raises an error with a fixed
 * text. The format tests cover widths, precision, argument indexes and type checks. The last tests
 * fix how substrings are clipped and how case mapping treats letters outside ASCII.
 */
#include <gtest/gtest.h>

#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

TEST(TryStrToInt, FollowsThePlatformRules) {
  struct Case {
    const char16_t* text;
    bool ok;
    int32_t value;
  };
  // Leading spaces are accepted, but a tab or a trailing space is not. Hexadecimal input may fill
  // all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is out of range.
  const Case cases[] = {
      {u"0", true, 0},
      {u"  42", true, 42},
      {u"+7", true, 7},
      {u"-2147483648", true, INT32_MIN},
      {u"2147483647", true, INT32_MAX},
      {u"2147483648", false, 0},
      {u"-2147483649", false, 0},
      {u"$FF", true, 255},
      {u"x1f", true, 31},
      {u"0X10", true, 16},
      {u"-$10", true, -16},
      {u"$FFFFFFFF", true, -1},
      {u"$100000000", false, 0},
      {u"", false, 0},
      {u"   ", false, 0},
      {u"-", false, 0},
      {u"$", false, 0},
      {u"0x", false, 0},
      {u"12 ", false, 0},
      {u"1a", false, 0},
      {u"\t5", false, 0},
      {u"1.5", false, 0},
  };
  for (const auto& c : cases) {
    // The preset 12345 makes any write to the output on a failed parse visible.
    int32_t v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << Utf8Encode(c.text);
    EXPECT_EQ(v, c.ok ? c.value : 12345) << Utf8Encode(c.text) << ": value must be left alone on failure";
  }
}

TEST(TryStrToInt64, CoversTheSixtyFourBitRange) {
  int64_t v = 0;
  EXPECT_TRUE(TryStrToInt64(u"-9223372036854775808", v));
  EXPECT_EQ(v, INT64_MIN);
  EXPECT_TRUE(TryStrToInt64(u"$FFFFFFFFFFFFFFFF", v));
  EXPECT_EQ(v, -1);
  // 4294967296 is 2 to the power 32, which a 32-bit step in between would turn into 0.
  EXPECT_TRUE(TryStrToInt64(u"4294967296", v));
  EXPECT_EQ(v, 4294967296LL);
  EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", v));
}

TEST(StrToInt, RaisesConvertErrorWithThePlatformText) {
  try {
    StrToInt(u"abc");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'abc' is not a valid integer value");
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

TEST(Format, HandlesTheDirectivesTheTextsUse) {
  EXPECT_EQ(Format(u"List index out of bounds (%d)", 5), u"List index out of bounds (5)");
  EXPECT_EQ(Format(u"%s and %s", String(u"a"), String(u"b")), u"a and b");
  // Precision pads with zeros (007), width pads with spaces on the left, and a minus sign moves
  // the padding to the right.
  EXPECT_EQ(Format(u"%.3d|%5d|%-4d|", 7, -12, 3), u"007|  -12|3   |");
  // Both spellings give upper-case digits.
  EXPECT_EQ(Format(u"%x %X", 255, 4096), u"FF 1000");
  EXPECT_EQ(Format(u"%.1f%%", 12.345), u"12.3%");
  // Argument indexes count from 0, so the second string comes first.
  EXPECT_EQ(Format(u"%1:s%0:s", String(u"x"), String(u"y")), u"yx");
  // A pointer prints two digits for each byte, so null is 16 zeros in a 64-bit program and 8 in a
  // 32-bit one.
  EXPECT_EQ(Format(u"%p", static_cast<const void*>(nullptr)), String(sizeof(void*) * 2, u'0'));
  EXPECT_EQ(Format(u"\u00E9=%s", String(u"\u20AC")), u"\u00E9=\u20AC");
}

TEST(Format, RaisesOnMissingOrMismatchedArguments) {
  EXPECT_THROW(Format(u"%d"), EConvertError);
  EXPECT_THROW(Format(u"%d", String(u"text")), EConvertError);
  EXPECT_THROW(Format(u"%s", 5), EConvertError);
  EXPECT_THROW(Format(u"trailing %"), EConvertError);
}

TEST(StringHelpers, CopyClipsLikeThePlatform) {
  EXPECT_EQ(Copy(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(Copy(u"abc", 2, 10), u"bc");
  // Positions count from 1. A start of 0 is moved to 1 without shortening the count, so two
  // characters come back, not one.
  EXPECT_EQ(Copy(u"abc", 0, 2), u"ab");
  EXPECT_EQ(Copy(u"abc", 4, 1), u"");
  EXPECT_EQ(Copy(u"abc", 1, -1), u"");
}

TEST(StringHelpers, LocaleAwareCaseMapsOneCodeUnitToOne) {
  // The sharp s has no single upper-case unit in common use, and "SS" would lengthen the string,
  // so it stays as it is.
  EXPECT_EQ(AnsiUpperCase(u"stra\u00DFe \u00E9t\u00E9 \u0434"), u"STRA\u00DFE \u00C9T\u00C9 \u0414");
  EXPECT_EQ(AnsiCompareText(u"\u00E9cole", u"\u00C9COLE"), 0);
  // By code unit 'B' (66) would come before 'a' (97), so this order holds only when case is
  // ignored.
  EXPECT_LT(AnsiCompareText(u"a", u"B"), 0);
  EXPECT_EQ(UpperCase(u"\u00E9a"), u"\u00E9A");  // ASCII only
}

}  // namespace
}  // namespace ostrel
