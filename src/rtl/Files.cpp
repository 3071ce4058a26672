/*
 * Wraps std::filesystem and a few system calls in functions that take and return String names. A
 * name is converted by ToPath, WinApiPath or NameToBytes on its way to the system and by FromPath
 * on its way back. A file-system failure shows up in the result, as false, -1, Missing or an empty
 * string, because the calls use error codes instead of exceptions. The functions that split a path
 * look only at its text and build on LastDelimiter, so they work for names that don't exist.
 */
#include "rtl/Files.h"

#include <filesystem>
#include <system_error>

#include "rtl/Unicode.h"
#include "rtl/NameBytes.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ostrel {

namespace fs = std::filesystem;

#ifdef _WIN32
std::wstring WinApiPath(const String& FileName, bool Full) {
  std::wstring given(FileName.begin(), FileName.end());
  constexpr size_t kShortestLong = MAX_PATH - 12;
  // A name that already has the extended prefix goes back untouched, even with Full, so it is
  // never prefixed twice.
  if (given.rfind(L"\\\\?\\", 0) == 0 || (!Full && given.size() < kShortestLong)) return given;
  // The extended form is taken literally: it must be absolute, with backslashes and without
  // "." or "..", all of which GetFullPathNameW sees to.
  std::wstring full(given.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return given;
    // On success n leaves out the terminating null and is below the buffer size. When the buffer
    // is too small, n is the size needed, so the buffer grows and the call is repeated.
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n + 1);
  }
  if (full.size() < kShortestLong || full.rfind(L"\\\\.\\", 0) == 0) return full;  // short, or a device
  // The two leading backslashes give way to the UNC prefix: \\server\share\x becomes
  // \\?\UNC\server\share\x.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}
#endif

fs::path ToPath(const String& s) {
#ifdef _WIN32
  return fs::path(WinApiPath(s));
#else
  return fs::path(NameToBytes(s));
#endif
}

String FromPath(const fs::path& p) {
#ifdef _WIN32
  const std::wstring w = p.wstring();
  return String(w.begin(), w.end());
#else
  return NameFromBytes(p.string());
#endif
}

namespace {

bool IsDelimiter(Char c) {
#ifdef _WIN32
  return c == u'\\' || c == u'/' || c == u':';
#else
  return c == u'/';
#endif
}

// The index runs one ahead of the character it tests, so the unsigned counter stops at 0 without
// wrapping, and an empty string gives npos.
size_t LastDelimiter(const String& s) {
  for (size_t i = s.size(); i > 0; --i)
    if (IsDelimiter(s[i - 1])) return i - 1;
  return String::npos;
}

}  // namespace

TFileKind FileKindOf(const String& FileName) {
  if (FileName.empty()) return TFileKind::Missing;
  std::error_code ec;
  switch (fs::status(ToPath(FileName), ec).type()) {
    case fs::file_type::regular: return TFileKind::Regular;
    case fs::file_type::directory: return TFileKind::Directory;
    case fs::file_type::fifo: return TFileKind::Fifo;
    case fs::file_type::block:
    case fs::file_type::character: return TFileKind::Device;
    case fs::file_type::socket: return TFileKind::Socket;
    case fs::file_type::not_found:
    // A status query that fails outright yields none and counts as Missing; a file whose type
    // can't be determined ends up in Other.
    case fs::file_type::none: return TFileKind::Missing;
    default: return TFileKind::Other;
  }
}

String FileKindText(TFileKind Kind) {
  switch (Kind) {
    case TFileKind::Missing:
    case TFileKind::Regular: return String();
    case TFileKind::Directory: return u"a folder";
    case TFileKind::Fifo: return u"a FIFO";
    case TFileKind::Device: return u"a device";
    case TFileKind::Socket: return u"a socket";
    case TFileKind::Other: break;
  }
  return u"not a regular file";
}

bool FileExists(const String& FileName) {
  std::error_code ec;
  return !FileName.empty() && fs::is_regular_file(ToPath(FileName), ec);
}

bool DirectoryExists(const String& Directory) {
  std::error_code ec;
  return !Directory.empty() && fs::is_directory(ToPath(Directory), ec);
}

