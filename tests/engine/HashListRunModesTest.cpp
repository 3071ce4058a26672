#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "digest/DigestRegistry.h"
#include "digest/MD5Digest.h"
#include "digest/SecretBytes.h"
#include "engine/HashLineComposer.h"
#include "engine/HashListEngine.h"
#include "engine/TableTestSupport.h"
#include "rtl/MemoryStream.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {
namespace {

// Source text with everything the line rules treat specially: empty lines, non-ASCII and
// four-byte characters, NUL runs, every line break, bytes that are not UTF-8 (a stray
// continuation byte, overlong forms, an encoded surrogate, a cut character, bytes never used),
// a byte-order mark in the middle, lines longer than the cut (one with a surrogate pair
// across it) and lines long enough to fill batches unevenly.
std::string SourceText(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    switch (i % 13) {
      case 0: text += ""; break;
      case 1: text += "caf\xC3\xA9 " + std::to_string(i); break;
      case 2: text += "\xF0\x9F\x98\x80"; break;
      case 3: text += std::string(static_cast<size_t>(i % 3000), 'w'); break;
      case 4: text += std::string("a\0\0b", 4); break;
      case 5: text += std::string("\0\0", 2); break;
      case 6: text += "bad \x80 \xC0\x80 \xED\xA0\x80 \xE2\x82 \xFF\xFE end"; break;
      case 7: text += "\xEF\xBB\xBFmark"; break;
      case 8: text += "tab\there\x01"; break;
      default: text += std::to_string(i * 7919); break;
    }
    text += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
  }
  text += std::string(65534, 'x') + "\xF0\x9F\x98\x80" + std::string(70000, 'y') + "\n";
  text += std::string(200000, 'z') + "\r\n";
  text += "last line without a break \xC3\xA9";
  return text;
}

struct TRunResult {
  std::string Output;
  int32_t LinesRead = 0;
  int32_t LinesWritten = 0;
  int64_t SplitLines = 0;
  int64_t LinesDone = 0;
};

// A stream in memory that reads at offsets, as a regular file does. A read at offsets that
// reaches FailAt fails, as a bad block of a disk would.
class TOffsetStream : public TMemoryStream {
 public:
  explicit TOffsetStream(int64_t FailAt = -1) : FFailAt(FailAt) {}
  bool ReadsAtOffsets() override { return true; }
  int32_t ReadAt(int64_t Offset, void* Buffer, int32_t Count) override {
    if (FFailAt >= 0 && Offset + Count > FFailAt) throw EReadError(u"Cannot read file \"in.txt\". Input/output error");
    const auto n = static_cast<int32_t>(std::clamp<int64_t>(Size() - Offset, 0, Count));
    std::memcpy(Buffer, Memory() + Offset, static_cast<size_t>(n));
    ++Reads;
    return n;
  }
  int64_t Reads = 0;

 private:
  int64_t FFailAt;
};

// In, holding Text, at its start.
template <typename TStreamType>
TStreamType* Holding(TStreamType* In, const std::string& Text) {
  In->Write(Text.data(), static_cast<int32_t>(Text.size()));
  In->SetPosition(0);
  return In;
}

// A run over Text in In from a stream to a stream, with the given threads and way of reading.
TRunResult HashStream(TMemoryStream* In, const std::string& Text, const THashListOptions& Options,
                      const THashListRunMode& Mode, const String& LineBreak) {
  TLineReader reader(Holding(In, Text), 1024, true);
  TMemoryStream out;
  TLineWriter writer(&out, false, nullptr, 1024, false);
  writer.SetLineBreak(LineBreak);
  THashListRunState state;
  EXPECT_TRUE(GenerateHashList(Options, TEncoding::UTF8(), &reader, &writer, &state, Mode));
  writer.Close();
  return {std::string(out.Bytes().begin(), out.Bytes().end()), reader.LineIndex(), writer.LineIndex(),
          reader.TruncatedLineCount(), state.LinesDone.load()};
}

TRunResult HashText(const std::string& Text, const THashListOptions& Options, int32_t Threads, bool AsBytes,
                    const String& LineBreak = u"\n") {
  THashListRunMode mode;
  mode.Threads = Threads;
  mode.AsBytes = AsBytes;
  return HashStream(new TMemoryStream(), Text, Options, mode, LineBreak);
}

