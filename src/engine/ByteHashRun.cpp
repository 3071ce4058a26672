#include "engine/ByteHashRun.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/ByteLineComposer.h"
#include "engine/HexLines.h"
#include "engine/OrderedBlocks.h"
#include "engine/RangeBlockSource.h"
#include "engine/StreamBlockSource.h"
#include "rtl/Encoding.h"
#include "rtl/Random.h"
#include "textio/ByteLineScanner.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"
#include "textio/RawLineDecoder.h"

namespace ostrel {

namespace {

// Bytes a worker takes from the stream per turn at most: large enough that the turns cost
// nothing, small enough to stay in a core's cache. Fewer when the output of a block would
// pass kBlockOutput, as with short lines and long digests.
constexpr size_t kBlockBytes = 256 * 1024;
constexpr size_t kLeastBlockBytes = 16 * 1024;
constexpr size_t kBlockOutput = 512 * 1024;
// A line that has no break within this many bytes goes to the line reader, which cuts it
// into pieces without holding it whole.
constexpr size_t kLongestLine = 1024 * 1024;
// Output a worker holds at most before it writes it in its turn, in a block that makes far
// more than its share (a worker writing in its turn holds up the others).
constexpr size_t kOutputBudget = 1024 * 1024;
// A raw line is held whole up to this length; a longer one is digested as it is read, or,
// where it must be held (its source is written, or it may be a $HEX[ line to decode), ends
// the run with an error.
constexpr size_t kLongestHeldRawLine = 16 * 1024 * 1024;
const char16_t* const SRawLineTooLong =
    u"A raw line of more than 16 MiB cannot be held whole, as -S, --hash-first and a $HEX[ line under "
    u"--hex-input need it; without them such a line is hashed as it is read";

struct TInput {
  TByteBlock Bytes;
  size_t Size = 0;     // of whole lines, from the start of Bytes
  bool AtEnd = false;  // bytes after the last break are the last line
  bool Streamed = false;  // Bytes is the output line of one line digested as it was read
  uint64_t Turn = 0;
};

struct TOutput {
  TByteBlock Bytes;
  int64_t Lines = 0;
  int64_t SplitLines = 0;
  int64_t ReplacedLines = 0;  // lines whose bytes were not UTF-8
  bool Malformed = false;     // a malformed $HEX[ line follows the lines of Bytes
  std::exception_ptr Failure;  // raised once the lines of Bytes are written
  // The reader takes the stream from this offset on, after the lines of Bytes (-1: it does not);
  // AtStart: the offset is the stream's start and the reader reads its mark.
  int64_t TextLeftAt = -1;
  bool TextLeftAtStart = false;

  void Reset() {
    Bytes.Clear();
    Lines = SplitLines = ReplacedLines = 0;
    Malformed = false;
    Failure = nullptr;
    TextLeftAt = -1;
    TextLeftAtStart = false;
  }
};

// What comes of asking for the bytes after those in hand.
enum class TMore { Some, None, Failed };

using TOutputPtr = std::unique_ptr<TOutput>;

class TByteRun {
 public:
  TByteRun(const THashListOptions& Options, TStream& Stream, TLineReader& Reader, TLineWriter& Writer,
           THashListRunState* State, int32_t Threads, size_t PartBytes)
      : FOptions(Options),
        FStream(Stream),
        FSource(Stream, State),
        FPartBytes(PartBytes),
        FReader(Reader),
        FWriter(Writer),
        FState(State),
        FRaw(Options.Raw),
        FStreamsLongLines(Options.Raw && !Options.WritesSource()),
        FFirstLine(Reader.LineIndex()),
        FBlocks(Threads, State) {
    if (Stream.ReadsAtOffsets()) FRanges.emplace(Stream, State);
  }

  // OwnGenerator: random salts come from a generator of this worker's own, seeded by Seed;
  // otherwise from the thread's generator, as a run on one thread draws them.
  void Work(bool OwnGenerator, uint64_t Seed) {
    try {
      std::optional<TThreadRandom> random;
      if (OwnGenerator) random.emplace(Seed);
      const auto digest = CreateHashDigest(FOptions);
      TByteLineComposer composer(*digest, FOptions, FWriter.LineBreakBytes());
      TRawLineDecoder decoder;
      if (FRanges)
        WorkOnParts(composer, decoder);
      else
        WorkOnStream(composer, decoder);
    } catch (...) {
      FBlocks.Fail(std::current_exception());
    }
  }

