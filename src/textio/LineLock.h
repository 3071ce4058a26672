#pragma once
// The line reader's and writer's hold on an object's lock for one line, taken only when the
// object is thread-safe.
#include "rtl/CriticalSection.h"

namespace ostrel::textio_internal {

// Holds an object's lock for one line when the object is thread-safe.
class TLineLock {
 public:
  TLineLock(TCriticalSection* CS, bool Active) : FCS(Active ? CS : nullptr) {
    if (FCS) FCS->Enter();
  }
  ~TLineLock() {
    if (FCS) FCS->Leave();
  }
  TLineLock(const TLineLock&) = delete;
  TLineLock& operator=(const TLineLock&) = delete;

 private:
  TCriticalSection* FCS;
};

}  // namespace ostrel::textio_internal
