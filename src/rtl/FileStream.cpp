#include <cerrno>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostrel {

// ---------------------------------------------------------------------------------------
// THandleStream

int32_t THandleStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
#ifdef _WIN32
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(FHandle), Buffer, static_cast<DWORD>(Count), &got, nullptr)) return 0;
  return static_cast<int32_t>(got);
#else
  ssize_t got;
  do {
    got = ::read(static_cast<int>(FHandle), Buffer, static_cast<size_t>(Count));
  } while (got < 0 && errno == EINTR);
  return got < 0 ? 0 : static_cast<int32_t>(got);
#endif
}

int32_t THandleStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
#ifdef _WIN32
  DWORD put = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(FHandle), Buffer, static_cast<DWORD>(Count), &put, nullptr)) return 0;
  return static_cast<int32_t>(put);
#else
  ssize_t put;
  do {
    put = ::write(static_cast<int>(FHandle), Buffer, static_cast<size_t>(Count));
  } while (put < 0 && errno == EINTR);
  return put < 0 ? 0 : static_cast<int32_t>(put);
#endif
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

// Advisory lock standing in for the share mode: others may read ("deny write") takes a
// shared lock, "deny none" takes none, every other share mode an exclusive one. A reader
// or writer of ours that opens with "deny none" still checks that nobody holds the file
// exclusively.
int LockFor(uint16_t Mode) {
  const uint16_t share = Mode & 0x00F0;
  if (share == fmShareDenyNone) return 0;
  if (share == fmShareDenyWrite) return LOCK_SH;
  return LOCK_EX;
}

const char16_t* const SSharingViolation =
    u"The process cannot access the file because it is being used by another process";

}  // namespace
#endif

TFileStream::TFileStream(const String& AFileName, uint16_t Mode) : THandleStream(-1), FFileName(AFileName) {
  const bool create = (Mode & fmCreate) == fmCreate;
#ifdef _WIN32
  const DWORD access[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  const DWORD share[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
  const DWORD acc = create ? GENERIC_READ | GENERIC_WRITE : access[Mode & 3];
  const DWORD shr = share[((Mode & 0xF0) >> 4) < 5 ? ((Mode & 0xF0) >> 4) : 0];
  HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(AFileName.c_str()), acc, shr, nullptr,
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
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(SysErrorMessage(EISDIR));
  }
  const int lock = create ? LockFor(Mode == fmCreate ? fmShareExclusive : Mode) : LockFor(Mode);
  bool locked = true;
  if (lock != 0) {
    locked = ::flock(fd, lock | LOCK_NB) == 0;
  } else if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
    ::flock(fd, LOCK_UN);
  } else {
    locked = false;
  }
  if (!locked) {
    ::close(fd);
    fail(SSharingViolation);
  }
  // Truncate only once the lock is ours, so a refused create leaves the file intact.
  if (create && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    fail(SysErrorMessage(err));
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
