#include "engine/ParallelHashList.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/HexLines.h"
#include "engine/OrderedBlocks.h"
#include "rtl/Random.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {

namespace {

// A batch is large enough to make the locks cheap and small enough to keep memory low
// with the longest lines (65535 characters each).
constexpr size_t kBatchLines = 2048;
constexpr size_t kBatchChars = 256 * 1024;

// Lines packed into one string: line i is Text[Ends[i-1], Ends[i]).
struct TPackedLines {
  String Text;
  std::vector<size_t> Ends;
  int64_t FirstLine = 0;      // the reader's count of lines before these
  int64_t MalformedLine = 0;  // a malformed $HEX[ line after these lines; 0: none

  void Clear() {
    Text.clear();
    Ends.clear();
    MalformedLine = 0;
  }
  void Add(StringView Line) {
    Text.append(Line);
    Ends.push_back(Text.size());
  }
  StringView Line(size_t i) const {
    const size_t start = i == 0 ? 0 : Ends[i - 1];
    return StringView(Text).substr(start, Ends[i] - start);
  }
};

// Each worker takes a batch of lines from the reader under one lock and composes them with a
// composer of its own; the batches are written in source order.
class TParallelRun {
 public:
  TParallelRun(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
               int32_t Threads, THashListRunState* State)
      : FOptions(Options), FEncoding(Encoding), FReader(Reader), FWriter(Writer), FState(State), FBlocks(Threads, State) {}

  void Work(uint64_t Seed) {
    try {
      TThreadRandom random(Seed);
      const auto digest = CreateHashDigest(FOptions);
      THashLineComposer composer(*digest, *FEncoding, FOptions);
      TPackedLines source;
      String line;
      uint64_t turn;
      constexpr size_t lanes = THashLineComposer::BatchSize;
      StringView views[lanes];
      while (FBlocks.WaitForRoom() && ReadBatch(source, line, turn)) {
        auto output = FBlocks.TakeSpare();
        output->Clear();
        // The composer's own batches, as the engine feeds it: digests that work on several
        // messages at once get as many.
        const size_t n = source.Ends.size();
        for (size_t first = 0; first < n; first += lanes) {
          const size_t count = std::min(lanes, n - first);
          for (size_t k = 0; k < count; ++k) views[k] = source.Line(first + k);
          const size_t ready = composer.ComposeLines(views, count);
          for (size_t k = 0; k < ready; ++k) output->Add(composer.Output(k));
          if (ready < count) {
            output->MalformedLine = source.FirstLine + static_cast<int64_t>(first + ready) + 1;
            break;
          }
        }
        FBlocks.Deliver(turn, std::move(output), [this](const TPackedLines& batch) {
          for (size_t i = 0; i < batch.Ends.size(); ++i) FWriter->WriteLine(batch.Line(i));
          if (FState) FState->LinesDone.fetch_add(static_cast<int64_t>(batch.Ends.size()), std::memory_order_relaxed);
          if (batch.MalformedLine != 0) throw EMalformedHexLine(batch.MalformedLine);
        });
      }
    } catch (...) {
      FBlocks.Fail(std::current_exception());
    }
  }

  TOrderedBlocks<TPackedLines>& Blocks() { return FBlocks; }

  // False when the run stopped on request.
  bool Finish() {
    const bool completed = FBlocks.Finish();
    if (FState) FState->BytesRead.store(FReader->StreamPosition(), std::memory_order_relaxed);
    return completed;
  }

 private:
  // The next batch of lines and its place in the output; false at the end.
  bool ReadBatch(TPackedLines& Batch, String& Line, uint64_t& Turn) {
    std::lock_guard<std::mutex> lock(FReadLock);
    if (FReader->EndOfLines()) return false;
    Batch.Clear();
    Batch.FirstLine = FReader->LineIndex();
    while (Batch.Ends.size() < kBatchLines && Batch.Text.size() < kBatchChars && !FReader->EndOfLines()) {
      const int32_t n = FReader->ReadLineBuffer(Line);
      Batch.Add(StringView(Line.data(), static_cast<size_t>(n)));
    }
    Turn = FBlocks.TakeTurn();
    return true;
  }

  const THashListOptions& FOptions;
  TEncoding* FEncoding;
  TLineReader* FReader;
  TLineWriter* FWriter;
  THashListRunState* FState;
  std::mutex FReadLock;  // the reader
  TOrderedBlocks<TPackedLines> FBlocks;
};

}  // namespace

bool GenerateHashListParallel(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader,
                              TLineWriter* Writer, int32_t Threads, THashListRunState* State) {
  if (!CreateHashDigest(Options)) return true;  // as the engine: nothing read, nothing written
  Threads = std::max(Threads, 1);
  TParallelRun run(Options, Encoding ? Encoding : TEncoding::UTF8(), Reader, Writer, Threads, State);
  run.Blocks().RunWorkers(Threads, [&run](uint64_t Seed) { run.Work(Seed); });
  return run.Finish();
}

}  // namespace ostrel