// The same from a stream that reads at offsets, each worker a part of PartBytes (0: the
// engine's choice) at a time.
TRunResult HashTextAtOffsets(const std::string& Text, const THashListOptions& Options, int32_t Threads,
                             int32_t PartBytes, const String& LineBreak = u"\n") {
  THashListRunMode mode;
  mode.Threads = Threads;
  mode.PartBytes = PartBytes;
  return HashStream(new TOffsetStream(), Text, Options, mode, LineBreak);
}

void ExpectSameRun(const TRunResult& Got, const TRunResult& Expected) {
  EXPECT_EQ(Got.Output, Expected.Output);
  EXPECT_EQ(Got.LinesRead, Expected.LinesRead);
  EXPECT_EQ(Got.LinesWritten, Expected.LinesWritten);
  EXPECT_EQ(Got.SplitLines, Expected.SplitLines);
  EXPECT_EQ(Got.LinesDone, Expected.LinesWritten);
}

// Every way of running writes the bytes that one thread reading text writes, and counts the
// same lines: from a stream read in turn, and from one that reads at offsets, in parts as the
// engine makes them and in small ones that put edges between parts all over the text.
void ExpectEveryModeAlike(const std::string& Text, const THashListOptions& Options, const String& LineBreak = u"\n") {
  const TRunResult expected = HashText(Text, Options, 1, false, LineBreak);
  EXPECT_EQ(expected.LinesRead, expected.LinesWritten);
  for (const bool asBytes : {true, false})
    for (const int32_t threads : {1, 2, 3, 8}) {
      if (!asBytes && threads == 1) continue;
      SCOPED_TRACE(testing::Message() << threads << " threads, " << (asBytes ? "bytes" : "text"));
      ExpectSameRun(HashText(Text, Options, threads, asBytes, LineBreak), expected);
    }
  for (const int32_t partBytes : {0, 61})
    for (const int32_t threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, at offsets in parts of " << partBytes);
      ExpectSameRun(HashTextAtOffsets(Text, Options, threads, partBytes, LineBreak), expected);
    }
}

// Every size of part from one byte on puts an edge at every offset of a small text: before and
// after each byte of a CR LF pair, of a CR and LF alone, of a mark and of multi-byte
// characters, inside lines longer than a part and at the end. A CR LF split between two
// parts is one break, and a part that a line runs through has no line of its own.
TEST(HashListRunModes, PartsReadAtOffsetsSettleTheLinesAtEveryEdge) {
  const std::string body = std::string("one\r\ntwo\rthree\n\n\r\n\r\rcaf\xC3\xA9 \xF0\x9F\x98\x80\r\n") +
                           std::string(45, 'L') + "\n\r\nbad \xC3 \xFF\r" + std::string("n\0l\n", 4) + "last";
  const std::pair<const char*, std::string> texts[] = {
      {"plain", body},
      {"UTF-8 mark", "\xEF\xBB\xBF" + body},
      {"ends in CR LF", body + "\r\n"},
      {"ends in CR", body + "\r"},
      {"a mark alone", "\xEF\xBB\xBF"},
      {"half a mark", "\xEF\xBB"},
      {"empty", ""},
      {"UTF-16 LE mark", std::string("\xFF\xFEo\0n\0e\0\r\0\n\0t\0w\0o\0", 18)},
  };
  THashListOptions options;
  options.OutSource = true;
  options.Salt = u"s";
  options.SaltType = 3;
  for (const auto& [name, text] : texts) {
    const TRunResult expected = HashText(text, options, 1, false);
    for (int32_t partBytes = 1; partBytes <= static_cast<int32_t>(text.size()) + 1; ++partBytes)
      for (const int32_t threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << name << ", parts of " << partBytes << ", " << threads << " threads");
        ExpectSameRun(HashTextAtOffsets(text, options, threads, partBytes), expected);
      }
  }
  THashListOptions raw;
  raw.Raw = true;
  raw.OutSource = true;
  raw.HexOutput = true;
  const TRunResult expected = HashText("\xEF\xBB\xBF" + body, raw, 1, true);
  for (int32_t partBytes = 1; partBytes <= 12; ++partBytes) {
    SCOPED_TRACE(testing::Message() << "raw, parts of " << partBytes);
    ExpectSameRun(HashTextAtOffsets("\xEF\xBB\xBF" + body, raw, 2, partBytes), expected);
  }
}

