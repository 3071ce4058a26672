#include <cerrno>

#include "rtl/Classes.h"
#include "rtl/Files.h"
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

// ---------------------------------------------------------------------------------------
// THandleStream

// Read and Write move the whole count unless the source ends: a pipe or a terminal hands
// out what it has, and a caller that gets fewer bytes takes it for the end of the stream.
// An error of the system is raised with its text, never taken for the end.

int32_t THandleStream::Read(void* Buffer, int32_t Count) {
  auto* p = static_cast<uint8_t*>(Buffer);
  int32_t done = 0;
  while (done < Count) {
#ifdef _WIN32
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(FHandle), p + done, static_cast<DWORD>(Count - done), &got, nullptr)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) break;
      RaiseReadError(static_cast<int32_t>(err));
    }
#else
    const ssize_t got = ::read(static_cast<int>(FHandle), p + done, static_cast<size_t>(Count - done));
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseReadError(errno);
    }
#endif
    if (got == 0) break;
    done += static_cast<int32_t>(got);
  }
  return done;
}

int32_t THandleStream::Write(const void* Buffer, int32_t Count) {
  const auto* p = static_cast<const uint8_t*>(Buffer);
  int32_t done = 0;
  while (done < Count) {
#ifdef _WIN32
    DWORD put = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(FHandle), p + done, static_cast<DWORD>(Count - done), &put, nullptr))
      RaiseWriteError(static_cast<int32_t>(::GetLastError()));
#else
    const ssize_t put = ::write(static_cast<int>(FHandle), p + done, static_cast<size_t>(Count - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      RaiseWriteError(errno);
    }
#endif
    if (put == 0) break;
    done += static_cast<int32_t>(put);
  }
  return done;
}

void THandleStream::RaiseReadError(int32_t ErrorCode) const {
  if (FErrorFileName.empty()) throw EReadError(Format(u"%s. %s", SReadError, SysErrorMessage(ErrorCode)));
  throw EReadError(Format(SFReadErrorEx, FErrorFileName, SysErrorMessage(ErrorCode)));
}

void THandleStream::RaiseWriteError(int32_t ErrorCode) const {
  if (FErrorFileName.empty()) throw EWriteError(Format(u"%s. %s", SWriteError, SysErrorMessage(ErrorCode)));
  throw EWriteError(Format(SFWriteErrorEx, FErrorFileName, SysErrorMessage(ErrorCode)));
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
#ifdef _WIN32
  LARGE_INTEGER dist, result;
  dist.QuadPart = Offset;
  const DWORD how = Origin == TSeekOrigin::soBeginning ? FILE_BEGIN : Origin == TSeekOrigin::soCurrent ? FILE_CURRENT : FILE_END;
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(FHandle), dist, &result, how)) return -1;
  return result.QuadPart;
#else
  const int how = Origin == TSeekOrigin::soBeginning ? SEEK_SET : Origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(static_cast<int>(FHandle), Offset, how);
#endif
}

void THandleStream::SetSize(int64_t NewSize) {
  Seek(NewSize, TSeekOrigin::soBeginning);
#ifdef _WIN32
  if (!SetEndOfFile(reinterpret_cast<HANDLE>(FHandle))) RaiseLastOSError();
#else
  if (::ftruncate(static_cast<int>(FHandle), NewSize) != 0) RaiseLastOSError();
#endif
}

// ---------------------------------------------------------------------------------------
// TFileStream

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
  FHandle = reinterpret_cast<intptr_t>(h);
#else
  const std::string path = Utf8Encode(AFileName);
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT;
  } else {
    const int access = Mode & 3;
    flags |= access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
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
