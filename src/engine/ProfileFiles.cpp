/*
 * Turns a profile name or a path into a parsed TTableProfile. A path is read directly; a bare name
 * is tried in each folder of ProfileFolders() in turn and the first hit is used. The names seen in
 * folders that lack it are gathered on the way for the error text. Nothing is cached, so each call
 * looks at the environment and the disk anew.
 */
#include "engine/ProfileFiles.h"

#include <cstdlib>
#include <filesystem>
#include <set>

#include "rtl/FileStream.h"
#include "rtl/Files.h"
#include "rtl/ParamStr.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

constexpr char16_t kExtension[] = u".profile";

std::string ReadWholeFile(const String& Path) {
  TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
  const int64_t size = file.Size();
  // Checked before the allocation; it also keeps the size well inside the int32_t that ReadBuffer
  // takes. Exactly 1048576 bytes still pass.
  if (size > (1 << 20)) throw ETableProfileError(u"profile file " + Path + u" is larger than 1 MiB");
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) file.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  return bytes;
}

bool EndsWith(StringView s, StringView end) { return s.size() >= end.size() && s.substr(s.size() - end.size()) == end; }

}  // namespace

std::vector<String> ProfileFolders() {
  std::vector<String> folders;
  // An unset, empty or relative XDG_CONFIG_HOME falls through to HOME, which must be absolute too.
  // With neither, only the two folders found from the executable remain.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    folders.push_back(Utf8Decode(xdg) + u"/ostrel/profiles");
  else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    folders.push_back(Utf8Decode(home) + u"/.config/ostrel/profiles");
  const String exeDir = ExtractFileDir(GetModuleFileName());
  folders.push_back(exeDir + u"/profiles");
  folders.push_back(exeDir + u"/../share/ostrel/profiles");
  return folders;
}

TTableProfile LoadProfile(const String& NameOrFile) {
  if (NameOrFile.find(u'/') != String::npos || NameOrFile.find(u'\\') != String::npos ||
      EndsWith(NameOrFile, kExtension)) {
    String name = ExtractFileName(NameOrFile);
    // std::size counts the terminating null, hence the - 1: 9 - 1 = 8 characters go, and
    // "google.profile" becomes "google".
    if (EndsWith(name, kExtension)) name.resize(name.size() - (std::size(kExtension) - 1));
    return TTableProfile::Parse(ReadWholeFile(NameOrFile), name);
  }
  std::set<String> known;
  for (const String& folder : ProfileFolders()) {
    const String path = folder + u"/" + NameOrFile + kExtension;
    if (FileExists(path)) return TTableProfile::Parse(ReadWholeFile(path), NameOrFile);
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty loop instead of an exception, so the
    // search goes on to the next one.
    for (const auto& entry : std::filesystem::directory_iterator(ToPath(folder), ec)) {
      const String file = FromPath(entry.path().filename());
      if (EndsWith(file, kExtension)) known.insert(file.substr(0, file.size() - (std::size(kExtension) - 1)));
    }
  }
  String names;
  for (const String& name : known) names += (names.empty() ? u"" : u", ") + name;
  throw EUnknownProfile(u"unknown profile '" + NameOrFile + u"' (" +
                        (names.empty() ? String(u"no profiles are installed") : names) + u"; or a .profile file)");
}

}  // namespace ostrel
