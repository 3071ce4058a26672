#include <algorithm>
#include <cerrno>

#include "rtl/HandleStream.h"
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

// Read and Write move the whole count unless the source ends: a pipe or a terminal hands
// out what it has, and a caller that gets fewer bytes takes it for the end of the stream.
// An error of the system is raised with its text, never taken for the end.

int32_t THandleStream::Read(void* Buffer, int32_t Count) { return ReadFrom(-1, Buffer, Count); }

bool THandleStream::ReadsAtOffsets() {
#ifdef _WIN32
  return GetFileType(reinterpret_cast<HANDLE>(FHandle)) == FILE_TYPE_DISK;
#else
  struct stat st {};
  return ::fstat(static_cast<int>(FHandle), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

int32_t THandleStream::ReadAt(int64_t Offset, void* Buffer, int32_t Count) {
  return ReadFrom(std::max<int64_t>(Offset, 0), Buffer, Count);
}

int32_t THandleStream::ReadFrom(int64_t Offset, void* Buffer, int32_t Count) {
  auto* p = static_cast<uint8_t*>(Buffer);
  int32_t done = 0;
  while (done < Count) {
    const int64_t at = Offset + done;
#ifdef _WIN32
    // At an offset, on a handle opened for synchronous use, this moves the file pointer as
    // well; callers that read at offsets set the position themselves when they are done.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(FHandle), p + done, static_cast<DWORD>(Count - done), &got,
                  Offset < 0 ? nullptr : &where)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) break;
      RaiseReadError(static_cast<int32_t>(err));
    }
#else
    const int fd = static_cast<int>(FHandle);
    const size_t count = static_cast<size_t>(Count - done);
    const ssize_t got = Offset < 0 ? ::read(fd, p + done, count) : ::pread(fd, p + done, count, at);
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
  if (const int32_t err = FWriteBehind.Written(FHandle, done)) RaiseWriteError(err);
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

}  // namespace ostrel
