// The stream text reader and the line reader over arbitrary bytes, with small blocks and a
// small line cut. Input: block size, line cut, option bits (which include the way of
// reading), read pattern, then the text.
//
// Checked: no line is longer than the cut and none holds a NUL when NUL runs are skipped;
// where the text can be decoded (UTF-8, marked or not) the lines are exactly those the line
// rules give for the whole text decoded at once, and the reader counts the lines it cut, and the characters read one by one or in
// blocks re-encode to the input; LineIndex counts the lines; GotoBegin reads them again.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "rtl/Encoding.h"
#include "rtl/MemoryStream.h"
#include "rtl/Unicode.h"
#include "textio/LineReader.h"
#include "textio/StreamReaderEx.h"

using namespace ostrel;

namespace {

struct TCase {
  int32_t BufferSize;
  int32_t Cut;
  bool DetectBOM;
  bool ReadIntoBuffer;
  bool PeekFirst;
  uint8_t ReadPattern;
  std::string_view Bytes;
};

// The lines of Text by the reader's rules: LF, CR and CR LF end a line, a final break adds
// no empty line; with SkipNul a change between NUL and other characters also ends one and a
// NUL run reads as empty; a line longer than Cut goes on in the next, never parting a
// surrogate pair unless the piece would be empty. Split counts the lines that were cut.
std::vector<String> ExpectedLines(StringView Text, int32_t Cut, bool SkipNul, int64_t* Split = nullptr) {
  std::vector<String> lines;
  if (Split) *Split = 0;
  auto addLine = [&](StringView line) {
    if (line.empty()) {
      lines.emplace_back();
      return;
    }
    size_t start = 0;
    while (start < line.size()) {
      size_t end = start + 1;
      if (SkipNul)
        while (end < line.size() && (line[end] == 0) == (line[start] == 0)) ++end;
      else
        end = line.size();
      const StringView segment = line.substr(start, end - start);
      if (Split && segment.size() > static_cast<size_t>(Cut)) ++*Split;
      for (size_t at = 0; at < segment.size();) {
        size_t n = std::min(segment.size() - at, static_cast<size_t>(Cut));
        if (n > 1 && at + n < segment.size() && segment[at + n - 1] >= 0xD800 && segment[at + n - 1] <= 0xDBFF &&
            segment[at + n] >= 0xDC00 && segment[at + n] <= 0xDFFF)
          --n;
        const StringView chunk = segment.substr(at, n);
        lines.emplace_back(SkipNul && chunk[0] == 0 ? StringView() : chunk);
        at += n;
      }
      start = end;
    }
  };
  size_t start = 0, i = 0;
  while (i < Text.size()) {
    const Char c = Text[i];
    if (c != u'\n' && c != u'\r') {
      ++i;
      continue;
    }
    addLine(Text.substr(start, i - start));
    i += (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ? 2 : 1;
    start = i;
  }
  if (start < Text.size()) addLine(Text.substr(start));
  return lines;
}

// Both lists on standard error before the check stops the run: a finding shows its lines.
void CheckSameLines(const std::vector<String>& Actual, const std::vector<String>& Expected) {
  if (Actual == Expected) return;
  auto dump = [](const char* Title, const std::vector<String>& Lines) {
    std::fprintf(stderr, "%s (%zu lines):\n", Title, Lines.size());
    for (const String& line : Lines) {
      for (const Char c : line) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\u%04X", c);
      std::fprintf(stderr, "|\n");
    }
  };
  dump("read", Actual);
  dump("expected", Expected);
  FUZZ_CHECK(Actual == Expected);
}

TMemoryStream* NewStream(std::string_view Bytes) {
  auto* stream = new TMemoryStream();
  stream->Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  stream->Seek(0, TSeekOrigin::soBeginning);
  return stream;
}

bool StartsWith(std::string_view Bytes, std::string_view Prefix) { return Bytes.substr(0, Prefix.size()) == Prefix; }

// Lines through TStreamReaderEx with the case's options; compared when Expected is given.
void ReadLines(const TCase& C, bool SkipNul, const std::vector<String>* Expected, int64_t ExpectedSplit) {
  const std::unique_ptr<TMemoryStream> stream(NewStream(C.Bytes));
  TStreamReaderEx reader(stream.get(), TEncoding::UTF8(), C.DetectBOM, C.BufferSize);
  reader.SetTruncLineLength(C.Cut);
  reader.SetSkipLineNullChars(SkipNul);
  std::vector<String> lines;
  String line, buffer;
  while (!reader.EndOfStream()) {
    if (C.PeekFirst) FUZZ_CHECK(reader.Peek() >= 0);
    if (C.ReadIntoBuffer) {
      const int32_t n = reader.ReadLineBuffer(buffer);
      FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) < buffer.size() && buffer[static_cast<size_t>(n)] == 0);
      line.assign(buffer.data(), static_cast<size_t>(n));
    } else {
      reader.ReadLine(line);
    }
    FUZZ_CHECK(line.size() <= static_cast<size_t>(C.Cut));
    if (SkipNul) FUZZ_CHECK(line.find(u'\0') == String::npos);
    lines.push_back(line);
  }
  FUZZ_CHECK(reader.Peek() == -1 && reader.Read() == -1);
  if (Expected) {
    CheckSameLines(lines, *Expected);
    FUZZ_CHECK(reader.TruncatedLineCount() == ExpectedSplit);
  }
}

