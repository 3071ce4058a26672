#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "textio/ByteLineScanner.h"
#include "textio/Utf8Kernel.h"

namespace ostrel {
namespace {

// Puts a kernel in force for a scope, and the default back after it.
class TKernelInForce {
 public:
  explicit TKernelInForce(const TUtf8Kernel* Kernel) { SelectUtf8Kernel(Kernel); }
  ~TKernelInForce() { SelectUtf8Kernel(nullptr); }
};

bool Valid(const TUtf8Kernel& Kernel, const std::string& Text) {
  return Kernel.IsValid(reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
}

struct TCase {
  const char* Name;
  std::string Bytes;
  bool Valid;
};

const std::vector<TCase>& TrickyCases() {
  static const std::vector<TCase> cases = {
      {"empty", "", true},
      {"ASCII", "plain text 0123", true},
      {"U+007F", "\x7F", true},
      {"U+0080", "\xC2\x80", true},
      {"U+07FF", "\xDF\xBF", true},
      {"U+0800", "\xE0\xA0\x80", true},
      {"U+D7FF", "\xED\x9F\xBF", true},
      {"U+E000", "\xEE\x80\x80", true},
      {"U+FFFF", "\xEF\xBF\xBF", true},
      {"U+10000", "\xF0\x90\x80\x80", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"mixed", "Zo\xC3\xAB \xE5\xB1\xB1\xE7\x94\xB0 \xF0\x9F\x9A\x80!", true},
      {"overlong C0", "\xC0\x80", false},
      {"overlong C1", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x80\x80", false},
      {"overlong three bytes, top", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x80\x80\x80", false},
      {"overlong four bytes, top", "\xF0\x8F\xBF\xBF", false},
      {"surrogate D800", "\xED\xA0\x80", false},
      {"surrogate DFFF", "\xED\xBF\xBF", false},
      {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", false},
      {"U+110000", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"F8 lead", "\xF8\x88\x80\x80\x80", false},
      {"FF", "\xFF", false},
      {"FE", "\xFE", false},
      {"stray continuation", "\x80", false},
      {"continuation after ASCII", "a\xBF", false},
      {"two-byte form, one continuation too many", "\xC3\xA9\x80", false},
      {"three-byte form, one continuation too many", "\xE2\x82\xAC\x80", false},
      {"four-byte form, one continuation too many", "\xF0\x9F\x98\x80\x80", false},
      {"two-byte lead alone", "\xC3", false},
      {"three-byte lead and one", "\xE2\x82", false},
      {"four-byte lead and two", "\xF0\x9F\x98", false},
      {"cut, then ASCII", "\xE2\x82x", false},
      {"cut, then a lead", "\xF0\x9F\xC3\xA9", false},
      {"lead after lead", "\xC3\xC3\xA9", false},
  };
  return cases;
}

TEST(Utf8Kernel, EveryVersionJudgesTheTrickyCasesAtEveryOffset) {
  // Each case inside ASCII at every offset across two 64-byte blocks, and at the very end: a
  // cut sequence meets the end of a block, of a vector, and of the whole text.
  for (const TUtf8Kernel* kernel : Utf8Kernels()) {
    for (const TCase& c : TrickyCases()) {
      EXPECT_EQ(Valid(*kernel, c.Bytes), c.Valid) << kernel->Name << ", " << c.Name;
      for (size_t offset = 0; offset <= 130; ++offset) {
        const std::string before(offset, 'a');
        EXPECT_EQ(Valid(*kernel, before + c.Bytes), c.Valid) << kernel->Name << ", " << c.Name << " at " << offset;
        EXPECT_EQ(Valid(*kernel, before + c.Bytes + std::string(200 - offset, 'b')), c.Valid)
            << kernel->Name << ", " << c.Name << " at " << offset << ", followed";
      }
    }
  }
}

// Random byte strings leaning to what breaks UTF-8: pieces of valid sequences, leads,
// continuations, bytes that never occur, and runs of ASCII long enough to be passed over.
std::string RandomText(std::mt19937& Rng, size_t MaxPieces) {
  static const std::vector<std::string> pieces = {
      "a",  "xyz",  "\n",   "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF",
      "\x80", "\xBF", "\xC2", "\xE0",     "\xED",         "\xF0",             "\xF4",         "\xC0",
      "\xC1", "\xF5", "\xFF", "\xA0",     "\x90",         "\x8F",             std::string(40, 'q'),
      std::string(70, 'r')};
  std::string text;
  const size_t n = std::uniform_int_distribution<size_t>(0, MaxPieces)(Rng);
  for (size_t i = 0; i < n; ++i) text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(Rng)];
  return text;
}

TEST(Utf8Kernel, EveryVersionAgreesWithThePortableOneOnRandomText) {
  std::mt19937 rng(28);
  int valid = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(rng, round % 3 == 0 ? 4 : 40);
    const bool expected = Valid(Utf8KernelPortable, text);
    valid += expected;
    for (const TUtf8Kernel* kernel : Utf8Kernels()) ASSERT_EQ(Valid(*kernel, text), expected) << kernel->Name;
  }
  // Both answers occur often enough to mean something.
  EXPECT_GT(valid, 2000);
  EXPECT_LT(valid, 18000);
}

struct TScannedLine {
  std::string Bytes;
  bool Plain;
  bool operator==(const TScannedLine&) const = default;
};

void PrintTo(const TScannedLine& Line, std::ostream* Out) {
  *Out << (Line.Plain ? "plain " : "special ") << testing::PrintToString(Line.Bytes);
}

std::vector<TScannedLine> Scan(const std::string& Block, bool AtEnd) {
  std::vector<TScannedLine> lines;
  const auto* data = reinterpret_cast<const uint8_t*>(Block.data());
  TByteLineScanner scanner(data, Block.size(), AtEnd);
  TByteLine line;
  while (scanner.Next(line)) lines.push_back({Block.substr(line.Start, line.Size), line.Plain});
  return lines;
}

TEST(Utf8Kernel, ScannedLinesArePlainExactlyWhenTheyAreValid) {
  // Lines of random text with every kind of break and NUL: each version finds the same lines,
  // and a line is plain exactly when it is valid UTF-8 without NUL, whatever came before it.
  std::mt19937 rng(2028);
  static const char* const breaks[] = {"\n", "\r\n", "\r"};
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> expectedLines;
    const int count = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int i = 0; i < count; ++i) {
      std::string line = RandomText(rng, 12);
      std::erase_if(line, [](char c) { return c == '\n' || c == '\r'; });
      if (rng() % 16 == 0) line.insert(line.size() / 2, 1, '\0');
      expectedLines.push_back(line);
    }
    std::string block;
    bool lastBroken = false;
    for (size_t i = 0; i < expectedLines.size(); ++i) {
      block += expectedLines[i];
      const bool last = i + 1 == expectedLines.size();
      // A CR before an empty line and its LF would be one CR LF.
      const bool crFits = last || !expectedLines[i + 1].empty();
      lastBroken = !last || rng() % 2 == 0;
      if (lastBroken) block += breaks[rng() % (crFits ? 3 : 2)];
    }
    // An empty last line without a break is no line.
    if (expectedLines.back().empty() && !lastBroken) expectedLines.pop_back();
    std::vector<TScannedLine> expected;
    for (const std::string& line : expectedLines) {
      const bool plain = line.find('\0') == std::string::npos && Valid(Utf8KernelPortable, line);
      expected.push_back({line, plain});
    }
    for (const TUtf8Kernel* kernel : Utf8Kernels()) {
      const TKernelInForce inForce(kernel);
      ASSERT_EQ(Scan(block, true), expected) << kernel->Name << ", round " << round;
    }
  }
}

TEST(Utf8Kernel, ALineAfterACutSequenceIsPlain) {
  // The bytes of a cut sequence reach into the next line's first bytes; they do not make a
  // valid line there less plain, nor let a stray continuation there through.
  for (const TUtf8Kernel* kernel : Utf8Kernels()) {
    const TKernelInForce inForce(kernel);
    for (size_t offset = 0; offset < 70; ++offset) {
      const std::string pad(offset, 'p');
      for (const char* cut : {"\xF0\x9F\x98", "\xF0\x9F", "\xE2\x82", "\xF0", "\xE2", "\xC3"}) {
        const std::string block = pad + cut + "\n" + "\xC3\xA9t\xC3\xA9\n" + "ok\n" + "\x80x\n" + "y\x80\n";
        const std::vector<TScannedLine> expected = {
            {pad + cut, false}, {"\xC3\xA9t\xC3\xA9", true}, {"ok", true}, {"\x80x", false}, {"y\x80", false}};
        ASSERT_EQ(Scan(block, true), expected) << kernel->Name << ", " << offset;
      }
    }
  }
}

TEST(Utf8Kernel, TheLastLineOfTheStreamIsCheckedToItsEnd) {
  // Without a break after it a cut sequence has no byte to show at; at every length around
  // the 64-byte marks.
  for (const TUtf8Kernel* kernel : Utf8Kernels()) {
    const TKernelInForce inForce(kernel);
    for (size_t length = 0; length < 140; ++length) {
      const std::string start = "first\n" + std::string(length, 'z');
      EXPECT_EQ(Scan(start + "\xE2\x82", true).back(), (TScannedLine{std::string(length, 'z') + "\xE2\x82", false}))
          << kernel->Name << ", " << length;
      EXPECT_EQ(Scan(start + "\xE2\x82\xAC", true).back(),
                (TScannedLine{std::string(length, 'z') + "\xE2\x82\xAC", true}))
          << kernel->Name << ", " << length;
    }
  }
}

}  // namespace
}  // namespace ostrel
