#pragma once
// Blocks of a list that workers finish in any order and that are written in the order they
// were taken. No worker waits for its turn to write: a finished block is handed in, and
// whichever worker finds the next block due writes it and every one ready after it. A worker
// waits only when too many blocks are between taking and writing.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/HashListEngine.h"
#include "rtl/Random.h"

namespace ostrel {

template <typename TBlock>
class TOrderedBlocks {
 public:
  using TBlockPtr = std::unique_ptr<TBlock>;

  TOrderedBlocks(int32_t Threads, THashListRunState* State)
      : FState(State), FMaxInFlight(2 * static_cast<uint64_t>(std::max(Threads, 1)) + 2) {}

  // Waits until one more block may be taken; false once the run failed or was stopped.
  bool WaitForRoom() {
    std::unique_lock<std::mutex> lock(FLock);
    FRoom.wait(lock, [&] { return FAborted || FIssued.load() - FNextWrite < FMaxInFlight; });
    if (!FAborted && FState && FState->StopRequested.load(std::memory_order_relaxed)) {
      FAborted = FStopped = true;
      FRoom.notify_all();
    }
    return !FAborted;
  }

  // Whether the run was asked to stop (it then ends without an error).
  bool StopAsked() {
    if (FState == nullptr || !FState->StopRequested.load(std::memory_order_relaxed)) return false;
    {
      std::lock_guard<std::mutex> lock(FLock);
      FAborted = FStopped = true;
    }
    FRoom.notify_all();  // a worker waiting for its turn would wait for a block never handed in
    return true;
  }

  // The turn of the block taken now; blocks must be taken one at a time.
  uint64_t TakeTurn() { return FIssued++; }

  // A block written before, to fill again, or a new one.
  TBlockPtr TakeSpare() {
    std::lock_guard<std::mutex> lock(FLock);
    if (FSpare.empty()) return std::make_unique<TBlock>();
    TBlockPtr block = std::move(FSpare.back());
    FSpare.pop_back();
    return block;
  }

  // Hands in the block of Turn. Write(TBlock&) writes one block; it is called for the blocks in
  // turn order, one at a time, outside the lock.
  template <typename TWrite>
  void Deliver(uint64_t Turn, TBlockPtr Block, TWrite&& Write) {
    std::unique_lock<std::mutex> lock(FLock);
    FReady.emplace(Turn, std::move(Block));
    if (FWriting) return;  // the writing worker comes to it
    FWriting = true;
    for (auto next = FReady.find(FNextWrite); !FAborted && next != FReady.end(); next = FReady.find(FNextWrite)) {
      TBlockPtr block = std::move(next->second);
      FReady.erase(next);
      lock.unlock();
      Write(*block);
      lock.lock();
      ++FNextWrite;
      FSpare.push_back(std::move(block));
      FRoom.notify_all();
    }
    FWriting = false;
    FRoom.notify_all();  // a worker may wait to write in its turn
  }

  // Calls Write() as soon as every block before Turn is written: a part of Turn's own block
  // that is too large to hold until the block is done.
  template <typename TWrite>
  void WriteInTurn(uint64_t Turn, TWrite&& Write) {
    std::unique_lock<std::mutex> lock(FLock);
    FRoom.wait(lock, [&] { return FAborted || (FNextWrite == Turn && !FWriting); });
    if (FAborted) return;
    FWriting = true;
    lock.unlock();
    try {
      Write();
    } catch (...) {
      lock.lock();
      FWriting = false;
      throw;
    }
    lock.lock();
    FWriting = false;
  }

  // Stops every worker; the first error is the one raised.
  void Fail(std::exception_ptr Error) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (!FError) FError = Error;
      FAborted = true;
    }
    FRoom.notify_all();
  }

  // Ends the run after the block being written, neither failed nor stopped: the rest of the
  // input is somebody else's. Called from Write.
  void Conclude() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FAborted = true;
    }
    FRoom.notify_all();
  }

  // After the workers: raises the first error; false when the run stopped on request.
  bool Finish() const {
    if (FError) std::rethrow_exception(FError);
    return !FStopped;
  }

  // Runs Work(Seed) on Threads threads and waits for them. The seeds come from the
  // process-wide generator, on this thread, before any worker draws; a thread that cannot
  // start fails the run.
  template <typename TWork>
  void RunWorkers(int32_t Threads, TWork&& Work) {
    std::vector<uint64_t> seeds;
    for (int32_t i = 0; i < Threads; ++i) seeds.push_back(RandomUInt64());
    std::vector<std::thread> workers;
    try {
      for (const uint64_t seed : seeds) workers.emplace_back([&Work, seed] { Work(seed); });
    } catch (...) {
      Fail(std::current_exception());
    }
    for (auto& w : workers) w.join();
  }

 private:
  THashListRunState* FState;
  const uint64_t FMaxInFlight;
  std::atomic<uint64_t> FIssued{0};

  std::mutex FLock;  // everything below; the writer belongs to the worker that set FWriting
  std::condition_variable FRoom;
  std::map<uint64_t, TBlockPtr> FReady;
  std::vector<TBlockPtr> FSpare;
  uint64_t FNextWrite = 0;
  bool FWriting = false;
  bool FAborted = false;
  bool FStopped = false;
  std::exception_ptr FError;
};

}  // namespace ostrel
