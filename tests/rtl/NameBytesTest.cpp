// File names as bytes: every byte string comes back from a String unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/NameBytes.h"
#include "rtl/ParamStr.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

using namespace std::string_literals;

// A byte that is not part of valid UTF-8 is kept as the lone low surrogate U+DC00 plus its value:
// 0xE9 becomes U+DCE9. Valid sequences decode as usual, and both directions are checked for each
// case.
TEST(NameBytes, EveryByteStringRoundTrips) {
  const struct {
    std::string Bytes;
    String Name;
  } cases[] = {
      {"plain.txt", u"plain.txt"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", u"caf\u00E9 \u20AC \U0001F600"},
      {"v\xE9.txt", u"v\xDCE9.txt"},
      {"\xE2\x82", u"\xDCE2\xDC82"},                          // cut sequence: each byte kept
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},                // an encoded surrogate is not UTF-8
      {"\xC0\xAF/\xFF\xFE", u"\xDCC0\xDCAF/\xDCFF\xDCFE"},    // overlong, bytes never in UTF-8
      {"a\xE9\xC3\xA9", u"a\xDCE9\u00E9"},                    // a kept byte beside a character
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},      // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameFromBytes(c.Bytes), c.Name) << c.Bytes;
    EXPECT_EQ(NameToBytes(c.Name), c.Bytes) << c.Bytes;
  }
  // All two-byte strings.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      // ASSERT stops at the first mismatch, where EXPECT could report up to 65536 of them.
      ASSERT_EQ(NameToBytes(NameFromBytes(bytes)), bytes) << a << " " << b;
    }
}

// Escapes are the lone units U+DC80 to U+DCFF. U+10080 is D800 DC80 in UTF-16, so its second unit
// looks like one but belongs to a pair and must be encoded together with the first.
TEST(NameBytes, OnlyLoneEscapesBecomeBytes) {
  EXPECT_EQ(NameToBytes(u"\U00010080"), "\xF0\x90\x82\x80") << "a low surrogate in a pair is no escape";
  EXPECT_EQ(NameToBytes(u"\xD800x"), "\xEF\xBF\xBDx") << "other lone surrogates are U+FFFD, as in Utf8Encode";
  EXPECT_EQ(NameToBytes(u"\xDC7F"), "\xEF\xBF\xBD") << "below U+DC80 no byte is escaped";
  // Readable text gives up the round trip: the result equals decoding the original bytes
  // leniently.
  EXPECT_EQ(NameAsText(u"v\xDCE9\xDCE2\xDC82"), Utf8Decode("v\xE9\xE2\x82"));
}

TEST(NameBytes, MessagesShowKeptBytesAsHex) {
  // U+DC0A lies below the escape range, so it stays as it is while U+DCE9 is written as \xE9.
  EXPECT_EQ(DisplayName(u"Cannot open file \"v\xDCE9\xDC0A.txt\""), u"Cannot open file \"v\\xE9\xDC0A.txt\"");
  EXPECT_EQ(DisplayName(u"\U00010080 \uFFFD"), u"\U00010080 \uFFFD");
  EXPECT_EQ(std::string(Exception(u"in\xDCE9.txt").what()), "in\\xE9.txt");
  // Message keeps the escape that what() turns into hex, so the name in it can still be converted
  // back to its bytes.
  EXPECT_EQ(Exception(u"in\xDCE9.txt").Message(), u"in\xDCE9.txt");
}

#ifndef _WIN32
TEST(NameBytes, ArgumentsKeepTheirBytes) {
  // 0xE9 would open a three-byte sequence, but a dot follows, so the name is not valid UTF-8.
  std::string program = "ostrel", name = "in\xE9.txt";
  char* argv[] = {program.data(), name.data()};
  SetCommandLine(2, argv);
  EXPECT_EQ(NameToBytes(ParamStr(1)), name);
  // The command line is shared by the whole program, so it is emptied for the tests that follow.
  SetCommandLine(std::vector<String>{});
}
#endif

}  // namespace
}  // namespace ostrel
