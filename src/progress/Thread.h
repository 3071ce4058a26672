#pragma once
// A worker thread object: created suspended or running, with the operating system's id of
// its thread known from construction, so that it can be registered before it runs.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "rtl/Object.h"

namespace ostrel {

// The operating system's id of the calling thread.
uint32_t CurrentThreadID();

class TThread : public TObject {
 public:
  using TExecute = std::function<void(TThread* Thread)>;

  TThread(bool CreateSuspended, TExecute Execute);
  // Lets a suspended thread run, then waits for it.
  ~TThread() override;

  void Start();
  void WaitFor();
  uint32_t ThreadID() const { return FThreadID; }
  bool Terminated() const { return FTerminated.load(); }
  void Terminate() { FTerminated = true; }
  // What ended the thread's work with an error, once it has finished; nil otherwise.
  std::exception_ptr FatalException() const { return FFatalException; }

 private:
  TExecute FExecute;
  std::mutex FMutex;
  std::condition_variable FChanged;
  uint32_t FThreadID = 0;
  bool FStarted = false;
  bool FIdKnown = false;
  std::atomic<bool> FTerminated{false};
  std::exception_ptr FFatalException;
  std::thread FThread;
};

}  // namespace ostrel
