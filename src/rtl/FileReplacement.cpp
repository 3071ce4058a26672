#include "rtl/FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "rtl/Files.h"
#include "rtl/HandleStream.h"
#include "rtl/NameBytes.h"
#include "rtl/SignalCleanup.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#else
#include <fcntl.h>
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

[[noreturn]] void RaiseSharingViolation(const String& FileName) {
  throw EFCreateError(Format(SFCreateErrorEx, FileName, String(SSharingViolation)));
}

// The new file takes the old one's owner and group before a byte is written. What cannot be
// kept is named; empty when both are.
String OwnershipNotKept(int fd, uid_t Owner, gid_t Group, int& Error) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return String();
  const bool owner = made.st_uid != Owner, group = made.st_gid != Group;
  if (!owner && !group) return String();
  if (::fchown(fd, owner ? Owner : static_cast<uid_t>(-1), group ? Group : static_cast<gid_t>(-1)) == 0) return String();
  Error = errno;
  if (owner) return u"It belongs to another user, and a replacement cannot keep its owner";
  return u"A replacement cannot keep its group";
}

#endif

}  // namespace

#ifndef _WIN32

TFileReplacement::TFileReplacement(const String& FileName, TLinkHandling Links, bool Sync, const String& Suffix)
    : FFileName(FileName), FSync(Sync) {
  // A file made here and the slot that undoes it on a signal are taken as one step.
  const TSignalsHeld held;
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
  bool Replaces = Exists && S_ISREG(st.st_mode);
  if (Replaces) {
    // The new file may take the old one's place only where the old one could be written.
    if (::access(Target.c_str(), W_OK) != 0) RaiseCreateError(FileName, errno);
    const int lock = ::open(Target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) RaiseCreateError(FileName, errno);
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      ::close(lock);
      RaiseSharingViolation(FileName);
    }
    FTargetLock = lock;
    Mode = st.st_mode & 07777;
    Owner = st.st_uid;
    Group = st.st_gid;
  } else if (!Exists) {
    // No file to hold against a second writer: an empty one is made in its place and held
    // until the new content takes its name (or, on any other end, removed again).
    const int made = ::open(Target.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made < 0) {
      // Another writer made it first: it holds it.
      if (errno == EEXIST) RaiseSharingViolation(FileName);
      RaiseCreateError(FileName, errno);
    }
    if (::flock(made, LOCK_EX | LOCK_NB) != 0) {
      // Another writer found it before it was held: that writer made it its own.
      ::close(made);
      RaiseSharingViolation(FileName);
    }
    FTargetLock = made;
    FMadeTarget = true;
    FMadeSlot = RemoveMadeFileOnSignal(Target, made);
  }
  auto giveUp = [&] {
    if (FMadeTarget) RemoveMadeTarget();
    ForgetOnSignal(std::exchange(FMadeSlot, -1));
    if (FTargetLock >= 0) ::close(static_cast<int>(std::exchange(FTargetLock, -1)));
  };

  // O_EXCL never follows a link planted at the name and never opens a file made by someone else.
  const std::string Folder = FolderOf(Target);
  const std::string Base = Target.substr(Target.rfind('/') == std::string::npos ? 0 : Target.rfind('/') + 1);
  int fd = -1;
  std::string Temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    Temp = (Folder == "/" ? "/" : Folder + "/") + Base + "." + Utf8Encode(RandomNamePart()) + Utf8Encode(Suffix);
    fd = ::open(Temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    giveUp();
    // The file itself could be written: it is its folder that takes no new file.
    if (Replaces && (err == EACCES || err == EPERM || err == EROFS))
      throw EFCreateError(Format(SFCreateErrorEx, FileName,
                                 u"The temporary file that replaces it cannot be made in its folder \"" +
                                     NameFromBytes(Folder) + u"\": " + SysErrorMessage(err)));
    RaiseCreateError(FileName, err);
  }
  FTempFileName = NameFromBytes(Temp);
  FSignalSlot = RemoveOnSignal(Temp);
  if (Replaces) {
    // Before any byte is written, so a reader never sees the new content with wider rights
    // or in other hands. A file whose owner or group would change is not replaced.
    int err = 0;
    const String notKept = OwnershipNotKept(fd, Owner, Group, err);
    if (!notKept.empty()) {
      ::close(fd);
      ::unlink(Temp.c_str());
      ForgetOnSignal(std::exchange(FSignalSlot, -1));
      FTempFileName.clear();
      giveUp();
      throw EFCreateError(Format(SFCreateErrorEx, FileName, notKept + u": " + SysErrorMessage(err)));
    }
    ::fchmod(fd, Mode);
  }
  FStream = std::make_unique<THandleStream>(fd, FileName);
}

