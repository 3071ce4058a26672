#include "rtl/WriteBehind.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace ostrel {

#ifdef __linux__

namespace {

// A write the disk refused is an error of the output: the descriptor reports it only once,
// so it cannot be left for a later fsync. Any other error means the file system takes no
// part, and the rest is left to it.
bool IsWriteFailure(int Error) { return Error == EIO || Error == ENOSPC || Error == EDQUOT; }

}  // namespace

// The helper works on a descriptor of its own for the same open file, so that it never
// touches one its owner has closed (or that the number has been given to since).
struct TWriteBehind::THelper {
  THelper(int Fd, int64_t Start) : FFd(Fd), FHanded(Start), FStarted(Start), FDropped(Start) {
    FThread = std::thread([this] { Run(); });
  }
  ~THelper() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FStop = true;
    }
    FWake.notify_all();
    FThread.join();
    ::close(FFd);
  }

  // Hands the bytes up to End over; waits while too many are not on the disk yet. The
  // error of the helper, or 0; -1 when the file system takes no part.
  int Hand(int64_t End, int64_t Bound) {
    std::unique_lock<std::mutex> lock(FLock);
    FHanded = End;
    FWake.notify_all();
    FDone.wait(lock, [&] { return FError != 0 || FHanded - FDropped <= Bound; });
    return FError;
  }

  // Waits until everything handed over is dealt with.
  int Finish() {
    std::unique_lock<std::mutex> lock(FLock);
    FDone.wait(lock, [&] { return FError != 0 || FDropped == FHanded; });
    return FError;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      FWake.wait(lock, [&] { return FStop || FHanded > FDropped; });
      if (FStop || FError != 0) return;
      const int64_t handed = FHanded, started = FStarted, dropped = FDropped;
      lock.unlock();
      int err = 0;
      // The new bytes go to the disk first, so that it has them while the older ones are
      // waited for.
      if (handed > started && ::sync_file_range(FFd, started, handed - started, SYNC_FILE_RANGE_WRITE) != 0)
        err = errno;
      const int64_t behind = handed > started ? started : handed;
      if (err == 0 && behind > dropped) {
        if (::sync_file_range(FFd, dropped, behind - dropped,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
          err = errno;
        else
          ::posix_fadvise(FFd, dropped, behind - dropped, POSIX_FADV_DONTNEED);
      }
      lock.lock();
      if (err != 0) {
        FError = IsWriteFailure(err) ? err : -1;
      } else {
        FStarted = handed;
        FDropped = behind;
      }
      FDone.notify_all();
    }
  }

  const int FFd;
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  // [FDropped, FStarted) is on its way to the disk, [FStarted, FHanded) is handed over only.
  int64_t FHanded, FStarted, FDropped;
  int FError = 0;
  bool FStop = false;
  std::thread FThread;
};

#else

struct TWriteBehind::THelper {};

#endif

TWriteBehind::TWriteBehind(int64_t Window) : FWindow(Window) {}

TWriteBehind::~TWriteBehind() = default;

void TWriteBehind::SetWindow(int64_t Window) {
  StopHelper();
  FWindow = Window;
  FEnd = -1;
}

int32_t TWriteBehind::StopHelper() {
  int32_t err = 0;
#ifdef __linux__
  if (FHelper) err = FHelper->Finish();
#endif
  FHelper.reset();
  return err > 0 ? err : 0;
}

int32_t TWriteBehind::Written(intptr_t Handle, int64_t Count) {
#ifdef __linux__
  if (FWindow <= 0 || Count <= 0 || FState == TState::Off) return 0;
  const int fd = static_cast<int>(Handle);
  if (FState == TState::Unknown) {
    struct stat st {};
    FState = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? TState::On : TState::Off;
    if (FState == TState::Off) return 0;
  }
  // The position after the write, not a count of our own: it is right also for a descriptor
  // open for appending or shared with other writers.
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  if (end < 0) {
    FState = TState::Off;
    return StopHelper();
  }
  const int64_t start = end - Count;
  if (start != FEnd) {
    // Written elsewhere in the file: the windows start again here.
    if (const int32_t err = StopHelper()) return err;
    FHanded = start;
  }
  FEnd = end;
  if (FEnd - FHanded < FWindow) return 0;
  if (!FHelper) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
      FState = TState::Off;
      return 0;
    }
    try {
      FHelper = std::make_unique<THelper>(own, FHanded);
    } catch (const std::system_error&) {
      // No thread to be had: the file is left to the system, as it was.
      ::close(own);
      FState = TState::Off;
      return 0;
    }
  }
  FHanded = FEnd;
  const int err = FHelper->Hand(FEnd, kWindowsInFlight * FWindow);
  if (err == 0) return 0;
  FHelper.reset();
  FState = TState::Off;
  return err > 0 ? err : 0;
#else
  (void)Handle;
  (void)Count;
  return 0;
#endif
}

}  // namespace ostrel
