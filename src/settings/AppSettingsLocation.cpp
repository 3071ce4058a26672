/*
 * Works out which folder and which file hold the settings, from command-line switches, a default
 * mode and the platform's user folder. Both TAppSettings queries first run ReadCommandLine, which
 * fills one process-wide state; once a mode is stored there, later calls reuse it until a reset.
 * GetAppDataDir turns the mode into a folder and, when it has to create the user's one, copies
 * matching files over from the executable's folder. GetAppConfigPath then joins the file name to
 * the folder its caller passes in.
 */
#include "settings/AppSettingsLocation.h"

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <vector>

#include "rtl/Files.h"
#include "rtl/NameBytes.h"
#include "rtl/ParamStr.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/AppSettings.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace ostrel {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxPath = 260;

// Process-wide state, set up by the first of the two functions that runs.
struct TLocationState {
  // Only a starting value for ReadCommandLine: changing it after a mode has been stored has no
  // effect until a reset.
  uint8_t DefaultMode = asdUserDir;
  uint8_t Mode = asdNotDecided;
  String SettingsDir;   // "-settingsdir"
  String SettingsFile;  // "-config"
  String ExeDirOverride;
  String UserDirOverride;
};

TLocationState& State() {
  static TLocationState state;
  return state;
}

// Reads the command line while the mode is not decided.
void ReadCommandLine() {
  // Later switches override earlier ones. With the user folder as default, "-config x.ini" alone
  // ends in asdAppDir, while "-config x.ini -usersettingsdir" ends in asdUserDir and still keeps
  // x.ini as the file.
  TLocationState& s = State();
  if (s.Mode != asdNotDecided) return;
  uint8_t mode = s.DefaultMode;
  const int32_t n = ParamCount();
  for (int32_t i = 1; i <= n; ++i) {
    const String arg = ParamStr(i);
    if (arg == u"-appsettingsdir") {
      mode = asdAppDir;
    } else if (arg == u"-usersettingsdir") {
      mode = asdUserDir;
    } else if (arg == u"-settingsdir" && i < n) {
      // The increment consumes the value, so a folder spelled like a switch is not read as one. A
      // switch that comes last, with no value after it, is ignored.
      s.SettingsDir = ParamStr(++i).substr(0, kMaxPath);
      mode = asdSettingsDir;
    } else if (arg == u"-config" && i < n) {
      s.SettingsFile = ParamStr(++i).substr(0, kMaxPath);
      // A folder chosen by an earlier "-settingsdir" stays in force, and an empty file name
      // changes no mode.
      if ((mode == asdNotDecided || mode == asdUserDir) && !s.SettingsFile.empty()) mode = asdAppDir;
    }
  }
  s.Mode = mode;
}

bool IsDelimiter(Char c) {
#ifdef _WIN32
  return c == u'\\' || c == u'/';
#else
  return c == u'/';
#endif
}

// Copies the files of From that match one of the masks into To, never overwriting.
void SeedFolder(const String& From, const String& To, const String& ConfigFiles) {
  // Splits at ";" and drops blank pieces: "*.ini; ;*.txt" gives "*.ini" and "*.txt". The last
  // piece puts start one past the size, which ends the loop.
  std::vector<String> masks;
  size_t start = 0;
  while (start <= ConfigFiles.size()) {
    size_t end = ConfigFiles.find(u';', start);
    if (end == String::npos) end = ConfigFiles.size();
    const String mask = Trim(StringView(ConfigFiles).substr(start, end - start));
    if (!mask.empty()) masks.push_back(mask);
    start = end + 1;
  }
  if (masks.empty()) return;

  std::error_code ec;
  std::vector<String> names;
  // The names are gathered before anything is copied. An error ends the listing without an
  // exception, and the names found so far are still used.
  for (fs::directory_iterator it(ToPath(From), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    const String name = FromPath(it->path().filename());
#ifdef _WIN32
    const DWORD attrs = GetFileAttributesW(it->path().c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) continue;
#else
    if (!name.empty() && name[0] == u'.') continue;  // hidden
#endif
    names.push_back(name);
  }
  for (const String& mask : masks) {
    for (const String& name : names) {
      if (!MatchesFileMask(name, mask)) continue;
      const String target = To + PathDelim + name;
      // A name that fits two masks is copied for the first and skipped here for the second.
      if (FileExists(target)) continue;
      std::error_code copyError;  // failures are ignored
      fs::copy_file(ToPath(From + PathDelim + name), ToPath(target), fs::copy_options::none, copyError);
    }
  }
}

}  // namespace

String GetAppExeDir() {
  const TLocationState& s = State();
  if (!s.ExeDirOverride.empty()) return s.ExeDirOverride;
  return ExcludeTrailingPathDelimiter(ExtractFileDir(GetModuleFileName()));
}

