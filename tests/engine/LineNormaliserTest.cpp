/*
 * Checks the normaliser against reference results from other implementations: ICU for the set of
 * white space, Python for lower-casing and NFC. A set of three flags picks the steps, and each
 * table case goes through both the UTF-16 and the UTF-8 call of one normaliser. The tests copy or
 * compare each returned view before calling again, because the next call may end its validity.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unicode/uchar.h>
#endif

#include "engine/LineNormaliser.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

TEST(LineNormaliser, WhiteSpaceIsExactlyUnicodesWhiteSpaceProperty) {
#ifdef _WIN32
  GTEST_SKIP() << "ICU's property data is the reference, and Windows builds have no ICU";
#else
  // ICU's property data is the reference for our short list.
  for (UChar32 c = 0; c <= 0x10FFFF; ++c)
    ASSERT_EQ(IsUnicodeWhiteSpace(static_cast<uint32_t>(c)), u_isUWhiteSpace(c) != 0) << std::hex << c;
#endif
}

TEST(LineNormaliser, EachStepAndTheirOrder) {
  // Expected texts as Python 3 gives them: str.lower() and unicodedata.normalize("NFC").
  struct Case {
    TNormalisation steps;
    String in, expected;
  };
  const TNormalisation trim{true, false, false}, lower{false, true, false}, nfc{false, false, true},
      all{true, true, true};
  // U+200B lacks the White_Space property, so trimming must leave it. U+10400 takes two UTF-16
  // units, so lower-casing has to work on code points rather than single units. With every step
  // on, space, E, U+0301, U+00A0 loses both ends, and the remaining e with U+0301 composes to
  // U+00E9.
  const Case cases[] = {
      {trim, u" \t abc \r\n\v\f", u"abc"},
      {trim, u"\u00A0\u3000a b\u2028\u0085", u"a b"},
      {trim, u"\u200Bzero width is not space\u200B", u"\u200Bzero width is not space\u200B"},
      {trim, u" \u00A0 ", u""},
      {lower, u"ABC xyz", u"abc xyz"},
      {lower, u"\u00C0\u00C9", u"\u00E0\u00E9"},
      {lower, u"\u1E9E\U00010400", u"\u00DF\U00010428"},
      {lower, u"  KEEPS SPACE  ", u"  keeps space  "},
      {nfc, u"e\u0301", u"\u00E9"},
      {nfc, u"\u212B\u2126", u"\u00C5\u03A9"},
      {nfc, u"ABC", u"ABC"},
      {all, u" E\u0301\u00A0", u"\u00E9"},
      {all, u"\tFoo@Example.COM ", u"foo@example.com"},
      {EmailNormalisation, u" Foo@Example.COM\u3000", u"foo@example.com"},
      {EmailNormalisation, u"\u00C9l\u00E8ve@\u00C9cole.FR", u"\u00E9l\u00E8ve@\u00E9cole.fr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8Encode(c.in));
    TLineNormaliser normaliser(c.steps);
    EXPECT_EQ(String(normaliser.Normalise(c.in)), c.expected);
    // The same through UTF-8.
    const std::string utf8 = Utf8Encode(c.in);
    EXPECT_EQ(std::string(normaliser.NormaliseUtf8(utf8)), Utf8Encode(c.expected));
  }
}

TEST(LineNormaliser, LowerCaseTakesUnicodesFullMappingWithIcu) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows lower-cases one character to one: no final sigma, no i + U+0307";
#else
  // As Python 3's str.lower() gives them.
  TLineNormaliser lower({false, true, false});
  EXPECT_EQ(String(lower.Normalise(u"\u0130")), u"i\u0307");  // one capital, two small characters
  // The sigma that ends the first word becomes the final form U+03C2. The one standing alone has
  // no letter before it and becomes the ordinary U+03C3.
  EXPECT_EQ(String(lower.Normalise(u"\u039F\u0394\u039F\u03A3 \u03A3")), u"\u03BF\u03B4\u03BF\u03C2 \u03C3");
#endif
}

TEST(LineNormaliser, AResultStaysValidUntilTheNextCall) {
  TLineNormaliser normaliser({true, true, true});
  const StringView first = normaliser.Normalise(u" ABC ");
  EXPECT_EQ(String(first), u"abc");
  EXPECT_EQ(String(normaliser.Normalise(u"\u00C9")), u"\u00E9");
  // Empty input after longer texts must give an empty result, with nothing left over from the
  // calls before.
  EXPECT_EQ(String(normaliser.Normalise(u"")), u"");
}

}  // namespace
}  // namespace ostrel
