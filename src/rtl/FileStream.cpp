#include <cerrno>

#include "rtl/FileStream.h"
#include "rtl/Files.h"
#include "rtl/HandleStream.h"
#include "rtl/NameBytes.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include <io.h>
#include "rtl/WindowsApi.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostrel {

namespace {
const char16_t* const SNotARegularFile = u"It is not a regular file";
}  // namespace

#ifndef _WIN32
namespace {

// POSIX has no share modes, so every TFileStream on a regular file takes an advisory
// flock that the other TFileStreams respect. flock knows two kinds of lock, so the share
// mode and the access together choose one:
//   - reading and letting others read ("deny write" without write access): shared; readers
//     coexist, and no writer can join them;
//   - any other share mode, and any write access under "deny write": exclusive; a writer
//     keeps readers and other writers out, as a writer that lets others only read must;
//   - "deny none": no lock is held, but the open still fails where the holder denies what
//     this opener does: writing while anybody holds the file, reading while it is held
//     exclusively.
enum class TLockKind { None, Shared, Exclusive };

TLockKind LockFor(uint16_t share, bool writes) {
  if (share == fmShareDenyNone) return TLockKind::None;
  if (share == fmShareDenyWrite && !writes) return TLockKind::Shared;
  return TLockKind::Exclusive;
}

bool TakeLock(int fd, uint16_t share, bool writes) {
  switch (LockFor(share, writes)) {
    case TLockKind::Shared: return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    case TLockKind::Exclusive: return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    case TLockKind::None: break;
  }
  if (::flock(fd, (writes ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return false;
  ::flock(fd, LOCK_UN);
  return true;
}

const char16_t* const SSharingViolation =
    u"The process cannot access the file because it is being used by another process";

}  // namespace
#endif

TFileStream::TFileStream(const String& AFileName, uint16_t Mode) : THandleStream(-1, AFileName), FFileName(AFileName) {
  const bool create = (Mode & fmCreate) == fmCreate;
  const bool regularOnly = !create && (Mode & fmRegularFileOnly) != 0;
#ifdef _WIN32
  const DWORD access[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  const DWORD share[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
  const DWORD acc = create ? GENERIC_READ | GENERIC_WRITE : access[Mode & 3];
  const DWORD shr = share[((Mode & 0xF0) >> 4) < 5 ? ((Mode & 0xF0) >> 4) : 0];
  HANDLE h = CreateFileW(WinApiPath(AFileName).c_str(), acc, shr, nullptr,
                         create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const int32_t err = GetLastError();
    if (create) throw EFCreateError(Format(SFCreateErrorEx, AFileName, SysErrorMessage(err)));
    throw EFOpenError(Format(SFOpenErrorEx, AFileName, SysErrorMessage(err)));
  }
  if (regularOnly && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    throw EFOpenError(Format(SFOpenErrorEx, AFileName, SNotARegularFile));
  }
  FHandle = reinterpret_cast<intptr_t>(h);
#else
  const std::string path = NameToBytes(AFileName);
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT;
  } else {
    const int access = Mode & 3;
    flags |= access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    if (regularOnly) flags |= O_NONBLOCK;
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  auto fail = [&](const String& reason) {
    if (create) throw EFCreateError(Format(SFCreateErrorEx, AFileName, reason));
    throw EFOpenError(Format(SFOpenErrorEx, AFileName, reason));
  };
  if (fd < 0) fail(SysErrorMessage(errno));
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(SysErrorMessage(EISDIR));
  }
  if (regularOnly) {
    if (!regular) {
      ::close(fd);
      fail(SNotARegularFile);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  // Devices and pipes (/dev/null, /dev/stdout) are shared by nature: no lock, no truncation.
  if (regular) {
    const bool writes = create || (Mode & 3) != fmOpenRead;
    if (!TakeLock(fd, Mode & 0x00F0, writes)) {
      ::close(fd);
      fail(SSharingViolation);
    }
    // Truncate only once the lock is ours, so a refused create leaves the file intact.
    if (create && ::ftruncate(fd, 0) != 0) {
      const int err = errno;
      ::close(fd);
      fail(SysErrorMessage(err));
    }
  }
  FHandle = fd;
#endif
}

TFileStream::~TFileStream() {
  if (FHandle == -1) return;
#ifdef _WIN32
  CloseHandle(reinterpret_cast<HANDLE>(FHandle));
#else
  ::close(static_cast<int>(FHandle));
#endif
}

}  // namespace ostrel
