#include "rtl/FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "rtl/Files.h"
#include "rtl/HandleStream.h"
#include "rtl/NameBytes.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

namespace ostrel {

namespace {

const char16_t* const SSharingViolation =
    u"The process cannot access the file because it is being used by another process";

// Random characters for the temporary file's name, from the system's entropy rather than the
// program's generator, whose sequence the user may have seeded.
String RandomNamePart() {
  static constexpr char16_t Alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device Source;
  String Part;
  for (int i = 0; i < 10; ++i) Part += Alphabet[Source() % 62];
  return Part;
}

[[noreturn]] void RaiseCreateError(const String& FileName, int32_t ErrorCode) {
  throw EFCreateError(Format(SFCreateErrorEx, FileName, SysErrorMessage(ErrorCode)));
}

#ifndef _WIN32

// The temporary files that a signal must remove, kept where a signal handler can read them
// without allocating or locking: a slot is Free, being Filled, or Ready.
constexpr int kSignalSlots = 32;
enum : int { Free = 0, Filled = 1, Ready = 2 };
std::atomic<int> SlotState[kSignalSlots];
char SlotPath[kSignalSlots][PATH_MAX];

int32_t RegisterForSignals(const std::string& Path) {
  if (Path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSignalSlots; ++i) {
    int expected = Free;
    if (SlotState[i].compare_exchange_strong(expected, Filled)) {
      std::memcpy(SlotPath[i], Path.c_str(), Path.size() + 1);
      SlotState[i].store(Ready);
      return i;
    }
  }
  return -1;  // more replacements at once than slots: those are left to the caller's clean-up
}

void UnregisterForSignals(int32_t Slot) {
  if (Slot >= 0) SlotState[Slot].store(Free);
}

extern "C" void RemoveTemporaryFilesAndDie(int Signal) {
  for (int i = 0; i < kSignalSlots; ++i)
    if (SlotState[i].load() == Ready) ::unlink(SlotPath[i]);
  ::signal(Signal, SIG_DFL);
  ::raise(Signal);
}

// The file a chain of symbolic links ends at (which need not exist). Relative links count
// from the folder of the link.
std::string FollowLinks(std::string Path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(Path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Path;
    // The size lstat reports is not the length of every link (those under /proc say 64).
    std::string Link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(Path.c_str(), Link.data(), Link.size());
    if (n < 0 || static_cast<size_t>(n) >= Link.size()) return Path;
    Link.resize(static_cast<size_t>(n));
    if (!Link.empty() && Link[0] != '/') {
      const size_t slash = Path.rfind('/');
      Link = (slash == std::string::npos ? std::string() : Path.substr(0, slash + 1)) + Link;
    }
    Path = Link;
  }
  return Path;  // a loop: opening it reports the error
}

std::string FolderOf(const std::string& Path) {
  const size_t slash = Path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : Path.substr(0, slash);
}

void SyncFolder(const std::string& Folder) {
  const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is durable once the folder is; a failure here loses nothing
  ::close(fd);
}

#endif

}  // namespace

#ifndef _WIN32

TFileReplacement::TFileReplacement(const String& FileName, TLinkHandling Links, bool Sync, const String& Suffix)
    : FFileName(FileName), FSync(Sync) {
  const std::string Given = NameToBytes(FileName);
  const std::string Target = Links == TLinkHandling::FollowLink ? FollowLinks(Given) : Given;
  FTargetName = NameFromBytes(Target);

  struct stat st {};
  const bool Exists = ::lstat(Target.c_str(), &st) == 0;
  if (Exists && S_ISDIR(st.st_mode)) RaiseCreateError(FileName, EISDIR);
  if (Exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    // A device or a pipe is written as it is: it cannot be renamed over, nor truncated.
    const int fd = ::open(Target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) RaiseCreateError(FileName, errno);
    FInPlace = true;
    FStream = std::make_unique<THandleStream>(fd, FileName);
    return;
  }

  mode_t Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  if (Exists && S_ISREG(st.st_mode)) {
    // The new file may take the old one's place only where the old one could be written.
    if (::access(Target.c_str(), W_OK) != 0) RaiseCreateError(FileName, errno);
    const int lock = ::open(Target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) RaiseCreateError(FileName, errno);
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      ::close(lock);
      throw EFCreateError(Format(SFCreateErrorEx, FileName, String(SSharingViolation)));
    }
    FTargetLock = lock;
    Mode = st.st_mode & 07777;
    Owner = st.st_uid;
    Group = st.st_gid;
  }