// The result comes from the final check, not from create_directories, so a folder that was already
// there counts as success.
bool ForceDirectories(const String& Dir) {
  if (Dir.empty()) return false;
  std::error_code ec;
  fs::create_directories(ToPath(ExcludeTrailingPathDelimiter(Dir)), ec);
  return DirectoryExists(Dir);
}

// The type check follows links but the removal doesn't: for a link to a regular file, the link
// goes and its target stays. Folders are refused.
bool DeleteFile(const String& FileName) {
  std::error_code ec;
  return fs::is_regular_file(ToPath(FileName), ec) && fs::remove(ToPath(FileName), ec);
}

bool RenameFile(const String& OldName, const String& NewName) {
  std::error_code ec;
  fs::rename(ToPath(OldName), ToPath(NewName), ec);
  return !ec;
}

bool RenameFileWithoutReplacing(const String& OldName, const String& NewName) {
#ifdef _WIN32
  return ::MoveFileExW(WinApiPath(OldName).c_str(), WinApiPath(NewName).c_str(), 0) != 0;
#else
  const std::string From = NameToBytes(OldName), To = NameToBytes(NewName);
  if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL and ENOSYS mean the flag or the call is unsupported, which the link below can make up
  // for. Any other error, such as a name already taken, is the answer.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second link fails where the name is taken.
  if (::link(From.c_str(), To.c_str()) != 0) return false;
  ::unlink(From.c_str());
  return true;
#endif
}

bool FolderTakesNewNames(const String& Dir) {
#ifdef _WIN32
  (void)Dir;
  return true;
#else
  // ExtractFileDir gives an empty string for a bare file name, so empty stands for the current
  // folder here. Adding an entry takes both write and search rights.
  const std::string Bytes = NameToBytes(Dir.empty() ? String(u".") : Dir);
  return ::access(Bytes.c_str(), W_OK | X_OK) == 0;
#endif
}

int64_t FileSizeOf(const String& FileName) {
  std::error_code ec;
  const auto size = fs::file_size(ToPath(FileName), ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

String ExtractFilePath(const String& FileName) {
  const size_t p = LastDelimiter(FileName);
  return p == String::npos ? String() : FileName.substr(0, p + 1);
}

String ExtractFileDir(const String& FileName) {
  const size_t p = LastDelimiter(FileName);
  if (p == String::npos) return String();
  // A delimiter at index 0 is the root and is kept: "/x" gives "/", while "/a/x" gives "/a".
  return p == 0 ? FileName.substr(0, 1) : FileName.substr(0, p);
}

String ExtractFileName(const String& FileName) {
  const size_t p = LastDelimiter(FileName);
  return p == String::npos ? FileName : FileName.substr(p + 1);
}

String ExtractFileExt(const String& FileName) {
  const String name = ExtractFileName(FileName);
  // The dot is looked for in the last part only, so "dir.d/file" has no extension; ".profile" is
  // all extension.
  const size_t dot = name.rfind(u'.');
  return dot == String::npos ? String() : name.substr(dot);
}

String ChangeFileExt(const String& FileName, const String& Extension) {
  const String name = ExtractFileName(FileName);
  const size_t dot = name.rfind(u'.');
  // Cuts the old extension off the full path: "dir.d/a.txt" has 11 characters, its name 5 with the
  // dot at 1, so 11 - (5 - 1) = 7 are kept, "dir.d/a". Extension must bring its own dot.
  const size_t keep = dot == String::npos ? FileName.size() : FileName.size() - (name.size() - dot);
  return FileName.substr(0, keep) + Extension;
}

String IncludeTrailingPathDelimiter(const String& S) {
  if (!S.empty() && IsDelimiter(S.back())) return S;
  return S + PathDelim;
}

// Strips repeated delimiters too, but leaves the last character, so "/" stays the root.
String ExcludeTrailingPathDelimiter(const String& S) {
  String r = S;
  while (r.size() > 1 && IsDelimiter(r.back())) r.pop_back();
  return r;
}

String GetCurrentDir() {
  std::error_code ec;
  return FromPath(fs::current_path(ec));
}

String ExpandFileName(const String& FileName) {
  std::error_code ec;
  // Normalizing works on the text alone: ".." removes the part before it even where that part is a
  // link.
  return FromPath(fs::absolute(ToPath(FileName), ec).lexically_normal());
}

}  // namespace ostrel