  TOrderedBlocks<TOutput>& Blocks() { return FBlocks; }

  TByteRunEnd Finish() {
    const bool completed = FBlocks.Finish();
    FReader.CountLinesReadElsewhere(FLinesWritten, FSplitLines, FReplacedLines);
    if (FRanges) {
      // Reading at offsets left the position alone: it goes where reading in turn leaves it.
      if (FTextLeft) {
        FStream.SetPosition(FTextLeftAt);
        FReader.GiveBack(nullptr, 0, FTextLeftAtStart);
        return TByteRunEnd::TextLeft;
      }
      if (completed) FStream.SetPosition(FRanges->End());
      return completed ? TByteRunEnd::Done : TByteRunEnd::Stopped;
    }
    if (FTextLeft) {
      FReader.GiveBack(FCarry.Data(), FCarry.Size(), FTextLeftAtStart);
      return TByteRunEnd::TextLeft;
    }
    if (FSource.Failure()) std::rethrow_exception(FSource.Failure());
    return completed ? TByteRunEnd::Done : TByteRunEnd::Stopped;
  }

 private:
  // Blocks taken from the stream in turn, under the read lock.
  void WorkOnStream(TByteLineComposer& Composer, TRawLineDecoder& Decoder) {
    TInput input;
    while (FBlocks.WaitForRoom() && TakeBlock(input, Composer)) {
      TOutputPtr output = FBlocks.TakeSpare();
      output->Reset();
      if (input.Streamed) {
        output->Bytes.Append(input.Bytes.Data(), input.Bytes.Size());
        output->Lines = 1;
      } else {
        Compose(input.Bytes.Data(), input.Size, input.AtEnd, input.Turn, Composer, Decoder, *output);
      }
      Deliver(input.Turn, std::move(output));
    }
  }

  // Parts of a stream that reads at offsets: each worker reads its own.
  void WorkOnParts(TByteLineComposer& Composer, TRawLineDecoder& Decoder) {
    TRangePart part;
    TRangeLines lines;
    TByteBlock bytes;
    const size_t longest = FRaw ? kLongestHeldRawLine : kLongestLine;
    while (FBlocks.WaitForRoom() &&
           FRanges->Take(FPartBytes != 0 ? FPartBytes : FBlockBytes.load(std::memory_order_relaxed), part,
                         [this] { return FBlocks.TakeTurn(); })) {
      TOutputPtr output = FBlocks.TakeSpare();
      output->Reset();
      FRanges->Read(part, longest, bytes, lines);
      if (part.First && !FRaw && !TakeMark(bytes.Data(), bytes.Size(), lines.Start)) {
        // The reader reads the whole stream, and meets a failure of it itself.
        output->TextLeftAt = FRanges->Start();
        output->TextLeftAtStart = true;
        Deliver(part.Turn, std::move(output));
        continue;
      }
      output->Failure = lines.Failure;
      lines.End = std::max(lines.End, lines.Start);
      Compose(bytes.Data() + lines.Start, lines.End - lines.Start, lines.AtEnd, part.Turn, Composer, Decoder, *output);
      if (lines.LongLine && !output->Malformed) TakeLongLine(bytes, lines, Composer, *output);
      Deliver(part.Turn, std::move(output));
    }
  }

  // The part's last line begins at Lines.End and is too long to hold: as on the stream, the
  // reader takes it and the rest of the text; a raw one is digested as it is read.
  void TakeLongLine(TByteBlock& Bytes, const TRangeLines& Lines, TByteLineComposer& Composer, TOutput& Output) {
    if (!FRaw) {
      Output.TextLeftAt = Lines.Base + static_cast<int64_t>(Lines.End);
      return;
    }
    if (!FStreamsLongLines ||
        (FOptions.HexInput != THexInput::Off && Bytes.Size() - Lines.End >= 5 &&
         std::memcmp(Bytes.Data() + Lines.End, "$HEX[", 5) == 0)) {
      Output.Failure = std::make_exception_ptr(Exception(SRawLineTooLong));
      return;
    }
    int64_t next = Lines.Base + static_cast<int64_t>(Bytes.Size());
    std::exception_ptr failure;
    size_t rest = 0;
    const bool whole = StreamLine(Bytes, Lines.End, Composer, Output.Bytes, [&](TByteBlock& More) {
      try {
        const size_t got = FRanges->ReadAt(next, kBlockBytes, More);
        next += static_cast<int64_t>(got);
        return got != 0 ? TMore::Some : TMore::None;
      } catch (...) {
        failure = std::current_exception();
        return TMore::Failed;
      }
    }, rest);
    if (whole) ++Output.Lines;
    if (failure) Output.Failure = failure;
  }