TEST(HashListRunModes, PartsAreReadOnceEachAndThePositionEndsAtTheEnd) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + "\n";
  auto* in = Holding(new TOffsetStream(), text);
  TLineReader reader(in, 1024, true);
  TMemoryStream out;
  TLineWriter writer(&out, false, nullptr, 1024, false);
  THashListRunMode mode;
  mode.Threads = 3;
  mode.PartBytes = 1000;
  THashListRunState state;
  EXPECT_TRUE(GenerateHashList(THashListOptions(), TEncoding::UTF8(), &reader, &writer, &state, mode));
  const int64_t parts = (static_cast<int64_t>(text.size()) + 999) / 1000;
  EXPECT_GE(in->Reads, parts) << "every worker reads its own parts";
  EXPECT_LE(in->Reads, 2 * parts) << "a part and the rest of its last line";
  EXPECT_EQ(state.BytesRead.load(), static_cast<int64_t>(text.size()));
  EXPECT_EQ(in->Position(), static_cast<int64_t>(text.size())) << "as reading in turn leaves it";
  EXPECT_EQ(writer.LineIndex(), 20000);
}

TEST(HashListRunModes, EveryModeWritesWhatOneThreadReadingTextWrites) {
  const std::string text = SourceText(9000);
  struct Case {
    uint8_t hashType;
    int32_t saltType;
    bool lower, outSource;
  };
  const Case cases[] = {{0, 0, true, false}, {1, 3, false, true}, {2, 6, true, true}, {3, 1, true, false},
                        {4, 2, false, false}, {0, 4, false, true}, {2, 5, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hash " << int{c.hashType} << ", layout " << c.saltType);
    THashListOptions options;
    options.HashType = c.hashType;
    options.Salt = u"s\u00E4lt\U0001F600";
    options.SaltType = c.saltType;
    options.LowerCase = c.lower;
    options.OutSource = c.outSource;
    options.Delimiter = u" \u2192 ";
    ExpectEveryModeAlike(text, options);
  }
  const TRunResult run = HashText(text, THashListOptions(), 2, true);
  EXPECT_EQ(run.SplitLines, 2) << "the two long lines";
  EXPECT_GT(run.LinesWritten, 9000) << "NUL runs and cuts add lines";
}

TEST(HashListRunModes, EveryDigestAndHmacRunAlikeInEveryMode) {
  // NTLM takes the UTF-16 of each line on the byte path too; HMAC wraps the batched digests.
  const std::string text = SourceText(700);
  const auto key = std::make_shared<const TSecretBytes>("k\x00y", 3);
  for (size_t hashType = 0; hashType < RegisteredDigests().size(); ++hashType)
    for (const bool keyed : {false, true}) {
      if (keyed && (hashType % 4 != 0 || String(RegisteredDigests()[hashType].Name) == u"ntlm")) continue;
      SCOPED_TRACE(testing::Message() << "hash " << hashType << (keyed ? ", HMAC" : ""));
      THashListOptions options;
      options.HashType = static_cast<uint8_t>(hashType);
      options.Salt = u"s\u00E4lt";
      options.SaltType = 3;
      options.OutSource = true;
      if (keyed) options.HmacKey = key;
      ExpectEveryModeAlike(text, options);
      if (String(RegisteredDigests()[hashType].Name) != u"ntlm") continue;
      // Unsalted, short lines are widened whole, ASCII or not.
      options.Salt.clear();
      ExpectEveryModeAlike(text, options);
    }
}

// Several digests of a line are fields of it, the delimiter between them and each with its
// salt where the layout writes it, in any encoding; every mode writes the same.
TEST(HashListRunModes, SeveralDigestsAreAFieldEachInEveryEncoding) {
  THashListOptions options;
  options.HashTypes = {0, 1, 2};  // md5, sha1, sha256
  options.HashType = 0;
  options.Salt = u"s";
  options.SaltType = 4;  // salt + line digested, salt before each digest
  options.OutSource = true;
  options.Delimiter = u";";
  for (const TDigestEncoding encoding :
       {TDigestEncoding::Hex, TDigestEncoding::HexUpper, TDigestEncoding::Base64, TDigestEncoding::Base64Url}) {
    SCOPED_TRACE(Utf8Encode(DigestEncodingName(encoding)));
    options.Encoding = encoding;
    std::string expected;
    for (const std::string line : {"abc", "", "caf\xC3\xA9"}) {
      expected += line;
      for (const uint8_t type : options.HashTypes)
        expected += ";s" + table_test::EncodedDigest(*CreateHashDigest(type), "s" + line, encoding);
      expected += "\n";
    }
    for (const bool asBytes : {false, true})
      EXPECT_EQ(HashText("abc\n\ncaf\xC3\xA9\n", options, 1, asBytes).Output, expected);
    ExpectEveryModeAlike(SourceText(700), options);
  }
  options.Raw = true;
  options.SaltType = 5;
  ExpectEveryModeAlike(SourceText(700), options);
  options.HashTypes = {2, 0};
  options.HashType = 2;
  options.HmacKey = std::make_shared<const TSecretBytes>("key", 3);
  ExpectEveryModeAlike(SourceText(700), options);
}

TEST(HashListRunModes, EveryModeAgreesWithTheOptionsThatChangeALine) {
  // SourceText has upper case, non-ASCII letters, outer white space (tabs), lines that start
  // with a mark, control characters and bytes that are not UTF-8; $HEX[ lines are added.
  std::string text = SourceText(4000);
  for (int i = 0; i < 3000; ++i)
    text += i % 3 == 0 ? "$HEX[" + std::to_string(i * 37) + "]\n" : i % 3 == 1 ? "$HEX[c3A9ff]\r\n" : " Mixed Case\u00A0\n";
  struct Case {
    const char* name;
    THashListOptions options;
  };
  std::vector<Case> cases;
  const auto add = [&](const char* name, auto change) {
    THashListOptions o;
    o.Salt = u"s\u00E4lt";
    o.SaltType = 3;
    o.OutSource = true;
    o.Delimiter = u"\t";
    change(o);
    cases.push_back({name, o});
  };
  add("trim", [](THashListOptions& o) { o.Normalise.Trim = true; });
  add("lower", [](THashListOptions& o) { o.Normalise.Lower = true; });
  add("nfc", [](THashListOptions& o) { o.Normalise.Nfc = true; });
  add("e-mail, SHA-256", [](THashListOptions& o) {
    o.Normalise = EmailNormalisation;
    o.HashType = 2;
  });
  add("hash first", [](THashListOptions& o) { o.HashFirst = true; });
  add("hash first, hex output", [](THashListOptions& o) {
    o.HashFirst = true;
    o.OutSource = false;
    o.HexOutput = true;
  });
  add("hex input, lenient", [](THashListOptions& o) { o.HexInput = THexInput::Lenient; });
  add("hex input and output", [](THashListOptions& o) {
    o.HexInput = THexInput::Lenient;
    o.HexOutput = true;
  });
  add("raw, hex output", [](THashListOptions& o) {
    o.Raw = true;
    o.HexOutput = true;
  });
  add("raw, hex input", [](THashListOptions& o) {
    o.Raw = true;
    o.HexInput = THexInput::Lenient;
    o.HashFirst = true;
  });
  // NTLM digests the UTF-16 of the text: of the normalised text on the byte path, and of the
  // salt around a $HEX[ line's bytes, which only the text path composes.
  uint8_t ntlm = 0;
  while (String(RegisteredDigests()[ntlm].Name) != u"ntlm") ++ntlm;
  add("NTLM, lower and nfc", [&](THashListOptions& o) {
    o.HashType = ntlm;
    o.Normalise.Lower = o.Normalise.Nfc = true;
  });
  add("NTLM, hex input", [&](THashListOptions& o) {
    o.HashType = ntlm;
    o.HexInput = THexInput::Lenient;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectEveryModeAlike(text, c.options);
  }
}

TEST(HashListRunModes, MarksLineBreaksAndOddSaltsAreKept) {
  struct Case {
    const char* name;
    std::string text;
    String salt, delimiter, lineBreak;
  };
  const std::string body = "one\ntwo\r\nthr\xC3\xA9\xE2\x82";
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF" + body, u"salt", u",", u"\n"},
      {"UTF-16 LE mark", std::string("\xFF\xFEo\0n\0e\0\n\0t\0w\0o\0", 16), u"salt", u",", u"\r\n"},
      {"UTF-16 BE mark", std::string("\xFE\xFF\0o\0n\0e\0\r\0\n\0x", 14), u"salt", u",", u"\n"},
      {"a mark alone", "\xEF\xBB\xBF", u"salt", u",", u"\n"},
      {"empty", "", u"salt", u",", u"\n"},
      {"breaks by CR alone", "a\rb\rc\r\rd", u"salt", u",", u"\r\n"},
      {"unpaired surrogate in the salt", body, String(u"s") + Char(0xD800), u",", u"\n"},
      {"unpaired surrogate in the delimiter", body, u"salt", String(1, Char(0xDC00)), u"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THashListOptions options;
    options.Salt = c.salt;
    options.SaltType = 3;
    options.OutSource = true;
    options.Delimiter = c.delimiter;
    ExpectEveryModeAlike(c.text, options, c.lineBreak);
  }
}

TEST(HashListRunModes, ALineLongerThanABlockCanHoldGoesOnAsText) {
  // Over a mebibyte without a break: the rest of the stream is read as text.
  std::string text = "first\n" + std::string(1500000, 'q') + "\xC3\xA9\nafter\n";
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  THashListOptions options;
  options.OutSource = true;
  ExpectEveryModeAlike(text, options);
  EXPECT_EQ(HashText(text, options, 1, true).SplitLines, 1);
}

// A raw line too long to hold is digested as it is read when its source is not written; the
// digests are those of the whole lines, salted as any line is.
TEST(HashListRunModes, ARawLineTooLongToHoldIsHashedAsItIsRead) {
  std::string big(20 * 1024 * 1024, 'x');
  for (size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>(i % 251);
  for (char& c : big)
    if (c == '\n' || c == '\r') c = '.';
  const auto md5Line = [](const std::string& Message) {
    const auto digest = CreateHashDigest(uint8_t{0});
    digest->Init();
    digest->Update(Message.data(), static_cast<uint32_t>(Message.size()));
    uint8_t bytes[16];
    digest->Final(bytes);
    std::string hex;
    for (const uint8_t b : bytes) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
    return hex;
  };
  for (const char* ending : {"\n", "\r\n", "\r", ""}) {
    const bool last = *ending == '\0';
    const std::string text = "a\n" + big + ending + (last ? "" : "b\n");
    for (const int32_t saltType : {0, 1, 4}) {
      THashListOptions options;
      options.Raw = true;
      options.Salt = u"s";
      options.SaltType = saltType;
      std::string expected;
      const std::string a = "a", b = "b";
      for (const std::string* line : {&a, static_cast<const std::string*>(&big), &b}) {
        if (last && *line == "b") break;
        const std::string message = saltType == 0 ? *line : saltType == 1 ? *line + "s" : "s" + *line;
        expected += (saltType == 4 ? "s" : "") + md5Line(message) + "\n";
      }
      for (const int32_t threads : {1, 3})
        for (const bool atOffsets : {false, true}) {
          SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(ending)) << ", salt type " << saltType
                                          << ", " << threads << " threads" << (atOffsets ? ", at offsets" : ""));
          const TRunResult got =
              atOffsets ? HashTextAtOffsets(text, options, threads, 4096) : HashText(text, options, threads, true);
          EXPECT_EQ(got.Output, expected);
          EXPECT_EQ(got.LinesWritten, last ? 2 : 3);
          EXPECT_EQ(got.LinesRead, got.LinesWritten);
        }
    }
  }
  // Where the line must be held whole, the run ends with an error that says why.
  THashListOptions written;
  written.Raw = true;
  written.OutSource = true;
  THashListOptions hexLine;
  hexLine.Raw = true;
  hexLine.HexInput = THexInput::Lenient;
  for (const auto& [options, text] : {std::pair{written, "a\n" + big}, std::pair{hexLine, "$HEX[" + big}}) {
    for (const int32_t threads : {1, 3, -3}) {
      auto* in = threads < 0 ? new TOffsetStream() : new TMemoryStream();
      in->Write(text.data(), static_cast<int32_t>(text.size()));
      in->SetPosition(0);
      TLineReader reader(in, 1024, true);
      TMemoryStream out;
      TLineWriter writer(&out, false, nullptr, 1024, false);
      THashListRunMode mode;
      mode.Threads = std::abs(threads);
      try {
        GenerateHashList(options, TEncoding::UTF8(), &reader, &writer, nullptr, mode);
        ADD_FAILURE() << "a line of 20 MiB was held";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind(u"A raw line of more than 16 MiB cannot be held whole", 0), 0u) << Utf8Encode(e.Message());
      }
    }
  }
  hexLine.HexInput = THexInput::Lenient;
  EXPECT_EQ(HashText("a\n" + big, hexLine, 2, true).LinesWritten, 2) << "a line that is no $HEX[ line streams";
}