void TFileReplacement::RemoveMadeTarget() noexcept {
  // Only while the name is still the empty file made here: after a rename it is the result.
  const std::string Target = NameToBytes(FTargetName);
  struct stat named {}, made {};
  if (::stat(Target.c_str(), &named) == 0 && ::fstat(static_cast<int>(FTargetLock), &made) == 0 &&
      named.st_dev == made.st_dev && named.st_ino == made.st_ino)
    ::unlink(Target.c_str());
  FMadeTarget = false;
}

void TFileReplacement::CopyTarget() {
  if (FTargetLock < 0 || FInPlace || FDone) return;
  // The lock is held through a descriptor open for reading on the target itself.
  THandleStream Target(FTargetLock, FTargetName);
  Target.SetPosition(0);
  if (Target.Size() > 0) FStream->CopyFrom(&Target, 0);
}

bool TFileReplacement::ExchangeWithMadeTarget(const std::string& Temp, const std::string& Target) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  // Renamed over a file, the new content is sent to the disk before the rename returns (ext4
  // does so that a crash cannot leave neither the old content nor the new): the empty file
  // made here has nothing to keep, and the sending would hold up the end of every run.
  // Swapped with it instead, the new content takes the name at once, and the empty file goes.
  if (!FMadeTarget || ::renameat2(AT_FDCWD, Temp.c_str(), AT_FDCWD, Target.c_str(), RENAME_EXCHANGE) != 0) return false;
  ::unlink(Temp.c_str());
  return true;
#else
  (void)Temp;
  (void)Target;
  return false;
#endif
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
    if (!ExchangeWithMadeTarget(Temp, Target) && ::rename(Temp.c_str(), Target.c_str()) != 0) {
      err = errno;
      Discard();
      RaiseCreateError(FFileName, err);
    }
    if (FSync) SyncFolder(FolderOf(Target));
  }
  FTempFileName.clear();
  ForgetOnSignal(std::exchange(FSignalSlot, -1));
  ForgetOnSignal(std::exchange(FMadeSlot, -1));
  FMadeTarget = false;  // its name is the new content's now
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
  ForgetOnSignal(std::exchange(FSignalSlot, -1));
  if (FMadeTarget) RemoveMadeTarget();
  ForgetOnSignal(std::exchange(FMadeSlot, -1));
  if (FTargetLock >= 0) ::close(static_cast<int>(std::exchange(FTargetLock, -1)));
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
    // No file to hold against a second writer: an empty one is made in its place and held
    // until the new content takes its name (or, on any other end, deleted through the hold).
    const HANDLE Made = ::CreateFileW(WinApiPath(FileName).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Made == INVALID_HANDLE_VALUE) {
      const DWORD madeErr = ::GetLastError();
      // Another writer made it first: it holds it.
      RaiseCreateError(FileName, static_cast<int32_t>(madeErr == ERROR_FILE_EXISTS ? ERROR_SHARING_VIOLATION : madeErr));
    }
    FTargetLock = reinterpret_cast<intptr_t>(Made);
    FMadeTarget = true;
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
  if (FTargetLock != -1 && !FMadeTarget) {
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
    // Read too: an append looks at the copied content's last line break.
    h = ::CreateFileW(WinApiPath(Temp).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, Attributes,
                      nullptr);
    err = h == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    if (err != 0 && err != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    RemoveMadeTarget();
    CloseLock(FTargetLock);
    RaiseCreateError(FileName, static_cast<int32_t>(err));
  }
  FTempFileName = Temp;
  FStream = std::make_unique<THandleStream>(reinterpret_cast<intptr_t>(h), FileName);
}

void TFileReplacement::RemoveMadeTarget() noexcept {
  if (!FMadeTarget) return;
  FILE_DISPOSITION_INFO Delete{TRUE};  // its one member, which windows.h renames as a macro
  ::SetFileInformationByHandle(reinterpret_cast<HANDLE>(FTargetLock), FileDispositionInfo, &Delete, sizeof Delete);
  FMadeTarget = false;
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
    const bool Made = std::exchange(FMadeTarget, false);
    const bool TargetExists = FTargetLock != -1 && !Made;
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
      if (Made) ::DeleteFileW(Target.c_str());  // the empty file made to hold the name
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
  RemoveMadeTarget();
  CloseLock(FTargetLock);
}

#endif

TFileReplacement::~TFileReplacement() { Discard(); }

}  // namespace ostrel