  void Deliver(uint64_t Turn, TOutputPtr Output) {
    if (!FBlocks.StopAsked()) FBlocks.Deliver(Turn, std::move(Output), [this](TOutput& Block) { WriteBlock(Block); });
  }

  // Called for one block at a time, in turn order.
  void WriteBlock(TOutput& Block) {
    Write(Block.Bytes, Block.Lines);
    FSplitLines += Block.SplitLines;
    FReplacedLines += Block.ReplacedLines;
    if (Block.Malformed) throw EMalformedHexLine(FFirstLine + FLinesWritten + 1);
    if (Block.Failure) std::rethrow_exception(Block.Failure);
    if (Block.TextLeftAt >= 0) {
      FTextLeft = true;
      FTextLeftAt = Block.TextLeftAt;
      FTextLeftAtStart = Block.TextLeftAtStart;
      FBlocks.Conclude();
    }
  }

  // The next block of whole lines and its turn; false when there is none.
  bool TakeBlock(TInput& Input, TByteLineComposer& Composer) {
    std::lock_guard<std::mutex> lock(FReadLock);
    if (FEnded) return false;
    TByteBlock& bytes = Input.Bytes;
    bytes.Clear();
    Input.Streamed = false;
    bytes.Append(FCarry.Data(), FCarry.Size());
    FCarry.Clear();
    size_t want = FBlockBytes.load(std::memory_order_relaxed);
    size_t end = 0;
    for (;;) {
      while (bytes.Size() < want && !FSource.AtEnd()) FSource.ReadMore(bytes, want - bytes.Size());
      if (FAtStart && !TakeStart(bytes)) return false;
      const size_t size = bytes.Size();
      if (FSource.AtEnd()) {
        end = FSource.Failure() ? WholeLinesEnd(bytes.Data(), size) : size;
        FEnded = true;
      } else {
        end = WholeLinesEnd(bytes.Data(), size);
      }
      if (end != 0 || FEnded) break;
      if (FRaw && size < kLongestHeldRawLine) {
        // A raw line is held whole: the block doubles until the line ends.
        want = std::min(std::max(size + kBlockBytes, 2 * size), kLongestHeldRawLine);
        continue;
      }
      if (FRaw) {
        if (!FStreamsLongLines || (FOptions.HexInput != THexInput::Off && StartsHexLine(bytes)))
          throw Exception(SRawLineTooLong);
        if (!StreamLongLine(bytes, Composer)) return false;
        Input.Size = 0;
        Input.AtEnd = false;
        Input.Streamed = true;
        Input.Turn = FBlocks.TakeTurn();
        return true;
      }
      if (size >= kLongestLine) {
        // A line too long to hold: the reader takes it and everything after it.
        FCarry.Append(bytes.Data(), size);
        FEnded = FTextLeft = true;
        return false;
      }
      want = size + kBlockBytes;
    }
    if (!FEnded) FCarry.Append(bytes.Data() + end, bytes.Size() - end);
    Input.Size = end;
    Input.AtEnd = FEnded && !FSource.Failure();
    Input.Turn = FBlocks.TakeTurn();
    return true;
  }

  static bool StartsHexLine(const TByteBlock& Bytes) {
    return Bytes.Size() >= 5 && std::memcmp(Bytes.Data(), "$HEX[", 5) == 0;
  }

