#include "rtl/NoDumpScope.h"

#include <mutex>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace ostrel {

namespace {

std::mutex ScopeLock;
int Scopes = 0;
int DumpableBefore = -1;  // what PR_GET_DUMPABLE said before the first scope

}  // namespace

TNoDumpScope::TNoDumpScope() {
  std::lock_guard<std::mutex> lock(ScopeLock);
  if (Scopes++ > 0) return;
#ifdef __linux__
  DumpableBefore = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

TNoDumpScope::~TNoDumpScope() {
  std::lock_guard<std::mutex> lock(ScopeLock);
  if (--Scopes > 0) return;
#ifdef __linux__
  // Only "dumpable" itself may be set again; a process that was not dumpable stays so.
  if (DumpableBefore == 1) ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
#endif
}

bool TNoDumpScope::ProcessDumpable() {
#ifdef __linux__
  return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0;
#else
  return true;
#endif
}

}  // namespace ostrel