TEST(HashListRunModes, BlocksThatMakeMuchMoreOutputThanInputStayInOrder) {
  // Empty lines and SHA-512: each byte read makes 129 bytes of output, and a block of input
  // makes more than a worker holds, so workers write parts of their blocks in turn.
  std::string text(300000, '\n');
  for (int i = 0; i < 300000; i += 1000) text[static_cast<size_t>(i)] = 'a' + static_cast<char>(i % 26);
  THashListOptions options;
  options.HashType = 4;
  ExpectEveryModeAlike(text, options);
}

TEST(HashListRunModes, AStopWhileWorkersWaitForTheirTurnEndsTheRun) {
  // The stop comes while the second block is read; the worker of the first drops its block,
  // and the worker of the second, waiting to write its first part, must not wait for ever.
  class TStoppingStream : public TOffsetStream {
   public:
    TStoppingStream(THashListRunState& State, bool AtOffsets) : FState(State), FAtOffsets(AtOffsets) {}
    bool ReadsAtOffsets() override { return FAtOffsets; }
    int32_t Read(void* Buffer, int32_t Count) override {
      CountRead();
      return TMemoryStream::Read(Buffer, Count);
    }
    int32_t ReadAt(int64_t Offset, void* Buffer, int32_t Count) override {
      CountRead();
      return TOffsetStream::ReadAt(Offset, Buffer, Count);
    }

   private:
    void CountRead() {
      if (++FReads == 2) FState.StopRequested = true;
    }
    THashListRunState& FState;
    const bool FAtOffsets;
    std::atomic<int> FReads{0};
  };
  for (const bool atOffsets : {false, true})
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(atOffsets ? "at offsets" : "in turn");
      THashListRunState state;
      TLineReader reader(Holding(new TStoppingStream(state, atOffsets), std::string(2000000, '\n')), 1024, true);
      TMemoryStream out;
      TLineWriter writer(&out, false, nullptr, 1024, false);
      THashListOptions options;
      options.HashType = 4;
      THashListRunMode mode;
      mode.Threads = 2;
      EXPECT_FALSE(GenerateHashList(options, TEncoding::UTF8(), &reader, &writer, &state, mode));
    }
}

