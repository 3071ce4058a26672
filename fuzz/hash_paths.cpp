// A hash list run over arbitrary bytes, reading them as text and as bytes (on one worker and
// on two): every way writes the same output and counts the same lines. Input: option bits,
// the line break and the options that change a line, then the source text.
#include <string>

#include "FuzzInput.h"
#include "engine/HashListEngine.h"
#include "rtl/MemoryStream.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

using namespace ostrel;

namespace {

struct TResult {
  std::string Output;
  int32_t LinesRead;
  int32_t LinesWritten;
  int64_t SplitLines;
  int64_t ReplacedLines;
};

TResult Run(std::string_view Text, const THashListOptions& Options, const String& LineBreak, int32_t Threads,
            bool AsBytes) {
  auto* in = new TMemoryStream();
  in->Write(Text.data(), static_cast<int32_t>(Text.size()));
  in->SetPosition(0);
  TLineReader reader(in, 128, true);
  TMemoryStream out;
  TLineWriter writer(&out, false, nullptr, 256, false);
  writer.SetLineBreak(LineBreak);
  THashListRunMode mode;
  mode.Threads = Threads;
  mode.AsBytes = AsBytes;
  GenerateHashList(Options, TEncoding::UTF8(), &reader, &writer, nullptr, mode);
  writer.Close();
  return {std::string(out.Bytes().begin(), out.Bytes().end()), reader.LineIndex(), writer.LineIndex(),
          reader.TruncatedLineCount(), reader.ReplacedLineCount()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const uint8_t bits = input.Byte();
  THashListOptions options;
  options.HashType = bits % 5;
  options.SaltType = (bits >> 3) % 7;
  options.LowerCase = bits & 0x40;
  options.OutSource = bits & 0x80;
  options.Salt = u"s\u00E9";
  options.Delimiter = u"\U0001F600";
  const uint8_t more = input.Byte();
  const String lineBreak = more & 1 ? u"\r\n" : u"\n";
  options.Normalise = {(more & 0x02) != 0, (more & 0x04) != 0, (more & 0x08) != 0};
  options.HashFirst = more & 0x10;
  options.HexInput = more & 0x20 ? THexInput::Lenient : THexInput::Off;
  options.HexOutput = more & 0x40;
  if (options.HexInput != THexInput::Off) options.Normalise = TNormalisation();
  const std::string_view text = input.Rest();

  const TResult expected = Run(text, options, lineBreak, 1, false);
  FUZZ_CHECK(expected.LinesRead == expected.LinesWritten);
  for (const int32_t threads : {1, 2}) {
    const TResult got = Run(text, options, lineBreak, threads, true);
    FUZZ_CHECK(got.Output == expected.Output);
    FUZZ_CHECK(got.LinesRead == expected.LinesRead && got.LinesWritten == expected.LinesWritten);
    FUZZ_CHECK(got.SplitLines == expected.SplitLines);
    FUZZ_CHECK(got.ReplacedLines == expected.ReplacedLines);
  }
  return 0;
}
