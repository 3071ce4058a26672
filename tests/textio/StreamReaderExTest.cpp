/*
 * Exercises the stream reader, which decodes a byte stream block by block and hands out lines,
 * characters or blocks, and at the end the string builder's range extraction. Most line tests go
 * through ReadLines, which reads the same bytes in four ways and requires the same lines and cut
 * counts from each. Small blocks of about 128 bytes are used so that line breaks, multi-byte
 * characters and surrogate pairs fall across block boundaries. Other tests cover the choice of
 * encoding, the count of lines with replaced input, repositioning, and who frees the stream.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TextIoTestSupport.h"
#include "rtl/Encoding.h"
#include "rtl/FileStream.h"
#include "rtl/MemoryStream.h"
#include "textio/StreamReaderEx.h"

namespace ostrel {
namespace {

using namespace textio_test;
using Lines = std::vector<String>;

// Reads every line four ways (a new string, a reused string, a caller's buffer, every
// other line skipped with GotoNextLine) and expects the same lines, and the same count of
// cut lines (in SplitLines when given), from each.
Lines ReadLines(const std::string& bytes, int32_t bufferSize = 128, TEncoding* encoding = TEncoding::UTF8(),
                bool detectBOM = true, void (*configure)(TStreamReaderEx&) = nullptr, int64_t* SplitLines = nullptr) {
  Lines byString, byReuse, byBuffer, bySkipping;
  int64_t split[4] = {};
  for (int way = 0; way < 4; ++way) {
    // Each way consumes its stream, so each gets a fresh one. It is declared before the reader, so
    // it also outlives it.
    std::unique_ptr<TMemoryStream> stream(MemoryStreamOf(bytes));
    TStreamReaderEx reader(stream.get(), encoding, detectBOM, bufferSize);
    // Runs before the first read, so the settings apply to the first block as well.
    if (configure) configure(reader);
    String line, buffer;
    for (size_t index = 0; !reader.EndOfStream(); ++index) {
      if (way == 0) {
        byString.push_back(reader.ReadLine());
      } else if (way == 1) {
        reader.ReadLine(line);
        byReuse.push_back(line);
      } else if (way == 2) {
        const int32_t n = reader.ReadLineBuffer(buffer);
        // ReadLineBuffer returns the length and puts a NUL after the text. What follows in the
        // buffer may be left over from a longer line, hence the substr below.
        EXPECT_EQ(buffer[static_cast<size_t>(n)], u'\0');
        byBuffer.push_back(buffer.substr(0, static_cast<size_t>(n)));
      } else if (index % 2 == 0) {
        // Even lines are read and odd ones skipped, so a skip that stops too early or too late
        // shifts the lines read after it.
        bySkipping.push_back(reader.ReadLine());
      } else {
        reader.GotoNextLine();
      }
    }
    split[way] = reader.TruncatedLineCount();
  }
  EXPECT_EQ(byReuse, byString);
  EXPECT_EQ(byBuffer, byString);
  Lines everyOther;
  for (size_t i = 0; i < byString.size(); i += 2) everyOther.push_back(byString[i]);
  EXPECT_EQ(bySkipping, everyOther);
  // Skipped lines count too: a line cut into pieces must raise the count even when GotoNextLine
  // passes over some of them.
  for (int way = 1; way < 4; ++way) EXPECT_EQ(split[way], split[0]) << "way " << way;
  if (SplitLines) *SplitLines = split[0];
  return byString;
}

// Writes each unit low byte first, so U+20AC becomes AC 20. No mark is added; callers put one in
// front when detection is to choose UTF-16.
std::string Utf16LE(StringView s) {
  std::string out;
  for (const Char c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

TEST(StreamReaderEx, LineRules) {
  struct Case {
    std::string text;
    Lines lines;
  };
  // CR LF is one break, but LF CR is two, so "a\n\rb" has an empty line in the middle. A break
  // ends a line rather than starting one: "a\r\n" is one line, and empty input has none.
  const Case cases[] = {
      {"", {}},
      {"a\r\nb", {u"a", u"b"}},
      {"a\n\rb", {u"a", u"", u"b"}},
      {"a\r\n", {u"a"}},
      {"a\rb\nc", {u"a", u"b", u"c"}},
      {"\n", {u""}},
      {"\r\n\r\n", {u"", u""}},
      {"a\r\r\nb\n\n", {u"a", u"", u"b", u""}},
      {"\tx y\x01\n", {u"\tx y\x01"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLines(c.text), c.lines) << c.text;
}

TEST(StreamReaderEx, LinesWithBytesThatAreNotUtf8AreCountedOncePerLine) {
  // 128-byte blocks: lines and bad bytes across block boundaries, lines cut at a short
  // length and split at NUL, a real U+FFFD that is no replacement.
  struct Case {
    const char* name;
    std::string bytes;
    int64_t replaced;
  };
  // The count is of lines, not bytes: FF FE FD on one line adds 1. In "across blocks" the 126
  // letters put E2 82 at the end of the first block, and the missing third byte shows only with
  // the next block. In the last case the bytes FF and FE stand in one line of the file, so cutting
  // and NUL splitting must not make it count twice.
  const Case cases[] = {
      {"none", "abc\n\xEF\xBF\xBD\ncaf\xC3\xA9", 0},
      {"one per line", "caf\xE9\nok\n\xFF\xFE\xFD\r\n\x80", 3},
      {"across blocks", std::string(126, 'a') + "\xE2\x82" + std::string(300, 'b') + "\n\xC0\x80\r\n", 2},
      {"a bad byte at every block", [] {
         std::string s;
         for (int i = 0; i < 20; ++i) s += std::string(127, 'c') + "\xFF";
         return s + "\nfine\n";
       }(),
       1},
      {"cut and split at NUL", std::string(40, 'x') + "\xFF" + std::string(40, 'y') + std::string("\0\0z\xFE\n", 6) + "\xFF",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int32_t cut : {0, 16}) {
      std::unique_ptr<TMemoryStream> stream(MemoryStreamOf(c.bytes));
      TStreamReaderEx reader(stream.get(), TEncoding::UTF8(), true, 128);
      // A cut of 0 in this loop means the default is left alone; passing 0 to the setter would
      // lift the limit instead.
      if (cut != 0) reader.SetTruncLineLength(cut);
      String line;
      while (!reader.EndOfStream()) reader.ReadLine(line);
      EXPECT_EQ(reader.ReplacedLineCount(), c.replaced) << "cut " << cut;
    }
  }
  // Text in a code page has no such bytes to count.
  std::unique_ptr<TMemoryStream> stream(MemoryStreamOf("caf\xE9\n\xFF\n"));
  // Declared before the reader that keeps a pointer to it, so it is destroyed after the reader.
  TMBCSEncoding latin1(28591);
  TStreamReaderEx reader(stream.get(), &latin1, true, 128);
  EXPECT_EQ(reader.ReadLine(), u"caf\u00E9");
  EXPECT_EQ(reader.ReadLine(), u"\u00FF");
  EXPECT_EQ(reader.ReplacedLineCount(), 0);
}

// Every decoder counts the lines it had to replace input in, each in its own terms: bytes a
// code page has no character for, unpaired UTF-16 surrogates, an odd last byte of UTF-16.
TEST(StreamReaderEx, EveryEncodingCountsTheLinesWithInputItReplaced) {
  const auto le = [](std::initializer_list<uint16_t> units) {
    std::string s;
    for (const uint16_t u : units) s += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return s;
  };
  const auto be = [](std::initializer_list<uint16_t> units) {
    std::string s;
    for (const uint16_t u : units) s += {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
    return s;
  };
  // A pair that straddles the first 128-byte block, then a lone low surrogate.
  std::string straddle = le({0xFEFF});
  // Mark and 62 letters take 2 + 124 = 126 bytes, so the high surrogate fills bytes 127 and 128
  // and its partner opens the second block. Only the lone DE00 on the next line may count.
  for (int i = 0; i < 62; ++i) straddle += le({'a'});
  straddle += le({0xD83D, 0xDE00, '\n', 0xDE00, '\n', 'z'});
  struct Case {
    const char* name;
    int32_t codePage;  // 0: chosen by the byte-order mark
    std::string bytes;
    int64_t replaced;
    const char16_t* encodingName;
  };
  const Case cases[] = {
#ifndef _WIN32
      // Windows' own code pages map these bytes their own way (best fit, control characters)
      // and have no ISO 8859-11: the system decides there.
      {"ascii", 20127, "caf\xE9\ncaf\xE8\nok\n", 2, u"ASCII"},
      {"cp1252", 1252, "a\x81\nb\x80\n", 1, u"CP1252"},
      {"iso-8859-6", 28596, "a\xA1\n\xC7\n", 1, u"ISO-8859-6"},
      {"iso-8859-11", 28601, "\xDB\n\xA1\n", 1, u"ISO-8859-11"},
      {"latin1 has a character for every byte", 28591, "caf\xE9\n\xFF\n", 0, u"ISO-8859-1"},
#endif
      {"utf-16le lone surrogates", 0, le({0xFEFF, 'a', 0xD800, '\n', 0xDC00, 'b', '\n', 0xD83D, 0xDE00}), 2, u"UTF-16LE"},
      {"utf-16be lone surrogate at the end", 0, be({0xFEFF, 'a', '\n', 0xDBFF}), 1, u"UTF-16BE"},
      {"utf-16le odd last byte", 0, le({0xFEFF, 'a', '\n', 'b'}) + "c", 1, u"UTF-16LE"},
      {"utf-16le pair across blocks", 0, straddle, 1, u"UTF-16LE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TMemoryStream> stream(MemoryStreamOf(c.bytes));
    // Stays null for code page 0; the reader is then created for UTF-8 and the mark in the bytes
    // decides.
    std::unique_ptr<TMBCSEncoding> codePage(c.codePage != 0 ? new TMBCSEncoding(c.codePage) : nullptr);
    TStreamReaderEx reader(stream.get(), codePage ? codePage.get() : TEncoding::UTF8(), true, 128);
    String line, text;
    while (!reader.EndOfStream()) {
      reader.ReadLine(line);
      // Collected only to show what was decoded when a count is wrong.
      text += line + u"|";
    }
    EXPECT_EQ(reader.ReplacedLineCount(), c.replaced) << Utf8Encode(text);
    // Asked after reading, because the encoding is settled from the first bytes of the stream.
    EXPECT_EQ(TextEncodingName(reader.CurrentEncoding()), c.encodingName);
  }
}

TEST(StreamReaderEx, CarriageReturnAndLineFeedAcrossABlockBoundaryAreOneBreak) {
  // CR is the 128th byte, LF the 129th: two blocks of 128.
  const std::string text = std::string(127, 'x') + "\r\n" + "y";
  // A CR at the end of a block cannot be judged until the next block is there. Taking the LF as a
  // break of its own would give an empty line between the two.
  EXPECT_EQ(ReadLines(text, 128), (Lines{String(127, u'x'), u"y"}));
  // And a lone CR as the last byte of a block is a break of its own.
  EXPECT_EQ(ReadLines(std::string(127, 'x') + "\ry", 128), (Lines{String(127, u'x'), u"y"}));
}

TEST(StreamReaderEx, CharacterCutByABlockBoundaryIsDecodedWhole) {
  // 2-, 3- and 4-byte characters at every offset around the end of the first block, read
  // by the tolerant decoder and by a strict one that fails on any cut sequence.
  const std::string characters[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  for (const auto& ch : characters)
    for (int lead = 122; lead <= 129; ++lead) {
      // The character appears again at the very end, where no further byte follows that could
      // complete or disturb it.
      const std::string text = std::string(static_cast<size_t>(lead), 'a') + ch + "z\n" + ch;
      const String expected = String(static_cast<size_t>(lead), u'a') + Utf8Decode(ch) + u"z";
      EXPECT_EQ(ReadLines(text, 128), (Lines{expected, Utf8Decode(ch)})) << "lead " << lead;
      // Without detection TEncoding::UTF8() remains the strict decoder; with it, the call above
      // reads through the tolerant one. So one argument yields both decoders.
      EXPECT_EQ(ReadLines(text, 128, TEncoding::UTF8(), false), (Lines{expected, Utf8Decode(ch)})) << "lead " << lead;
    }
}

TEST(StreamReaderEx, InvalidBytesAtABlockBoundaryDoNotSwallowTheNextCharacter) {
  // A lone lead byte ends the first block; the bytes read to complete it start other
  // characters, which must decode as they would in the whole text.
  const std::string characters[] = {"\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF"};
  for (const auto& ch : characters)
    for (const std::string lone : {"\xE2", "\xF0", "\xF0\x9F"}) {
      // Pads so that the incomplete bytes end exactly at byte 128: for the two bytes F0 9F the
      // head is 126 letters.
      const std::string head(128 - lone.size(), 'a');
      const std::string text = head + lone + "\n" + ch + "x\n" + lone + ch;
      // Each line is decoded whole on its own here, so the expectation does not depend on blocks.
      const Lines expected{Utf8Decode(head + lone), Utf8Decode(ch + "x"), Utf8Decode(lone + ch)};
      // Guards the expectation itself: a 4-byte character is a surrogate pair, 3 units with the x,
      // and the others give 2. That includes EF BB BF, which within the text is an ordinary
      // character and not a mark.
      ASSERT_EQ(expected[1].size(), ch.size() == 4 ? 3u : 2u);
      EXPECT_EQ(ReadLines(text, 128), expected) << lone.size() << " " << ch.size();
    }
}

TEST(StreamReaderEx, UTF16CutAtAnOddByteIsDecodedWhole) {
  // With a block of 129 bytes, the mark and 63 units take 128 bytes, and byte 129 is the first
  // half of the 64th é. The half unit has to be kept until the next block arrives.
  const String text = String(70, u'\u00E9') + u"\r\n" + u"\u20AC";
  const std::string bytes = "\xFF\xFE" + Utf16LE(text);  // mark + 144 bytes: the first block ends mid-unit
  EXPECT_EQ(ReadLines(bytes, 129), (Lines{String(70, u'\u00E9'), u"\u20AC"}));
}

TEST(StreamReaderEx, ByteOrderMarkChoosesTheEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    TEncoding* created;
    Lines lines;
    TEncoding* used;
  };
  // A mark overrides the encoding given at creation. Without one, a reader created for UTF-16
  // falls back to tolerant UTF-8, while one created for ANSI stays with ANSI. A mark alone yields
  // no line, not an empty one.
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF" "a\r\nb", TEncoding::UTF8(), {u"a", u"b"}, GetFixedUTF8Encoding()},
      {"UTF-16LE mark", "\xFF\xFE" + Utf16LE(u"a\r\n\u00E9"), TEncoding::UTF8(), {u"a", u"\u00E9"}, TEncoding::Unicode()},
      {"UTF-16BE mark", std::string("\xFE\xFF\0a\0\n\0b", 8), TEncoding::UTF8(), {u"a", u"b"}, TEncoding::BigEndianUnicode()},
      {"no mark, created for UTF-16", "a\nb", TEncoding::Unicode(), {u"a", u"b"}, GetFixedUTF8Encoding()},
      {"no mark, created for ANSI", "a\nb", TEncoding::ANSI(), {u"a", u"b"}, TEncoding::ANSI()},
      {"lone invalid byte", "\xFF" "a", TEncoding::UTF8(), {u"\uFFFDa"}, GetFixedUTF8Encoding()},
      {"mark alone", "\xEF\xBB\xBF", TEncoding::UTF8(), {}, GetFixedUTF8Encoding()},
      {"UTF-16 mark alone", "\xFF\xFE", TEncoding::UTF8(), {}, TEncoding::Unicode()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadLines(c.bytes, 128, c.created), c.lines) << c.name;
    std::unique_ptr<TMemoryStream> stream(MemoryStreamOf(c.bytes));
    TStreamReaderEx reader(stream.get(), c.created, true, 128);
    // Nothing is detected until the first block is read; Peek forces that without consuming a
    // character.
    reader.Peek();
    EXPECT_EQ(reader.CurrentEncoding(), c.used) << c.name;
  }
}

TEST(StreamReaderEx, WithoutDetectionOnlyTheEncodingsOwnMarkIsSkipped) {
  EXPECT_EQ(ReadLines("\xEF\xBB\xBF" "a", 128, TEncoding::UTF8(), false), (Lines{u"a"}));
  // The bytes FF FE are no mark for UTF-8, so with detection off each becomes a replacement
  // character.
  EXPECT_EQ(ReadLines("\xFF\xFE" "a", 128, GetFixedUTF8Encoding(), false), (Lines{u"\uFFFD\uFFFDa"}));
  // The strict encoding, asked for explicitly, fails on invalid input.
  std::unique_ptr<TMemoryStream> stream(MemoryStreamOf("ok\n\xFF\n"));
  TStreamReaderEx strict(stream.get(), TEncoding::UTF8(), false, 128);
  // The bad byte is on the second line, yet the first read already throws: the whole input fits in
  // one block and is decoded together.
  EXPECT_THROW(strict.ReadLine(), EEncodingError);
}

TEST(StreamReaderEx, LongLinesAreCutIntoPiecesOfTruncLineLength) {
  // Without a setting the cut is at 65535 characters: 70000 = 65535 + 4465.
  EXPECT_EQ(ReadLines(std::string(70000, 'a'), 1024), (Lines{String(65535, u'a'), String(4465, u'a')}));
  // A line of exactly the limit followed by its break is not cut, so no empty piece appears
  // between it and "b".
  EXPECT_EQ(ReadLines(std::string(65535, 'a') + "\r\nb", 1024), (Lines{String(65535, u'a'), u"b"}));

  auto three = [](TStreamReaderEx& r) { r.SetTruncLineLength(3); };
  // Seven letters give 3 + 3 + 1, and "hij", exactly at the limit, stays one piece.
  EXPECT_EQ(ReadLines("abcdefg\nhij\n", 128, TEncoding::UTF8(), true, three), (Lines{u"abc", u"def", u"g", u"hij"}));
  auto unlimited = [](TStreamReaderEx& r) { r.SetTruncLineLength(0); };
  EXPECT_EQ(ReadLines(std::string(70000, 'a'), 1024, TEncoding::UTF8(), true, unlimited), (Lines{String(70000, u'a')}));
}

TEST(StreamReaderEx, TheCutNeverPartsASurrogatePairAndCountsEachCutLineOnce) {
  const std::string a65534(65534, 'a'), smile = "\xF0\x9F\x98\x80";  // U+1F600: D83D DE00
  const String A65534(65534, u'a'), Smile = u"\U0001F600";
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
    int64_t split;
  };
  // In "pair across the cut" the high surrogate would be character 65535, so the piece ends one
  // earlier and the pair opens the next. With one letter less the pair fills 65534 and 65535 and
  // stays. The count is per line: 200000 = 3 * 65535 + 3395 gives four pieces but adds 1. A run of
  // 65536 NULs is cut as well, into two empty lines.
  const Case cases[] = {
      {"pair across the cut", a65534 + smile + "b", {A65534, Smile + u"b"}, 1},
      {"pair just inside", a65534.substr(1) + smile + "b", {A65534.substr(1) + Smile, u"b"}, 1},
      {"pair just after", a65534 + "a" + smile, {A65534 + u"a", Smile}, 1},
      {"a cut line of four pieces", std::string(200000, 'c'), {String(65535, u'c'), String(65535, u'c'), String(65535, u'c'), String(3395, u'c')}, 1},
      {"two cut lines", std::string(65536, 'x') + "\n" + std::string(65536, 'y'), {String(65535, u'x'), u"x", String(65535, u'y'), u"y"}, 2},
      {"exactly the cut, then a break", a65534 + "a\r\nb", {A65534 + u"a", u"b"}, 0},
      {"exactly the cut at the end", a65534 + "a", {A65534 + u"a"}, 0},
      {"exactly the cut, then NULs", a65534 + "a" + std::string(2, '\0'), {A65534 + u"a", u""}, 0},
      {"a NUL run longer than the cut", std::string(65536, '\0'), {u"", u""}, 1},
  };
  for (const auto& c : cases)
    for (const int32_t blockSize : {128, 1000, 1 << 20}) {
      // Starts at a value no count can have, so a ReadLines that failed to store its result would
      // be noticed.
      int64_t split = -1;
      EXPECT_EQ(ReadLines(c.text, blockSize, TEncoding::UTF8(), true, nullptr, &split), c.lines) << c.name << " " << blockSize;
      EXPECT_EQ(split, c.split) << c.name << " " << blockSize;
    }

  // A short cut shows the rule plainly: the pair moves to the next piece; only a lone high
  // surrogate may end a piece, and a cut of 1 has no room for a pair.
  auto three = [](TStreamReaderEx& r) { r.SetTruncLineLength(3); };
  auto one = [](TStreamReaderEx& r) { r.SetTruncLineLength(1); };
  // The third place would go to a high surrogate, so the first piece is just "ab". The next two
  // each fill all 3 units, with the pair at the front and then at the back.
  EXPECT_EQ(ReadLines("ab" + smile + "cd" + smile, 128, TEncoding::UTF8(), true, three), (Lines{u"ab", Smile + u"c", u"d" + Smile}));
  // The leading U+FEFF becomes the mark that turns the reader to UTF-16. This high surrogate has
  // no partner, so there is no pair to keep together and it may end the piece.
  EXPECT_EQ(ReadLines(Utf16LE(u"\uFEFFab\xD83Dxy"), 128, TEncoding::UTF8(), true, three), (Lines{u"ab\xD83D", u"xy"}));
  int64_t split = -1;
  // With one unit per piece the pair has to be parted; refusing to would never make progress. It
  // is still one cut line.
  EXPECT_EQ(ReadLines(smile, 128, TEncoding::UTF8(), true, one, &split), (Lines{u"\xD83D", u"\xDE00"}));
  EXPECT_EQ(split, 1);
}

TEST(StreamReaderEx, NulRunsSplitLinesAndReadAsEmptyLines) {
  // The length is given because the text contains NULs, at which the literal would otherwise end.
  const std::string text("ab\0\0cd\n\0x", 9);
  // The two NULs after "ab" form one run and give one empty line. The NUL after the break is
  // another run, so an empty line precedes "x".
  EXPECT_EQ(ReadLines(text), (Lines{u"ab", u"", u"cd", u"", u"x"}));
  auto keepNul = [](TStreamReaderEx& r) { r.SetSkipLineNullChars(false); };
  EXPECT_EQ(ReadLines(text, 128, TEncoding::UTF8(), true, keepNul), (Lines{String(u"ab\0\0cd", 6), String(u"\0x", 2)}));
  auto short2 = [](TStreamReaderEx& r) { r.SetTruncLineLength(2); };
  // Five NULs are cut into runs of 2, 2 and 1, and each reads as an empty line.
  EXPECT_EQ(ReadLines(std::string(5, '\0'), 128, TEncoding::UTF8(), true, short2), (Lines{u"", u"", u""}));
}

TEST(StreamReaderEx, LinesDoNotDependOnTheBlockSize) {
  // Breaks, NULs, multi-byte characters and long lines, cut at many different places.
  std::mt19937 rng(7);
  const std::string pieces[] = {"a", "xyz", "\r", "\n", "\r\n", std::string(1, '\0'), "\xC3\xA9", "\xE2\x82\xAC",
                                "\xF0\x9F\x98\x80", "\xFF", std::string(300, 'q')};
  std::string text;
  for (int i = 0; i < 4000; ++i) text += pieces[rng() % std::size(pieces)];
  // The 11 pieces average 29 bytes, so 4000 of them make roughly 116,000 bytes, well within one
  // block of 1 << 20. The reference is therefore read without a boundary inside the text.
  const Lines reference = ReadLines(text, 1 << 20);
  // Makes sure the generated text is worth comparing; a few long lines would hardly test the
  // boundaries.
  ASSERT_GT(reference.size(), 500u);
  for (const int32_t size : {128, 129, 130, 1000, 4096}) EXPECT_EQ(ReadLines(text, size), reference) << size;
}

TEST(StreamReaderEx, CharactersAndBlocks) {
  std::unique_ptr<TMemoryStream> stream(MemoryStreamOf("h\xC3\xA9llo\nworld"));
  TStreamReaderEx reader(stream.get());
  EXPECT_EQ(reader.Peek(), u'h');
  EXPECT_EQ(reader.Peek(), u'h');
  EXPECT_EQ(reader.Read(), u'h');
  std::vector<Char> buffer(5, u'-');
  // Index 1 and count 3 fill elements 1 to 3; the dashes at both ends show that nothing beyond was
  // touched.
  EXPECT_EQ(reader.Read(buffer, 1, 3), 3);
  EXPECT_EQ(String(buffer.begin(), buffer.end()), u"-\u00E9ll-");
  // 3 + 3 exceeds the 5 elements. The refused call must consume nothing, as the text read next
  // still starts with the "o".
  EXPECT_THROW(reader.ReadBlock(buffer, 3, 3), EArgumentOutOfRangeException);
  EXPECT_EQ(reader.ReadToEnd(), u"o\nworld");
  EXPECT_TRUE(reader.EndOfStream());
  EXPECT_EQ(reader.Peek(), -1);
  EXPECT_EQ(reader.Read(), -1);
  // At the end the character and block reads report -1, while the string reads below return an
  // empty string. An empty line therefore looks the same as the end, and loops have to ask
  // EndOfStream.
  EXPECT_EQ(reader.Read(buffer, 0, 5), -1);
  EXPECT_EQ(reader.ReadToEnd(), u"");
  EXPECT_EQ(reader.ReadLine(), u"");
}

TEST(StreamReaderEx, BlockReadGathersAcrossManyFills) {
  const std::string text(1000, 'k');
  std::unique_ptr<TMemoryStream> stream(MemoryStreamOf(text));
  TStreamReaderEx reader(stream.get(), TEncoding::UTF8(), true, 128);
  std::vector<Char> buffer(2000);
  // 600 characters need five blocks of 128, so one call must refill several times and keep what is
  // left of the fifth for the next call.
  EXPECT_EQ(reader.ReadBlock(buffer, 0, 600), 600);
  EXPECT_EQ(reader.ReadBlock(buffer, 600, 1000), 400) << "fewer only where the stream ends";
  EXPECT_EQ(String(buffer.begin(), buffer.begin() + 1000), String(1000, u'k'));
  EXPECT_EQ(reader.ReadBlock(buffer, 0, 1), -1);
}

TEST(StreamReaderEx, ReadLineBufferGrowsOnlyWhenNeeded) {
  std::unique_ptr<TMemoryStream> stream(MemoryStreamOf("abc\n"));
  TStreamReaderEx reader(stream.get());
  String buffer(10, u'#');
  EXPECT_EQ(reader.ReadLineBuffer(buffer), 3);
  // Three characters and the NUL are written; the six remaining marks and the size of 10 show that
  // a buffer with enough room is neither cleared nor resized.
  EXPECT_EQ(buffer, String(u"abc\0######", 10));
  // At the end of the stream the result is 0 and the NUL moves to the front, so text of the
  // previous line is not mistaken for a new one.
  EXPECT_EQ(reader.ReadLineBuffer(buffer), 0);
  EXPECT_EQ(buffer.size(), 10u);
  EXPECT_EQ(buffer[0], u'\0');

  reader.Close();
  String empty;
  EXPECT_EQ(reader.ReadLineBuffer(empty), 0);
  EXPECT_EQ(empty, String(1, u'\0')) << "a closed reader still hands back a terminated buffer";
}

TEST(StreamReaderEx, DiscardBufferedDataRereadsFromTheNewPosition) {
  std::unique_ptr<TMemoryStream> stream(MemoryStreamOf("\xEF\xBB\xBF" "one\ntwo\n"));
  TStreamReaderEx reader(stream.get());
  EXPECT_EQ(reader.ReadLine(), u"one");
  // The first read has already taken the whole short text into the reader, so moving the stream
  // alone would have no effect until the buffered data is discarded.
  stream->SetPosition(0);
  reader.DiscardBufferedData();
  EXPECT_EQ(reader.ReadLine(), u"\uFEFFone") << "discarding alone does not skip the mark again";
  stream->SetPosition(0);
  reader.DiscardBufferedData();
  // Needed after each return to the start, as the previous read shows: the mark otherwise arrives
  // as U+FEFF in front of the line.
  reader.SkipPreambleAgain();
  EXPECT_EQ(reader.ReadLine(), u"one");
  EXPECT_EQ(reader.ReadLine(), u"two");
  EXPECT_TRUE(reader.EndOfStream());
}

TEST(StreamReaderEx, CloseFreesOnlyAnOwnedStream) {
  // Lives on the stack, so a Close that freed a stream the reader does not own would be an error.
  // Reading a byte at the end shows that it is still usable.
  TMemoryStream kept;
  kept.Write("a\nb", 3);
  kept.SetPosition(0);
  {
    TStreamReaderEx reader(&kept);
    EXPECT_EQ(reader.ReadLine(), u"a");
    reader.Close();
    reader.Close();
    EXPECT_TRUE(reader.EndOfStream()) << "a closed reader never keeps a read loop going";
    EXPECT_EQ(reader.ReadLine(), u"");
    EXPECT_EQ(reader.BaseStream(), &kept);
  }
  kept.SetPosition(0);
  char c = 0;
  EXPECT_EQ(kept.Read(&c, 1), 1);

  // The counter belongs to the class and other streams may have raised it, so it starts from 0
  // here.
  TRecordingStream::Destroyed = 0;
  auto* owned = new TRecordingStream();
  TStreamReaderEx reader(owned);
  reader.OwnStream();
  reader.Close();
  EXPECT_EQ(TRecordingStream::Destroyed, 1);
  // An owned stream is gone after Close and its pointer is cleared, while a stream that was only
  // lent is still reported, as checked above.
  EXPECT_EQ(reader.BaseStream(), nullptr);
}

TEST(StreamReaderEx, NilArgumentsAndFiles) {
  TMemoryStream stream;
  try {
    // The cast picks the constructor that takes a stream; another one takes a file name.
    TStreamReaderEx reader(static_cast<TStream*>(nullptr), TEncoding::UTF8(), true, 128);
    FAIL();
  } catch (const EArgumentNilException& e) {
    EXPECT_EQ(e.Message(), u"Parameter Stream cannot be nil");
  }
  try {
    TStreamReaderEx reader(&stream, nullptr, true, 128);
    FAIL();
  } catch (const EArgumentNilException& e) {
    EXPECT_EQ(e.Message(), u"Parameter Encoding cannot be nil");
  }

  TScratchDir dir;
  EXPECT_THROW(TStreamReaderEx(dir.Name("missing.txt")), EFOpenError);
  WriteBytes(dir.Path("in.txt"), "x\r\ny");
  TStreamReaderEx reader(dir.Name("in.txt"));
  EXPECT_THROW(TFileStream(dir.Name("in.txt"), fmOpenRead | fmShareDenyWrite), EFOpenError)
      << "the reader holds its file without sharing";
  EXPECT_EQ(reader.ReadLine(), u"x");
  EXPECT_EQ(reader.ReadLine(), u"y");
  // Close must release the file at once, since the open below is expected to succeed while the
  // reader object still exists.
  reader.Close();
  EXPECT_NO_THROW(TFileStream(dir.Name("in.txt"), fmOpenRead | fmShareDenyWrite));
}

TEST(StringBuilderEx, ExtractionRangesAndErrors) {
  TStringBuilderEx builder;
  EXPECT_EQ(builder.ToNotNullString(0, 0), u"");
  // The length keeps the NUL at index 2 and the "cd" behind it; the valid indexes are then 0 to 4.
  builder.Append(String(u"ab\0cd", 5));

  EXPECT_EQ(builder.ToNotNullString(0, 2), u"ab");
  EXPECT_EQ(builder.ToNotNullString(2, 2), u"") << "a range that starts with NUL";
  String buffer;
  EXPECT_EQ(builder.ToStringBuffer(buffer, 2, 2), 2) << "the plain form copies a NUL";
  // The two characters copied are NUL and c, and a terminating NUL makes the size 3. The return
  // value leaves the terminator out.
  EXPECT_EQ(buffer, String(u"\0c\0", 3));
  EXPECT_EQ(builder.ToNotNullStringBuffer(buffer, 2, 2), 0);
  EXPECT_EQ(buffer[0], u'\0');

  struct Case {
    int32_t start, length;
    const char16_t* message;
  };
  // The index in the message is the last one the range would touch: start 3 and length 3 reach 3 +
  // 3 - 1 = 5, the first index past the end, just as start 5 with length 1 does.
  const Case errors[] = {
      {-1, 1, u"Parameter StartIndex cannot be a negative value"},
      {0, -1, u"Parameter StrLength cannot be a negative value"},
      {5, 1, u"List index out of bounds (5)"},
      {3, 3, u"List index out of bounds (5)"},
  };
  for (const auto& c : errors) {
    try {
      builder.ToNotNullString(c.start, c.length);
      ADD_FAILURE() << c.start << "," << c.length;
    } catch (const EArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The buffer form must refuse the same ranges as the string form above.
    EXPECT_THROW(builder.ToStringBuffer(buffer, c.start, c.length), EArgumentOutOfRangeException);
  }
}

}  // namespace
}  // namespace ostrel