  // Bytes holds the start of a line too long to hold, and no line break: the line goes to the
  // composer's digest as it is read, and Bytes becomes its output line; what follows the
  // line's break stays for the next block. False when the run stopped or the stream failed
  // before the line's end (the error is raised at the end of the run, as for any line).
  bool StreamLongLine(TByteBlock& Bytes, TByteLineComposer& Composer) {
    TByteBlock output;
    size_t rest = 0;
    const bool whole = StreamLine(Bytes, 0, Composer, output, [this](TByteBlock& More) {
      if (FSource.AtEnd()) return FSource.Failure() ? TMore::Failed : TMore::None;
      const size_t before = More.Size();
      FSource.ReadMore(More, kBlockBytes);
      if (More.Size() > before) return TMore::Some;
      return FSource.Failure() ? TMore::Failed : TMore::None;
    }, rest);
    if (!whole) {
      FEnded = true;
      return false;
    }
    FCarry.Append(Bytes.Data() + rest, Bytes.Size() - rest);
    if (FSource.AtEnd() && FCarry.Size() == 0) FEnded = true;
    Bytes.Clear();
    Bytes.Append(output.Data(), output.Size());
    return true;
  }

  // The line that starts at Bytes[At], with no break in Bytes, goes to the composer's digest
  // as it is read, and its output line to Output; ReadMore(Bytes) appends the bytes that
  // follow. Rest is where the bytes after the line's break start in Bytes. False when the run
  // stopped or the bytes failed before the line's end.
  template <typename TReadMore>
  bool StreamLine(TByteBlock& Bytes, size_t At, TByteLineComposer& Composer, TByteBlock& Output, TReadMore&& ReadMore,
                  size_t& Rest) {
    Composer.BeginStream(Output);
    for (;;) {
      if (FBlocks.StopAsked()) return false;
      const uint8_t* data = Bytes.Data();
      const size_t size = Bytes.Size();
      size_t brk = At;
      while (brk < size && data[brk] != '\n' && data[brk] != '\r') ++brk;
      Composer.StreamBytes(data + At, brk - At);
      if (brk < size) {
        // LF, CR LF or CR ends it; a CR last in the block may be followed by the LF of its pair.
        size_t next = brk + 1;
        if (data[brk] == '\r' && next == size) ReadMore(Bytes);
        data = Bytes.Data();
        if (data[brk] == '\r' && next < Bytes.Size() && data[next] == '\n') ++next;
        Rest = next;
        break;
      }
      Bytes.Clear();
      At = 0;
      const TMore more = ReadMore(Bytes);
      if (more == TMore::Failed) return false;
      if (more == TMore::None) {
        Rest = 0;
        break;  // the last line, without a break
      }
    }
    Composer.EndStream(Output);
    return true;
  }

  // The stream's first bytes: a UTF-8 byte-order mark is dropped, as the reader drops it; a
  // UTF-16 one leaves the whole stream to the reader. False in that case. Raw bytes have no
  // mark: they are all line.
  bool TakeStart(TByteBlock& Bytes) {
    FAtStart = false;
    if (FRaw) return true;
    size_t skip = 0;
    if (!TakeMark(Bytes.Data(), Bytes.Size(), skip)) {
      FCarry.Append(Bytes.Data(), Bytes.Size());
      FEnded = FTextLeft = FTextLeftAtStart = true;
      return false;
    }
    Bytes.DropFront(skip);
    return true;
  }

  // Whether the stream that starts with Data[0, Size) is read as bytes: not when a UTF-16 mark
  // starts it. Skip: the bytes of a UTF-8 mark, which is dropped.
  static bool TakeMark(const uint8_t* Data, size_t Size, size_t& Skip) {
    if (Size == 0) return true;
    TEncoding* found = nullptr;
    const int32_t mark = TEncoding::GetBufferEncoding(Data, static_cast<int32_t>(std::min<size_t>(Size, 16)), found);
    if (mark > 0 && (found == TEncoding::Unicode() || found == TEncoding::BigEndianUnicode())) return false;
    if (mark > 0 && found == TEncoding::UTF8()) Skip = static_cast<size_t>(mark);
    return true;
  }

