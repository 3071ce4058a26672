#include "rtl/SignalCleanup.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#endif

namespace ostrel {

#ifndef _WIN32

namespace {

// A slot is Free, being Filled, or Ready; only a Ready one is acted on.
constexpr int kSlots = 64;
enum : int { Free = 0, Filled = 1, Ready = 2 };
enum class TAction : int { Remove, RemoveMade, Truncate };

struct TSlot {
  std::atomic<int> State{Free};
  TAction Action = TAction::Remove;
  int Handle = -1;
  off_t Length = 0;
  char Path[PATH_MAX];
};
TSlot Slots[kSlots];

int32_t Register(TAction Action, const std::string& Path, intptr_t Handle, int64_t Length) {
  if (Path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = Free;
    if (!Slots[i].State.compare_exchange_strong(expected, Filled)) continue;
    Slots[i].Action = Action;
    Slots[i].Handle = static_cast<int>(Handle);
    Slots[i].Length = static_cast<off_t>(Length);
    std::memcpy(Slots[i].Path, Path.c_str(), Path.size() + 1);
    Slots[i].State.store(Ready);
    return i;
  }
  return -1;
}

extern "C" void UndoAndDie(int Signal) {
  const int savedErrno = errno;
  for (TSlot& slot : Slots) {
    if (slot.State.load() != Ready) continue;
    switch (slot.Action) {
      case TAction::Remove: ::unlink(slot.Path); break;
      case TAction::RemoveMade: {
        // Once the new content was renamed over it, the name is the finished file's.
        struct stat named {}, made {};
        if (::stat(slot.Path, &named) == 0 && ::fstat(slot.Handle, &made) == 0 && named.st_dev == made.st_dev &&
            named.st_ino == made.st_ino)
          ::unlink(slot.Path);
        break;
      }
      case TAction::Truncate: {
        // Other threads may be writing the file right now. Its descriptor is first pointed at
        // one that takes no writes; then lseek on a second descriptor of the same open file
        // waits for a write under way (both take the file's position lock), and only then is
        // the file cut back. Twice, for a write that had just begun to take the lock.
        const int kept = ::dup(slot.Handle);
        const int sink = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (kept >= 0 && sink >= 0) ::dup2(sink, slot.Handle);
        const int file = kept >= 0 ? kept : slot.Handle;
        for (int pass = 0; pass < 2; ++pass) {
          ::lseek(file, 0, SEEK_CUR);
          if (::ftruncate(file, slot.Length) != 0) { /* nothing more can be done here */ }
        }
        break;
      }
    }
  }
  errno = savedErrno;
  ::signal(Signal, SIG_DFL);
  ::raise(Signal);
}

}  // namespace

static_assert(sizeof(sigset_t) <= 128, "the held mask fits its room");

TSignalsHeld::TSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&held, Signal);
  ::pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(FOld));
}

TSignalsHeld::~TSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(FOld), nullptr); }

int32_t RemoveOnSignal(const std::string& Path) { return Register(TAction::Remove, Path, -1, 0); }

int32_t RemoveMadeFileOnSignal(const std::string& Path, intptr_t Handle) {
  return Register(TAction::RemoveMade, Path, Handle, 0);
}

int32_t TruncateOnSignal(intptr_t Handle, int64_t Length) { return Register(TAction::Truncate, "", Handle, Length); }

void ForgetOnSignal(int32_t Slot) {
  if (Slot >= 0 && Slot < kSlots) Slots[Slot].State.store(Free);
}

void RemoveTemporaryFilesOnSignals() {
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction Current {};
    // A signal that the caller's parent chose to ignore (nohup, a shell's background job)
    // stays ignored.
    if (::sigaction(Signal, nullptr, &Current) != 0 || Current.sa_handler == SIG_IGN) continue;
    struct sigaction Action {};
    Action.sa_handler = UndoAndDie;
    sigemptyset(&Action.sa_mask);
    // One signal's undoing is not cut short by another of them.
    for (const int Other : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&Action.sa_mask, Other);
    ::sigaction(Signal, &Action, nullptr);
  }
  struct sigaction Ignore {};
  Ignore.sa_handler = SIG_IGN;
  sigemptyset(&Ignore.sa_mask);
  ::sigaction(SIGXFSZ, &Ignore, nullptr);
}

#else  // _WIN32

int32_t RemoveOnSignal(const std::string&) { return -1; }
int32_t RemoveMadeFileOnSignal(const std::string&, intptr_t) { return -1; }
int32_t TruncateOnSignal(intptr_t, int64_t) { return -1; }
TSignalsHeld::TSignalsHeld() {}
TSignalsHeld::~TSignalsHeld() {}
void ForgetOnSignal(int32_t) {}
void RemoveTemporaryFilesOnSignals() {}

#endif

}  // namespace ostrel