// The fuzzers' saved inputs for the reader: odd bytes of every kind, as source text.
TEST(HashListRunModes, TheReaderFuzzCorpusHashesAlikeInEveryMode) {
  const std::filesystem::path corpus = std::filesystem::path(OSTREL_SOURCE_DIR) / "fuzz" / "corpus" / "text_reader";
  ASSERT_TRUE(std::filesystem::is_directory(corpus));
  THashListOptions options;
  options.OutSource = true;
  options.SaltType = 2;
  options.Salt = u"\u00E9";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    ExpectEveryModeAlike(text, options);
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(HashListRunModes, RandomSaltsAreFreshOnEveryLineAndMatchTheirHashes) {
  Randomize();
  THashListOptions options;
  options.RandomSalt = true;
  options.SaltType = 3;  // salt + HASH(line + salt)
  options.SaltLength = 16;
  options.LowerCase = true;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line" + std::to_string(i) + "\n";

  for (const bool asBytes : {true, false}) {
    SCOPED_TRACE(asBytes ? "bytes" : "text");
    std::istringstream out(HashText(text, options, 4, asBytes).Output);
    std::set<std::string> salts;
    std::string line;
    TMD5Digest digest;
    THashListOptions check = options;
    check.RandomSalt = false;
    for (int i = 0; std::getline(out, line); ++i) {
      ASSERT_EQ(line.size(), 48u);
      const std::string salt = line.substr(0, 16);
      EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos);
      salts.insert(salt);
      check.Salt = Utf8Decode(salt);
      THashLineComposer composer(digest, *TEncoding::UTF8(), check);
      EXPECT_EQ(Utf8Encode(composer.ComposeLine(u"line" + IntToStr(i))), line) << "line " << i;
    }
    EXPECT_EQ(salts.size(), 20000u) << "no two workers share a generator";
  }
}