  // Lines that read as their bytes go to the composer as they are; any other line goes
  // through the reader's own decoding first, in its place. In a raw run every line goes as it is.
  // Data[0, Size) are whole lines (the last one may lack its break when AtEnd), the block of Turn.
  void Compose(const uint8_t* Data, size_t Size, bool AtEnd, uint64_t Turn, TByteLineComposer& Composer,
               TRawLineDecoder& Decoder, TOutput& Output) {
    const uint8_t* data = Data;
    const int64_t splitBefore = Decoder.TruncatedLineCount();
    int64_t lines = 0;
    int64_t replaced = 0;
    size_t written = 0;
    const auto finish = [&](bool Malformed) {
      Composer.Compose(Output.Bytes);
      Output.Lines = lines;
      Output.SplitLines = Decoder.TruncatedLineCount() - splitBefore;
      Output.ReplacedLines = replaced;
      Output.Malformed = Malformed;
    };
    TByteLine line;
    TByteLineScanner scanner(data, Size, AtEnd);
    for (size_t seen = 0; scanner.Next(line); ++seen) {
      // A long block with long messages takes a while: a stop need not wait for its end.
      if ((seen & 1023) == 1023 && FBlocks.StopAsked()) return;
      if (Output.Bytes.Size() >= kOutputBudget) {
        Composer.Compose(Output.Bytes);
        FBlocks.WriteInTurn(Turn, [&] { Write(Output.Bytes, lines); });
        written += Output.Bytes.Size();
        Output.Bytes.Clear();
        lines = 0;
      }
      if (line.Plain || FRaw) {
        if (!Composer.Add(data + line.Start, line.Size, Output.Bytes)) return finish(true);
        ++lines;
        continue;
      }
      if (!IsValidUtf8(data + line.Start, line.Size)) ++replaced;
      Decoder.Decode(data + line.Start, line.Size);
      for (size_t k = 0; k < Decoder.Count(); ++k) {
        if (!Composer.AddText(Decoder.Line(k), Output.Bytes)) return finish(true);
        ++lines;
      }
    }
    finish(false);
    SizeNextBlocks(Size, written + Output.Bytes.Size());
  }

  // Sizes the blocks still to take by what this one made of its input. Only the block size
  // depends on it, never the output.
  void SizeNextBlocks(size_t InputSize, size_t OutputSize) {
    if (InputSize < kLeastBlockBytes || OutputSize == 0) return;
    const double perInputByte = static_cast<double>(OutputSize) / static_cast<double>(InputSize);
    const double fits = static_cast<double>(kBlockOutput) / perInputByte;
    FBlockBytes.store(std::clamp(static_cast<size_t>(fits), kLeastBlockBytes, kBlockBytes), std::memory_order_relaxed);
  }

  // Called for one block at a time, in turn order.
  void Write(const TByteBlock& Bytes, int64_t Lines) {
    if (Bytes.Size() == 0 && Lines == 0) return;
    FWriter.WriteEncodedLines(Bytes.Data(), Bytes.Size(), static_cast<int32_t>(Lines));
    FLinesWritten += Lines;
    if (FState) FState->LinesDone.fetch_add(Lines, std::memory_order_relaxed);
  }

  const THashListOptions& FOptions;
  TStream& FStream;
  TStreamBlockSource FSource;
  std::optional<TRangeBlockSource> FRanges;  // when the stream reads at offsets
  const size_t FPartBytes;  // of every part; 0: sized as the blocks are
  TLineReader& FReader;
  TLineWriter& FWriter;
  THashListRunState* FState;
  const bool FRaw;
  const bool FStreamsLongLines;  // a raw line too long to hold is digested as it is read
  const int64_t FFirstLine;  // lines the reader had read before

  std::mutex FReadLock;  // the source and the reading state below it
  TByteBlock FCarry;     // bytes read after the last whole line taken
  bool FAtStart = true;
  bool FEnded = false;  // no block is left to take
  bool FTextLeft = false;
  bool FTextLeftAtStart = false;
  int64_t FTextLeftAt = 0;  // reading at offsets: where the reader takes over
  std::atomic<size_t> FBlockBytes{kBlockBytes};

  // Written by the worker that writes, read after the workers.
  int64_t FLinesWritten = 0;
  int64_t FSplitLines = 0;
  int64_t FReplacedLines = 0;
  TOrderedBlocks<TOutput> FBlocks;
};

}  // namespace

TByteRunEnd RunByteLines(const THashListOptions& Options, TStream& Stream, TLineReader& Reader, TLineWriter& Writer,
                         THashListRunState* State, const THashListRunMode& Mode) {
  const int32_t Threads = std::max(Mode.Threads, 1);
  TByteRun run(Options, Stream, Reader, Writer, State, Threads, static_cast<size_t>(std::max(Mode.PartBytes, 0)));
  if (Threads == 1) {
    run.Work(false, 0);
    return run.Finish();
  }
  run.Blocks().RunWorkers(Threads, [&run](uint64_t Seed) { run.Work(true, Seed); });
  return run.Finish();
}

}  // namespace ostrel