bool GetUserAppDataDir(String& Dir) {
  if (const String& given = State().UserDirOverride; !given.empty()) {
    Dir = given;
    return true;
  }
#ifdef _WIN32
  // The user's roaming application-data folder (%APPDATA%), as the shell knows it.
  PWSTR path = nullptr;
  // The shell allocates the string, so it is copied into Dir before CoTaskMemFree releases it;
  // that release is due even when the call fails.
  const HRESULT found = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path);
  if (SUCCEEDED(found) && path) Dir = ExcludeTrailingPathDelimiter(String(path, path + std::wcslen(path)));
  ::CoTaskMemFree(path);
  return SUCCEEDED(found) && !Dir.empty();
#else
  // An empty or relative value fails this test and the home folder is tried instead.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    Dir = ExcludeTrailingPathDelimiter(NameFromBytes(xdg));
    return true;
  }
  String home;
  if (const char* h = std::getenv("HOME"); h && h[0] != '\0') {
    home = NameFromBytes(h);
  } else {
    // The strings pw points to live in this buffer, so the home folder must be copied out before
    // the block ends.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] != '\0')
      home = NameFromBytes(result->pw_dir);
  }
  if (home.empty()) return false;
  Dir = IncludeTrailingPathDelimiter(home) + u".config";
  return true;
#endif
}

bool MatchesFileMask(StringView FileName, StringView Mask) {
  auto same = [](Char a, Char b) {
#ifdef _WIN32
    return AnsiUpperChar(a) == AnsiUpperChar(b);
#else
    return a == b;
#endif
  };
  // Iterative wildcard match with back-tracking to the last "*".
  size_t n = 0, m = 0, starM = StringView::npos, starN = 0;
  while (n < FileName.size()) {
    // A "*" in the mask is kept out of the literal comparison, since a POSIX file name may itself
    // contain that character.
    if (m < Mask.size() && (Mask[m] == u'?' || (Mask[m] != u'*' && same(Mask[m], FileName[n])))) {
      ++n;
      ++m;
    } else if (m < Mask.size() && Mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (starM != StringView::npos) {
      // Lets the last "*" swallow one more character and retries. For "a*bc" on "abbc" the star
      // first takes nothing, "c" fails against the second "b", then the star takes one "b" and the
      // rest fits.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < Mask.size() && Mask[m] == u'*') ++m;
  // Mask characters left over mean failure, so "*.*" does not match a name without a dot.
  return m == Mask.size();
}

bool IsFullSettingsPath(const String& FileName) {
  if (FileName.find(u':') != String::npos) return true;
#ifndef _WIN32
  if (!FileName.empty() && FileName[0] == u'/') return true;
#endif
  return false;
}

// The two folder overrides survive this; setting them to an empty string removes them.
void ResetAppSettingsLocation() {
  TLocationState& s = State();
  s.DefaultMode = asdUserDir;
  s.Mode = asdNotDecided;
  s.SettingsDir.clear();
  s.SettingsFile.clear();
}

void SetAppExeDirForTesting(const String& Dir) { State().ExeDirOverride = Dir; }
void SetUserAppDataDirForTesting(const String& Dir) { State().UserDirOverride = Dir; }

// ---------------------------------------------------------------------------------------
// TAppSettings class functions

void TAppSettings::SetDefAppSettingsDir(uint8_t Mode) { State().DefaultMode = Mode; }

String TAppSettings::GetAppDataDir(const String& SubFolder, const String& ConfigFiles) {
  const String exeDir = GetAppExeDir();
  ReadCommandLine();
  const TLocationState& s = State();
  if (s.Mode == asdAppDir) return exeDir;
  if (s.Mode == asdSettingsDir) return s.SettingsDir;
  String appData;
  // The executable's folder is the fallback for each failure here, and also for an empty
  // SubFolder, so the bare user folder is not used for settings.
  if (!GetUserAppDataDir(appData)) return exeDir;
  if (SubFolder.empty()) return exeDir;
  String dir = appData;
  if (!IsDelimiter(SubFolder[0])) dir += PathDelim;
  dir += SubFolder;
  // An existing folder is returned unseeded, so files the user deleted from it are not copied back
  // on the next start.
  if (DirectoryExists(dir)) return dir;
  if (!ForceDirectories(dir)) return exeDir;
  // SeedFolder adds its own delimiter, hence the trimming; the returned path keeps the one
  // SubFolder may end with.
  SeedFolder(exeDir, ExcludeTrailingPathDelimiter(dir), ConfigFiles);
  return dir;
}

String TAppSettings::GetAppConfigPath(const String& DefAppConfigFile, const String& AppDataDir) {
  ReadCommandLine();
  const TLocationState& s = State();
  const String file = !s.SettingsFile.empty() ? s.SettingsFile : DefAppConfigFile;
  if (IsFullSettingsPath(file)) return file;
  // A folder from the caller comes before "-settingsdir": "/opt/demo" and "a.ini" give
  // "/opt/demo/a.ini". With neither folder the name is returned as it stands, relative to the
  // current directory.
  if (!AppDataDir.empty()) return AppDataDir + PathDelim + file;
  if (s.Mode == asdSettingsDir && !s.SettingsDir.empty()) return s.SettingsDir + PathDelim + file;
  return file;
}

}  // namespace ostrel
