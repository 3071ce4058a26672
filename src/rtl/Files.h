#pragma once
// File and folder helpers of the run-time layer.
#include <cstdint>
#include <filesystem>

#include "rtl/Types.h"

namespace ostrel {

#ifdef _WIN32
constexpr Char PathDelim = u'\\';
#else
constexpr Char PathDelim = u'/';
#endif

// The line break a new text file gets on this platform.
inline String PlatformLineBreak() {
#ifdef _WIN32
  return u"\r\n";
#else
  return u"\n";
#endif
}

// A name as the file system takes it, and back.
std::filesystem::path ToPath(const String& s);
String FromPath(const std::filesystem::path& p);

#ifdef _WIN32
// A name as the wide Win32 calls take it. From 248 characters on (the limit of a folder's
// name; a file's is 260) it becomes the full extended-length form, \\?\C:\... or
// \\?\UNC\server\share\..., which passes those limits; a shorter name is passed as given,
// or made full when Full asks for it.
std::wstring WinApiPath(const String& FileName, bool Full = false);
#endif

// What is at a name, links followed.
enum class TFileKind { Missing, Regular, Directory, Fifo, Device, Socket, Other };
TFileKind FileKindOf(const String& FileName);
// The kind for a message: "a folder", "a FIFO", "a device" ...; empty for Missing and Regular.
String FileKindText(TFileKind Kind);

bool FileExists(const String& FileName);
bool DirectoryExists(const String& Directory);
bool ForceDirectories(const String& Dir);
bool DeleteFile(const String& FileName);
bool RenameFile(const String& OldName, const String& NewName);
// Renames only when nothing is at NewName (atomically where the file system can).
bool RenameFileWithoutReplacing(const String& OldName, const String& NewName);
int64_t FileSizeOf(const String& FileName);  // -1 when it cannot be read
// Whether this process may add and rename entries in the folder (its rights, a read-only file
// system). Windows answers true: there the rename itself tells.
bool FolderTakesNewNames(const String& Dir);

// Path parts, split at the last path delimiter (either kind on Windows).
String ExtractFilePath(const String& FileName);  // with the trailing delimiter
String ExtractFileDir(const String& FileName);   // without it
String ExtractFileName(const String& FileName);
String ExtractFileExt(const String& FileName);  // with the dot
String ChangeFileExt(const String& FileName, const String& Extension);
String IncludeTrailingPathDelimiter(const String& S);
String ExcludeTrailingPathDelimiter(const String& S);
String GetCurrentDir();
String ExpandFileName(const String& FileName);

}  // namespace ostrel