TEST(HashListRunModes, OneThreadDrawsRandomSaltsAsReadingTextDoes) {
  THashListOptions options;
  options.RandomSalt = true;
  options.SaltType = 6;
  options.SaltLength = 7;
  const std::string text = SourceText(500);
  RandSeed(42);
  const std::string asText = HashText(text, options, 1, false).Output;
  RandSeed(42);
  EXPECT_EQ(HashText(text, options, 1, true).Output, asText);
}

TEST(HashListRunModes, AWriteErrorStopsEveryWorkerAndIsRaised) {
  class TFullStream : public TMemoryStream {
   public:
    int32_t Write(const void* Buffer, int32_t Count) override {
      if (Size() + Count > 5000) throw EWriteError(u"Stream write error. No space left on device");
      return TMemoryStream::Write(Buffer, Count);
    }
  };
  std::string text;
  for (int i = 0; i < 500000; ++i) text += std::to_string(i) + "\n";
  for (const bool asBytes : {true, false}) {
    SCOPED_TRACE(asBytes ? "bytes" : "text");
    auto* in = new TMemoryStream();
    in->Write(text.data(), static_cast<int32_t>(text.size()));
    in->SetPosition(0);
    TLineReader reader(in, 1024, true);
    TFullStream out;
    TLineWriter writer(&out, false, nullptr, 1024, false);
    THashListRunMode mode;
    mode.Threads = 4;
    mode.AsBytes = asBytes;
    EXPECT_THROW(GenerateHashList(THashListOptions(), TEncoding::UTF8(), &reader, &writer, nullptr, mode), EWriteError);
    EXPECT_LE(out.Size(), 5000);
    EXPECT_LT(reader.StreamPosition(), static_cast<int64_t>(text.size())) << "the workers stopped reading";
  }
}

