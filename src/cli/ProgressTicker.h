#pragma once
// Calls a function every tenth of a second on a thread of its own until destroyed: the
// progress of a slow run, whose reader reads too seldom to draw it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ostrel {

class TProgressTicker {
 public:
  explicit TProgressTicker(std::function<void()> Tick)
      : FTick(std::move(Tick)), FThread([this] {
          std::unique_lock<std::mutex> lock(FLock);
          while (!FWake.wait_for(lock, std::chrono::milliseconds(100), [this] { return FStop; })) FTick();
        }) {}
  ~TProgressTicker() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FStop = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  TProgressTicker(const TProgressTicker&) = delete;
  TProgressTicker& operator=(const TProgressTicker&) = delete;

 private:
  std::function<void()> FTick;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStop = false;
  std::thread FThread;  // last: it starts once the rest is ready
};

}  // namespace ostrel
