#include "progress/Thread.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ostrel {

uint32_t CurrentThreadID() {
#ifdef _WIN32
  return static_cast<uint32_t>(GetCurrentThreadId());
#else
  return static_cast<uint32_t>(syscall(SYS_gettid));
#endif
}

TThread::TThread(bool CreateSuspended, TExecute Execute) : FExecute(std::move(Execute)) {
  FStarted = !CreateSuspended;
  FThread = std::thread([this] {
    {
      std::unique_lock Lock(FMutex);
      FThreadID = CurrentThreadID();
      FIdKnown = true;
      FChanged.notify_all();
      FChanged.wait(Lock, [this] { return FStarted; });
    }
    // An error must not end the process; it is kept for whoever waits for the thread.
    try {
      if (FExecute) FExecute(this);
    } catch (...) {
      FFatalException = std::current_exception();
    }
  });
  std::unique_lock Lock(FMutex);
  FChanged.wait(Lock, [this] { return FIdKnown; });
}

TThread::~TThread() {
  Start();
  WaitFor();
}

void TThread::Start() {
  std::lock_guard Lock(FMutex);
  FStarted = true;
  FChanged.notify_all();
}

void TThread::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

}  // namespace ostrel