TEST(HashListRunModes, AReadErrorComesAfterTheWholeLinesBeforeIt) {
  class TFailingStream : public TMemoryStream {
   public:
    int32_t Read(void* Buffer, int32_t Count) override {
      if (Position() >= 3000) throw EReadError(u"Cannot read file \"in.txt\". Input/output error");
      return TMemoryStream::Read(Buffer, std::min(Count, 1000));
    }
  };
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "word" + std::to_string(i) + "\n";
  for (const bool asBytes : {true, false}) {
    SCOPED_TRACE(asBytes ? "bytes" : "text");
    auto* in = new TFailingStream();
    in->Write(text.data(), static_cast<int32_t>(text.size()));
    in->SetPosition(0);
    TLineReader reader(in, 1000, true);
    TMemoryStream out;
    TLineWriter writer(&out, false, nullptr, 1024, false);
    THashListRunMode mode;
    mode.AsBytes = asBytes;
    EXPECT_THROW(GenerateHashList(THashListOptions(), TEncoding::UTF8(), &reader, &writer, nullptr, mode), EReadError);
    writer.Flush();
    const std::string written(out.Bytes().begin(), out.Bytes().end());
    const auto lines = std::count(written.begin(), written.end(), '\n');
    EXPECT_GE(lines, 2000 / 8) << "lines of the first bytes are written";
    EXPECT_LE(lines, 3000 / 6);
  }
}

// A stream read at offsets fails in its second part: the lines of the first are written, in
// order, then the error is raised; nothing of the part that failed or after it is written.
TEST(HashListRunModes, AReadErrorInTheSecondPartComesAfterTheLinesBeforeIt) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "word" + std::to_string(i) + "\n";
  const std::string all = HashText(text, THashListOptions(), 1, false).Output;
  constexpr int32_t part = 1000;
  constexpr int64_t failAt = 1500;
  // The lines that end within the first part, but for the one whose rest is read with the failure.
  const auto before = [&](int64_t End) { return std::count(text.begin(), text.begin() + End, '\n'); };
  for (const int32_t threads : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    TLineReader reader(Holding(new TOffsetStream(failAt), text), 1000, true);
    TMemoryStream out;
    TLineWriter writer(&out, false, nullptr, 1024, false);
    writer.SetLineBreak(u"\n");
    THashListRunMode mode;
    mode.Threads = threads;
    mode.PartBytes = part;
    try {
      GenerateHashList(THashListOptions(), TEncoding::UTF8(), &reader, &writer, nullptr, mode);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), u"Cannot read file \"in.txt\". Input/output error");
    }
    writer.Flush();
    const std::string written(out.Bytes().begin(), out.Bytes().end());
    EXPECT_EQ(all.rfind(written, 0), 0u) << "the lines before the failure, in order";
    const auto lines = std::count(written.begin(), written.end(), '\n');
    EXPECT_GE(lines, before(part) - 1);
    EXPECT_LE(lines, before(part));
  }
}

}  // namespace
}  // namespace ostrel
