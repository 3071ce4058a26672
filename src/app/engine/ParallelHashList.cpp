#include "app/engine/ParallelHashList.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rtl/Random.h"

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

  void Clear() {
    Text.clear();
    Ends.clear();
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

using TBatch = std::unique_ptr<TPackedLines>;

// No worker waits for its turn to write: a composed batch is handed in, and whichever
// worker finds the next batch due writes it and every one ready after it. A worker only
// waits when too many batches are between reading and writing.
class TParallelRun {
 public:
  TParallelRun(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
               int32_t Threads, THashListRunState* State)
      : FOptions(Options),
        FEncoding(Encoding),
        FReader(Reader),
        FWriter(Writer),
        FState(State),
        FMaxInFlight(2 * static_cast<uint64_t>(Threads) + 2) {}

  void Work(uint64_t Seed) {
    try {
      TThreadRandom random(Seed);
      const auto digest = CreateHashDigest(FOptions.HashType);
      THashLineComposer composer(*digest, *FEncoding, FOptions);
      TPackedLines source;
      String line;
      uint64_t turn;
      constexpr size_t lanes = THashLineComposer::BatchSize;
      StringView views[lanes];
      while (WaitForRoom() && ReadBatch(source, line, turn)) {
        TBatch output = TakeSpare();
        // The composer's own batches, as the engine feeds it: digests that work on several
        // messages at once get as many.
        const size_t n = source.Ends.size();
        for (size_t first = 0; first < n; first += lanes) {
          const size_t count = std::min(lanes, n - first);
          for (size_t k = 0; k < count; ++k) views[k] = source.Line(first + k);
          composer.ComposeLines(views, count);
          for (size_t k = 0; k < count; ++k) output->Add(composer.Output(k));
        }
        Deliver(turn, std::move(output));
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  // Stops every worker; the first error is the one raised.
  void Fail(std::exception_ptr Error) {
    {
      std::lock_guard<std::mutex> lock(FWriteLock);
      if (!FError) FError = Error;
      FAborted = true;
    }
    FRoom.notify_all();
  }

  // False when the run stopped on request.
  bool Finish() {
    if (FError) std::rethrow_exception(FError);
    if (FState) FState->BytesRead.store(FReader->StreamPosition(), std::memory_order_relaxed);
    return !FStopped;
  }

 private:
  bool WaitForRoom() {
    std::unique_lock<std::mutex> lock(FWriteLock);
    FRoom.wait(lock, [&] { return FAborted || FIssued.load() - FNextWrite < FMaxInFlight; });
    if (!FAborted && FState && FState->StopRequested.load(std::memory_order_relaxed)) FAborted = FStopped = true;
    return !FAborted;
  }

  // The next batch of lines and its place in the output; false at the end.
  bool ReadBatch(TPackedLines& Batch, String& Line, uint64_t& Turn) {
    std::lock_guard<std::mutex> lock(FReadLock);
    if (FReader->EndOfLines()) return false;
    Batch.Clear();
    while (Batch.Ends.size() < kBatchLines && Batch.Text.size() < kBatchChars && !FReader->EndOfLines()) {
      const int32_t n = FReader->ReadLineBuffer(Line);
      Batch.Add(StringView(Line.data(), static_cast<size_t>(n)));
    }
    Turn = FIssued.fetch_add(1);
    return true;
  }

  TBatch TakeSpare() {
    std::lock_guard<std::mutex> lock(FWriteLock);
    if (FSpare.empty()) return std::make_unique<TPackedLines>();
    TBatch batch = std::move(FSpare.back());
    FSpare.pop_back();
    batch->Clear();
    return batch;
  }

  void Deliver(uint64_t Turn, TBatch Batch) {
    std::unique_lock<std::mutex> lock(FWriteLock);
    FReady.emplace(Turn, std::move(Batch));
    if (FWriting) return;  // the writing worker comes to it
    FWriting = true;
    for (auto next = FReady.find(FNextWrite); !FAborted && next != FReady.end(); next = FReady.find(FNextWrite)) {
      TBatch batch = std::move(next->second);
      FReady.erase(next);
      lock.unlock();
      for (size_t i = 0; i < batch->Ends.size(); ++i) FWriter->WriteLine(batch->Line(i));
      if (FState) FState->LinesDone.fetch_add(static_cast<int64_t>(batch->Ends.size()), std::memory_order_relaxed);
      lock.lock();
      ++FNextWrite;
      FSpare.push_back(std::move(batch));
      FRoom.notify_all();
    }
    FWriting = false;
  }

  const THashListOptions& FOptions;
  TEncoding* FEncoding;
  TLineReader* FReader;
  TLineWriter* FWriter;
  THashListRunState* FState;
  const uint64_t FMaxInFlight;

  std::mutex FReadLock;  // the reader
  std::atomic<uint64_t> FIssued{0};

  std::mutex FWriteLock;  // everything below; the writer belongs to the worker that set FWriting
  std::condition_variable FRoom;
  std::map<uint64_t, TBatch> FReady;
  std::vector<TBatch> FSpare;
  uint64_t FNextWrite = 0;
  bool FWriting = false;
  bool FAborted = false;
  bool FStopped = false;
  std::exception_ptr FError;
};

}  // namespace

bool GenerateHashListParallel(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader,
                              TLineWriter* Writer, int32_t Threads, THashListRunState* State) {
  if (!CreateHashDigest(Options.HashType)) return true;  // as the engine: nothing read, nothing written
  Threads = std::max(Threads, 1);
  TParallelRun run(Options, Encoding ? Encoding : TEncoding::UTF8(), Reader, Writer, Threads, State);
  // Seeds come from the process-wide generator, on this thread, before any worker draws.
  std::vector<uint64_t> seeds;
  for (int32_t i = 0; i < Threads; ++i) seeds.push_back(RandomUInt64());
  std::vector<std::thread> workers;
  try {
    for (const uint64_t seed : seeds) workers.emplace_back([&run, seed] { run.Work(seed); });
  } catch (...) {
    run.Fail(std::current_exception());  // a thread that could not start
  }
  for (auto& w : workers) w.join();
  return run.Finish();
}

}  // namespace ostrel