// Every character through a mix of Read, Read into a buffer, ReadBlock and ReadToEnd.
void ReadCharacters(const TCase& C, const String* Expected) {
  const std::unique_ptr<TMemoryStream> stream(NewStream(C.Bytes));
  TStreamReaderEx reader(stream.get(), TEncoding::UTF8(), C.DetectBOM, C.BufferSize);
  String text;
  std::vector<Char> block(40);
  for (int step = 0; step < 8 && !reader.EndOfStream(); ++step) {
    const int32_t count = 1 + ((C.ReadPattern >> step) & 1) * 29;
    switch ((C.ReadPattern + step) % 3) {
      case 0: {
        const int32_t c = reader.Read();
        FUZZ_CHECK(c >= 0 && c <= 0xFFFF);
        text.push_back(static_cast<Char>(c));
        break;
      }
      case 1: {
        const int32_t n = reader.Read(block, 3, count);
        FUZZ_CHECK(n >= 0 && n <= count);
        text.append(block.data() + 3, static_cast<size_t>(n));
        break;
      }
      default: {
        const int32_t n = reader.ReadBlock(block, 2, count);
        FUZZ_CHECK(n >= 0 && n <= count);
        text.append(block.data() + 2, static_cast<size_t>(n));
      }
    }
  }
  text += reader.ReadToEnd();
  FUZZ_CHECK(reader.EndOfStream());
  if (Expected) {
    FUZZ_CHECK(text == *Expected);
    // Valid input: the characters are the input's own.
    std::string bytes(C.Bytes.substr(StartsWith(C.Bytes, "\xEF\xBB\xBF") ? 3 : 0));
    if (Utf16LengthOfUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true) >= 0)
      FUZZ_CHECK(Utf8Encode(text) == bytes);
  }
}

// The line reader over the same bytes: always tolerant UTF-8 unless marked otherwise.
void ReadWithLineReader(const TCase& C, const std::vector<String>* Expected) {
  TLineReader reader(NewStream(C.Bytes), C.BufferSize, true);
  for (int pass = 0; pass < 2; ++pass) {
    // The count goes on over GotoBegin: it counts every line read.
    const int32_t before = reader.LineIndex();
    std::vector<String> lines;
    String line;
    while (!reader.EndOfLines()) {
      reader.ReadLine(line);
      lines.push_back(line);
      FUZZ_CHECK(reader.LineIndex() == before + static_cast<int32_t>(lines.size()));
    }
    if (Expected) CheckSameLines(lines, *Expected);
    reader.GotoBegin();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  TCase c;
  c.BufferSize = input.Byte();  // below the reader's smallest block on purpose
  c.Cut = 1 + input.Byte() % 24;
  const uint8_t options = input.Byte();
  c.DetectBOM = options & 1;
  c.ReadIntoBuffer = options & 2;
  c.PeekFirst = options & 4;
  c.ReadPattern = input.Byte();
  c.Bytes = input.Rest();

  const std::string_view bytes = c.Bytes;
  const bool utf16 = StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF");
  const std::string_view body = bytes.substr(StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0);
  const bool valid = Utf16LengthOfUtf8(reinterpret_cast<const uint8_t*>(body.data()), body.size(), true) >= 0;
  // Unmarked or UTF-8-marked text is decoded tolerantly with detection on, strictly without.
  const bool decodable = c.DetectBOM ? !utf16 : valid;
  const String text = Utf8Decode(body);

  // One way of reading per input, chosen by the option bits: the fuzzer varies them as it
  // varies the text, and each input costs a single pass.
  switch ((options >> 3) % 4) {
    case 0:
    case 1: {
      const bool skipNul = (options >> 3) % 4 == 1;
      int64_t split = 0;
      const std::vector<String> expected = ExpectedLines(text, c.Cut, skipNul, &split);
      try {
        ReadLines(c, skipNul, decodable ? &expected : nullptr, split);
      } catch (const EEncodingError&) {
        FUZZ_CHECK(!decodable);
      }
      break;
    }
    case 2:
      try {
        ReadCharacters(c, decodable ? &text : nullptr);
      } catch (const EEncodingError&) {
        FUZZ_CHECK(!decodable);
      }
      break;
    default: {
      const std::vector<String> expected = ExpectedLines(text, 65535, true);
      ReadWithLineReader(c, utf16 ? nullptr : &expected);
    }
  }
  return 0;
}
