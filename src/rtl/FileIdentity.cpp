#include "rtl/FileIdentity.h"

#include "rtl/Files.h"

#ifdef _WIN32
#include <io.h>

#include "rtl/WindowsApi.h"
#else
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#endif

namespace ostrel {

#ifndef _WIN32

namespace {

bool AllDigits(const std::string& s, size_t from = 0) {
  if (from >= s.size() || s.size() - from > 9) return false;
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// A folder whose entries are this process's open descriptors, as realpath gives it:
// /proc/<our pid>/fd, /proc/<our pid>/task/<tid>/fd (thread-self), or a /dev/fd of its own
// where the system mounts one.
bool IsDescriptorFolder(const std::string& Folder) {
  if (Folder == "/dev/fd") return true;
  const std::string own = "/proc/" + std::to_string(::getpid());
  if (Folder.compare(0, own.size(), own) != 0) return false;
  const std::string rest = Folder.substr(own.size());
  if (rest == "/fd") return true;
  if (rest.compare(0, 6, "/task/") != 0 || rest.size() < 4 || rest.compare(rest.size() - 3, 3, "/fd") != 0) return false;
  return AllDigits(rest.substr(6, rest.size() - 9));
}

TFileIdentity IdentityOf(const struct stat& st) {
  TFileIdentity id;
  id.Known = true;
  id.Regular = S_ISREG(st.st_mode);
  id.Device = static_cast<uint64_t>(st.st_dev);
  id.Inode = static_cast<uint64_t>(st.st_ino);
  return id;
}

}  // namespace

int32_t DescriptorNamedBy(const String& Path) {
  std::string path = ToPath(Path).string();
  // Each step looks at the folder the name lies in before following the name itself: the
  // entries of a descriptor folder are links to the files, which must not be followed.
  for (int hops = 0; hops < 40 && !path.empty(); ++hops) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) return -1;
    if (IsDescriptorFolder(resolved) && AllDigits(name)) return std::atoi(name.c_str());
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return -1;
    const std::string link(target, static_cast<size_t>(n));
    path = link[0] == '/' ? link : folder + "/" + link;
  }
  return -1;
}

TFileIdentity IdentityOfPath(const String& Path) {
  struct stat st {};
  if (::stat(ToPath(Path).c_str(), &st) != 0) return {};
  return IdentityOf(st);
}

TFileIdentity IdentityOfDescriptor(int32_t Descriptor) {
  struct stat st {};
  if (::fstat(Descriptor, &st) != 0) return {};
  return IdentityOf(st);
}

#else

namespace {

// The volume and the file's index on it name a file as the device and inode do on POSIX.
TFileIdentity IdentityOfHandle(HANDLE Handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (Handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(Handle, &info)) return {};
  TFileIdentity id;
  id.Known = true;
  id.Regular = ::GetFileType(Handle) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  id.Device = info.dwVolumeSerialNumber;
  id.Inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return id;
}

}  // namespace

// Windows has no descriptor folder: names such as CON or NUL are devices, opened as files.
int32_t DescriptorNamedBy(const String&) { return -1; }

TFileIdentity IdentityOfPath(const String& Path) {
  // No access asked, every kind of sharing allowed: looking never disturbs another opener.
  const HANDLE h = ::CreateFileW(WinApiPath(Path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  const TFileIdentity id = IdentityOfHandle(h);
  ::CloseHandle(h);
  return id;
}

TFileIdentity IdentityOfDescriptor(int32_t Descriptor) {
  return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(Descriptor)));
}

#endif

bool SameRegularFile(const TFileIdentity& A, const TFileIdentity& B) {
  return A.Known && B.Known && A.Regular && B.Regular && A.Device == B.Device && A.Inode == B.Inode;
}

}  // namespace ostrel