  // O_EXCL never follows a link planted at the name and never opens a file made by someone else.
  const std::string Folder = FolderOf(Target);
  const std::string Base = Target.substr(Target.rfind('/') == std::string::npos ? 0 : Target.rfind('/') + 1);
  int fd = -1;
  std::string Temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    Temp = (Folder == "/" ? "/" : Folder + "/") + Base + "." + Utf8Encode(RandomNamePart()) + Utf8Encode(Suffix);
    fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    if (FTargetLock >= 0) ::close(static_cast<int>(FTargetLock));
    RaiseCreateError(FileName, err);
  }
  FTempFileName = NameFromBytes(Temp);
  FSignalSlot = RegisterForSignals(Temp);
  if (Exists && S_ISREG(st.st_mode)) {
    // Before any byte is written, so a reader never sees the new content with wider rights.
    // Setting the owner fails where the process may not; the file is then the writer's own.
    if (::fchown(fd, Owner, Group) != 0) { /* not ours to give away */ }
    ::fchmod(fd, Mode);
  }
  FStream = std::make_unique<THandleStream>(fd, FileName);
}

void TFileReplacement::CopyTarget() {
  if (FTargetLock < 0 || FInPlace || FDone) return;
  // The lock is held through a descriptor open for reading on the target itself.
  THandleStream Target(FTargetLock, FTargetName);
  Target.SetPosition(0);
  if (Target.Size() > 0) FStream->CopyFrom(&Target, 0);
}

void TFileReplacement::Commit() {
  if (FDone) return;
  const int fd = static_cast<int>(FStream->Handle());
  int err = 0;
  if (FSync && !FInPlace && ::fsync(fd) != 0) err = errno;
  FStream.reset();
  // A file system that writes late reports its errors when the file is closed.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    FStream = nullptr;
    Discard();
    throw EWriteError(Format(SFWriteErrorEx, FFileName, SysErrorMessage(err)));
  }
  if (!FInPlace) {
    const std::string Temp = NameToBytes(FTempFileName);
    const std::string Target = NameToBytes(FTargetName);
    if (::rename(Temp.c_str(), Target.c_str()) != 0) {
      err = errno;
      Discard();
      RaiseCreateError(FFileName, err);
    }
    if (FSync) SyncFolder(FolderOf(Target));
  }
  FTempFileName.clear();
  UnregisterForSignals(std::exchange(FSignalSlot, -1));
  if (FTargetLock >= 0) ::close(static_cast<int>(std::exchange(FTargetLock, -1)));
  FDone = true;
}

void TFileReplacement::Discard() noexcept {
  if (FDone) return;
  FDone = true;
  if (FStream) {
    ::close(static_cast<int>(FStream->Handle()));
    FStream.reset();
  }
  if (!FTempFileName.empty()) ::unlink(NameToBytes(FTempFileName).c_str());
  FTempFileName.clear();
  UnregisterForSignals(std::exchange(FSignalSlot, -1));
  if (FTargetLock >= 0) ::close(static_cast<int>(std::exchange(FTargetLock, -1)));
}

void RemoveTemporaryFilesOnSignals() {
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction Current {};
    // A signal that the caller's parent chose to ignore (nohup, a shell's background job)
    // stays ignored.
    if (::sigaction(Signal, nullptr, &Current) != 0 || Current.sa_handler == SIG_IGN) continue;
    struct sigaction Action {};
    Action.sa_handler = RemoveTemporaryFilesAndDie;
    sigemptyset(&Action.sa_mask);
    ::sigaction(Signal, &Action, nullptr);
  }
}

#else  // _WIN32

namespace {

void CloseLock(intptr_t& Lock) {
  if (Lock != -1) ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(Lock, -1)));
}

}  // namespace

