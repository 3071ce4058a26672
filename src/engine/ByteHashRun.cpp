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
};

using TOutputPtr = std::unique_ptr<TOutput>;

class TByteRun {
 public:
  TByteRun(const THashListOptions& Options, TStream& Stream, TLineReader& Reader, TLineWriter& Writer,
           THashListRunState* State, int32_t Threads)
      : FOptions(Options),
        FSource(Stream, State),
        FReader(Reader),
        FWriter(Writer),
        FState(State),
        FRaw(Options.Raw),
        FStreamsLongLines(Options.Raw && !Options.WritesSource()),
        FFirstLine(Reader.LineIndex()),
        FBlocks(Threads, State) {}

  // OwnGenerator: random salts come from a generator of this worker's own, seeded by Seed;
  // otherwise from the thread's generator, as a run on one thread draws them.
  void Work(bool OwnGenerator, uint64_t Seed) {
    try {
      std::optional<TThreadRandom> random;
      if (OwnGenerator) random.emplace(Seed);
      const auto digest = CreateHashDigest(FOptions);
      TByteLineComposer composer(*digest, FOptions, FWriter.LineBreakBytes());
      TRawLineDecoder decoder;
      TInput input;
      while (FBlocks.WaitForRoom() && TakeBlock(input, composer)) {
        TOutputPtr output = FBlocks.TakeSpare();
        output->Bytes.Clear();
        if (input.Streamed) {
          output->Bytes.Append(input.Bytes.Data(), input.Bytes.Size());
          output->Lines = 1;
          output->SplitLines = output->ReplacedLines = 0;
          output->Malformed = false;
        } else {
          Compose(input, composer, decoder, *output);
        }
        if (!FBlocks.StopAsked()) FBlocks.Deliver(input.Turn, std::move(output), [this](TOutput& Block) {
          Write(Block.Bytes, Block.Lines);
          FSplitLines += Block.SplitLines;
          FReplacedLines += Block.ReplacedLines;
          if (Block.Malformed) throw EMalformedHexLine(FFirstLine + FLinesWritten + 1);
        });
      }
    } catch (...) {
      FBlocks.Fail(std::current_exception());
    }
  }

  TOrderedBlocks<TOutput>& Blocks() { return FBlocks; }

  TByteRunEnd Finish() {
    const bool completed = FBlocks.Finish();
    FReader.CountLinesReadElsewhere(FLinesWritten, FSplitLines, FReplacedLines);
    if (FTextLeft) {
      FReader.GiveBack(FCarry.Data(), FCarry.Size(), FTextLeftAtStart);
      return TByteRunEnd::TextLeft;
    }
    if (FSource.Failure()) std::rethrow_exception(FSource.Failure());
    return completed ? TByteRunEnd::Done : TByteRunEnd::Stopped;
  }

 private:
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
    Composer.BeginStream(output);
    for (;;) {
      if (FBlocks.StopAsked()) {
        FEnded = true;
        return false;
      }
      const uint8_t* data = Bytes.Data();
      const size_t size = Bytes.Size();
      size_t at = 0;
      while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
      Composer.StreamBytes(data, at);
      if (at < size) {
        // LF, CR LF or CR ends it; a CR last in the block may be followed by the LF of its pair.
        size_t next = at + 1;
        if (data[at] == '\r' && next == size && !FSource.AtEnd()) FSource.ReadMore(Bytes, kBlockBytes);
        data = Bytes.Data();
        if (data[at] == '\r' && next < Bytes.Size() && data[next] == '\n') ++next;
        FCarry.Append(data + next, Bytes.Size() - next);
        break;
      }
      Bytes.Clear();
      if (FSource.AtEnd()) {
        if (FSource.Failure()) {
          FEnded = true;
          return false;
        }
        break;  // the last line, without a break
      }
      FSource.ReadMore(Bytes, kBlockBytes);
    }
    if (FSource.AtEnd() && FCarry.Size() == 0) FEnded = true;
    Composer.EndStream(output);
    Bytes.Clear();
    Bytes.Append(output.Data(), output.Size());
    return true;
  }

  // The stream's first bytes: a UTF-8 byte-order mark is dropped, as the reader drops it; a
  // UTF-16 one leaves the whole stream to the reader. False in that case. Raw bytes have no
  // mark: they are all line.
  bool TakeStart(TByteBlock& Bytes) {
    FAtStart = false;
    if (Bytes.Size() == 0 || FRaw) return true;
    TEncoding* found = nullptr;
    const int32_t skip =
        TEncoding::GetBufferEncoding(Bytes.Data(), static_cast<int32_t>(std::min<size_t>(Bytes.Size(), 16)), found);
    if (skip > 0 && found == TEncoding::UTF8()) Bytes.DropFront(static_cast<size_t>(skip));
    if (skip > 0 && (found == TEncoding::Unicode() || found == TEncoding::BigEndianUnicode())) {
      FCarry.Append(Bytes.Data(), Bytes.Size());
      FEnded = FTextLeft = FTextLeftAtStart = true;
      return false;
    }
    return true;
  }

  // Lines that read as their bytes go to the composer as they are; any other line goes
  // through the reader's own decoding first, in its place. In a raw run every line goes as it is.
  void Compose(const TInput& Input, TByteLineComposer& Composer, TRawLineDecoder& Decoder, TOutput& Output) {
    const uint8_t* data = Input.Bytes.Data();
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
    TByteLineScanner scanner(data, Input.Size, Input.AtEnd);
    for (size_t seen = 0; scanner.Next(line); ++seen) {
      // A long block with long messages takes a while: a stop need not wait for its end.
      if ((seen & 1023) == 1023 && FBlocks.StopAsked()) return;
      if (Output.Bytes.Size() >= kOutputBudget) {
        Composer.Compose(Output.Bytes);
        FBlocks.WriteInTurn(Input.Turn, [&] { Write(Output.Bytes, lines); });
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
    SizeNextBlocks(Input.Size, written + Output.Bytes.Size());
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
    FWriter.WriteEncodedLines(Bytes.Data(), Bytes.Size(), static_cast<int32_t>(Lines));
    FLinesWritten += Lines;
    if (FState) FState->LinesDone.fetch_add(Lines, std::memory_order_relaxed);
  }

  const THashListOptions& FOptions;
  TStreamBlockSource FSource;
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
  std::atomic<size_t> FBlockBytes{kBlockBytes};

  // Written by the worker that writes, read after the workers.
  int64_t FLinesWritten = 0;
  int64_t FSplitLines = 0;
  int64_t FReplacedLines = 0;
  TOrderedBlocks<TOutput> FBlocks;
};

}  // namespace

TByteRunEnd RunByteLines(const THashListOptions& Options, TStream& Stream, TLineReader& Reader, TLineWriter& Writer,
                         THashListRunState* State, int32_t Threads) {
  Threads = std::max(Threads, 1);
  TByteRun run(Options, Stream, Reader, Writer, State, Threads);
  if (Threads == 1) {
    run.Work(false, 0);
    return run.Finish();
  }
  run.Blocks().RunWorkers(Threads, [&run](uint64_t Seed) { run.Work(true, Seed); });
  return run.Finish();
}

}  // namespace ostrel
