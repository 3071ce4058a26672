#pragma once
// The settings location: where TAppSettings::GetAppDataDir and GetAppConfigPath
// put the settings folder and file. The two functions and SetDefAppSettingsDir are class
// functions of TAppSettings (AppSettings.h); this unit holds their platform parts.
#include <cstdint>

#include "rtl/Types.h"

namespace ostrel {

// Location modes.
constexpr uint8_t asdNotDecided = 0;
constexpr uint8_t asdAppDir = 1;       // the executable's folder
constexpr uint8_t asdSettingsDir = 2;  // the folder given by "-settingsdir"
constexpr uint8_t asdUserDir = 255;    // the user's application-data folder

// The folder of the running executable, without a trailing delimiter.
String GetAppExeDir();
// The user's application-data folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config (the home folder from the password database when HOME is unset); on
// Windows the roaming application-data folder. False when there is none.
bool GetUserAppDataDir(String& Dir);
// True when the file name matches the mask: "*" any run, "?" one character; case-sensitive
// on POSIX, case-insensitive on Windows.
bool MatchesFileMask(StringView FileName, StringView Mask);
// The path is a full path: it contains ":" (a drive or a URL-like form), or, on POSIX,
// starts with "/".
bool IsFullSettingsPath(const String& FileName);

// For tests: forgets the outcome of the command line and the default mode (back to program
// start), and replaces the executable's folder or the user's application-data folder (empty:
// the real one). Windows tests need the latter: the shell's folder follows no variable.
void ResetAppSettingsLocation();
void SetAppExeDirForTesting(const String& Dir);
void SetUserAppDataDirForTesting(const String& Dir);

}  // namespace ostrel