TFileReplacement::TFileReplacement(const String& FileName, TLinkHandling, bool Sync, const String& Suffix)
    : FFileName(FileName), FTargetName(FileName), FSync(Sync) {
  // The existing target is held as a writer that lets others only read holds it: whoever
  // denies writing (a reader or another writer) keeps the replacement from starting with the
  // system's sharing violation, and while it is held nobody writes it or reads it denying
  // writes.
  const HANDLE Target = ::CreateFileW(WinApiPath(FileName).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Target == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    if (err != ERROR_FILE_NOT_FOUND) RaiseCreateError(FileName, static_cast<int32_t>(err));
  } else if (::GetFileType(Target) != FILE_TYPE_DISK) {
    // A device (NUL, a console, a pipe) is written as it is: it cannot be renamed over.
    FInPlace = true;
    FStream = std::make_unique<THandleStream>(reinterpret_cast<intptr_t>(Target), FileName);
    return;
  } else {
    FTargetLock = reinterpret_cast<intptr_t>(Target);
  }

  // The new file is born with the target's attributes (hidden, system ...), as the POSIX
  // branch gives it the permission bits before a byte is written. A read-only target stays:
  // Windows lets nobody write it, whatever the rights of the user.
  DWORD Attributes = FILE_ATTRIBUTE_NORMAL;
  if (FTargetLock != -1) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(Target, &info)) {
      if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        CloseLock(FTargetLock);
        RaiseCreateError(FileName, ERROR_ACCESS_DENIED);
      }
      constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
      if (info.dwFileAttributes & kKept) Attributes = info.dwFileAttributes & kKept;
    }
  }

  // CREATE_NEW never opens a file that is already there, whoever made it.
  HANDLE h = INVALID_HANDLE_VALUE;
  String Temp;
  DWORD err = 0;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    Temp = FileName + u"." + RandomNamePart() + Suffix;
    h = ::CreateFileW(WinApiPath(Temp).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, Attributes,
                      nullptr);
    err = h == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    if (err != 0 && err != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    CloseLock(FTargetLock);
    RaiseCreateError(FileName, static_cast<int32_t>(err));
  }
  FTempFileName = Temp;
  FStream = std::make_unique<THandleStream>(reinterpret_cast<intptr_t>(h), FileName);
}

void TFileReplacement::CopyTarget() {
  if (FTargetLock == -1 || FInPlace || FDone) return;
  // Read through the handle that holds the target: nobody else may open it now.
  THandleStream Target(FTargetLock, FTargetName);
  Target.SetPosition(0);
  if (Target.Size() > 0) FStream->CopyFrom(&Target, 0);
}

void TFileReplacement::Commit() {
  if (FDone) return;
  const HANDLE h = reinterpret_cast<HANDLE>(FStream->Handle());
  DWORD err = 0;
  if (FSync && !FInPlace && !::FlushFileBuffers(h)) err = ::GetLastError();
  FStream.reset();
  if (!::CloseHandle(h) && err == 0) err = ::GetLastError();
  if (err != 0) {
    Discard();
    throw EWriteError(Format(SFWriteErrorEx, FFileName, SysErrorMessage(static_cast<int32_t>(err))));
  }
  if (!FInPlace) {
    // The exchange needs the target to itself: the hold ends just before it.
    const bool TargetExists = FTargetLock != -1;
    CloseLock(FTargetLock);
    // Full names: Wine's ReplaceFileW finds no folder for a name without one.
    const std::wstring Temp = WinApiPath(FTempFileName, true), Target = WinApiPath(FTargetName, true);
    // ReplaceFileW gives the new file the target's attributes and security; a new target is
    // moved into place, written through to the disk before the call returns.
    const bool Replaced =
        TargetExists
            ? ::ReplaceFileW(Target.c_str(), Temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
            : ::MoveFileExW(Temp.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!Replaced) {
      err = ::GetLastError();
      Discard();
      RaiseCreateError(FFileName, static_cast<int32_t>(err));
    }
  }
  FTempFileName.clear();
  FDone = true;
}

void TFileReplacement::Discard() noexcept {
  if (FDone) return;
  FDone = true;
  if (FStream) {
    ::CloseHandle(reinterpret_cast<HANDLE>(FStream->Handle()));
    FStream.reset();
  }
  if (!FTempFileName.empty()) ::DeleteFileW(WinApiPath(FTempFileName).c_str());
  FTempFileName.clear();
  CloseLock(FTargetLock);
}

void RemoveTemporaryFilesOnSignals() {}

#endif

TFileReplacement::~TFileReplacement() { Discard(); }

}  // namespace ostrel
