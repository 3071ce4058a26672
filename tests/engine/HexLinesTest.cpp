/*
 * Checks the $HEX[...] line form in both directions: reading it back to bytes, and deciding when a
 * line must be written in it. Table rows run through the decoder twice, as UTF-8 bytes and as
 * UTF-16 text, and must give the same kind and bytes. The writing test covers the decision first,
 * then the spelling that is appended.
 */
#include <gtest/gtest.h>

#include "engine/HexLines.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

using namespace std::literals;

TEST(HexLines, DecodesWellFormedLinesOnly) {
  struct Case {
    std::string_view line;
    THexLineKind kind;
    // Compared only when the kind is Hex; in the other rows the empty value is a filler and what
    // the decoder leaves in its output goes unchecked.
    std::string_view bytes;
  };
  // The exact prefix $HEX[ at the first character divides Text from the other kinds: after it, an
  // odd digit count such as 686, a missing bracket or anything behind the bracket gives Malformed.
  // The sv suffix keeps the final zero byte, which a view made from a plain literal would end at.
  const Case cases[] = {
      {"$HEX[6869]", THexLineKind::Hex, "hi"},
      {"$HEX[]", THexLineKind::Hex, ""},
      {"$HEX[C3a9FF00]", THexLineKind::Hex, "\xC3\xA9\xFF\x00"sv},
      {"$HEX[686]", THexLineKind::Malformed, ""},
      {"$HEX[6g]", THexLineKind::Malformed, ""},
      {"$HEX[6869", THexLineKind::Malformed, ""},
      {"$HEX[", THexLineKind::Malformed, ""},
      {"$HEX[6869] ", THexLineKind::Malformed, ""},
      {"$HEX[68 69]", THexLineKind::Malformed, ""},
      {"$HEX[6869]]", THexLineKind::Malformed, ""},
      {"$hex[6869]", THexLineKind::Text, ""},
      {" $HEX[6869]", THexLineKind::Text, ""},
      {"$HEX", THexLineKind::Text, ""},
      {"", THexLineKind::Text, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    std::string bytes;
    EXPECT_EQ(DecodeHexLine(c.line, bytes), c.kind);
    if (c.kind == THexLineKind::Hex) {
      EXPECT_EQ(bytes, c.bytes);
    }
    // The same line as text.
    std::string fromText;
    EXPECT_EQ(DecodeHexLine(StringView(Utf8Decode(c.line)), fromText), c.kind);
    if (c.kind == THexLineKind::Hex) {
      EXPECT_EQ(fromText, c.bytes);
    }
  }
  std::string bytes;
  EXPECT_EQ(DecodeHexLine(StringView(u"$HEX[\uFF16\uFF18]"), bytes), THexLineKind::Malformed) << "full-width digits";
}

TEST(HexLines, WritesHexWhereTheTextWouldNotReadBack) {
  struct Case {
    std::string_view line, delimiter;
    bool hex;
  };
  // An empty delimiter counts as absent, though a substring search would find it in every line.
  const Case cases[] = {
      {"plain", ",", false},      {"a,b", ",", true},       {"a::b", "::", true},  {"a:b", "::", false},
      {"a,b", "", false},         {"tab\there", ",", true}, {"\x7F", ",", true},   {"\x1F", ",", true},
      {"caf\xC3\xA9", ",", false}, {"caf\xE9", ",", true},  {"\xED\xA0\x80", ",", true},
      {"\xC2\x85 is a C1 control and no ASCII one", ",", false},
      // text that looks like the form would read back as the bytes it spells
      {"$HEX[6869]", ",", true},   {"$HEX[", ",", true},    {"$HEX", ",", false},  {" $HEX[6869]", ",", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(NeedsHexLine(c.line, c.delimiter), c.hex);
  }
  EXPECT_TRUE(NeedsHexLine(StringView(u"$HEX[6869]"), StringView(u",")));
  EXPECT_FALSE(NeedsHexLine(StringView(u" $HEX["), StringView(u",")));
  // A line that --hex-input read as its bytes reads back the same when written as it is; one
  // it hashed as text (a malformed one in a lenient run) does not.
  for (const THexInput mode : {THexInput::Strict, THexInput::Lenient}) {
    EXPECT_FALSE(NeedsHexLine("$HEX[6869]"sv, ","sv, mode));
    EXPECT_FALSE(NeedsHexLine(StringView(u"$HEX[6869]"), StringView(u","), mode));
    EXPECT_TRUE(NeedsHexLine("$HEX[6]"sv, ","sv, mode));
    EXPECT_TRUE(NeedsHexLine(StringView(u"$HEX[zz]"), StringView(u","), mode));
  }
  // A lone surrogate has no UTF-8 form, so the line needs hex; the complete pair on the next line
  // does not.
  EXPECT_TRUE(NeedsHexLine(StringView(String(u"a") + Char(0xD800)), StringView(u",")));
  EXPECT_FALSE(NeedsHexLine(StringView(u"\U0001F600"), StringView(u",")));
  EXPECT_TRUE(NeedsHexLine(StringView(u"x\u2192y"), StringView(u"\u2192")));

  std::string out = "keep:";
  // Without sv the view would end at the leading zero byte and be empty. The existing "keep:"
  // shows that output is appended, not replaced.
  AppendHexLine("\x00\xFFhi"sv, out);
  EXPECT_EQ(out, "keep:$HEX[00ff6869]");
  String text;
  AppendHexLine("", text);
  EXPECT_EQ(text, u"$HEX[]");
}

}  // namespace
}  // namespace ostrel
