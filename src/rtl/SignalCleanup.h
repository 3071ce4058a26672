#pragma once
// What a terminating signal undoes before it ends the process: temporary files are removed,
// files made for a run that did not finish are removed, and files being appended to are cut
// back to their old length. Kept where a signal handler reads it without allocating or
// locking. Nothing on Windows, where a console break ends the process by itself.
#include <cstdint>
#include <string>

namespace ostrel {

// Each returns a slot for ForgetOnSignal, or -1 when every slot is taken (more files at once
// than a run has): those are left to the caller's own clean-up.
// Path is removed.
int32_t RemoveOnSignal(const std::string& Path);
// Path is removed while it still names the file open as Handle (a file this process made and
// has not yet put its content in place of).
int32_t RemoveMadeFileOnSignal(const std::string& Path, intptr_t Handle);
// The file open as Handle is cut back to Length bytes.
int32_t TruncateOnSignal(intptr_t Handle, int64_t Length);
// The slot's action is no longer wanted; -1 is ignored. Before the handle is closed.
void ForgetOnSignal(int32_t Slot);

// While one lives, the signals above wait for this thread: a file made and its slot taken in
// that time are one step, so that a signal never finds the file without its slot. Nothing on
// Windows.
class TSignalsHeld {
 public:
  TSignalsHeld();
  ~TSignalsHeld();
  TSignalsHeld(const TSignalsHeld&) = delete;
  TSignalsHeld& operator=(const TSignalsHeld&) = delete;

 private:
#ifndef _WIN32
  unsigned char FOld[128];  // the thread's signal mask before, as sigset_t (at most 128 bytes)
#endif
};

// From now on SIGINT, SIGTERM, SIGHUP and SIGPIPE first carry out the actions above, then end
// the process as they would have; SIGXFSZ is ignored, so that a file-size limit is a write
// error ("File too large") that the writer handles. Programs call it once at start-up.
void RemoveTemporaryFilesOnSignals();

}  // namespace ostrel
