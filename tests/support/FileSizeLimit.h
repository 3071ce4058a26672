#pragma once
// A limit on the size of the files this process writes, for tests of a write that fails
// part of the way on a file of an ordinary file system. POSIX only.
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>

namespace ostrel::test_support {

// While it lives, no file of this process may grow beyond Bytes: a write past that fails
// (EFBIG), as on a full disk, after the bytes before it were written.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit = FOld;
    Limit.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &Limit);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

}  // namespace ostrel::test_support
#endif
