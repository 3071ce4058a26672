#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "rtl/Files.h"
#include "rtl/ParamStr.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/uAppSettings.h"
#include "settings/uAppSettingsLocation.h"

#include <unistd.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// An executable folder with default files, a user configuration folder ($XDG_CONFIG_HOME)
// and a command line, all made up per test; the location state is reset before each.
class AppSettingsLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    FRoot = fs::temp_directory_path() / ("ostrel-location-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FRoot);
    fs::create_directories(FRoot / "exe" / "folder.ini");
    fs::create_directories(FRoot / "config");
    for (const char* name : {"ostrel.ini", "extra.cfg", "notes.txt", ".hidden.ini"})
      std::ofstream(FRoot / "exe" / name) << "from exe " << name;
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    FSavedXdg = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
    ResetAppSettingsLocation();
    SetAppExeDirForTesting(Exe());
    CommandLine({});
  }
  void TearDown() override {
    ResetAppSettingsLocation();
    SetAppExeDirForTesting(String());
    CommandLine({});
    if (FSavedXdg) {
      ::setenv("XDG_CONFIG_HOME", FSavedXdg->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    fs::remove_all(FRoot, ec);
  }
  static void CommandLine(std::vector<String> args) {
    args.insert(args.begin(), u"ostrel");
    SetCommandLine(args);
  }
  String Exe() const { return Utf8Decode((FRoot / "exe").string()); }
  String Config() const { return Utf8Decode((FRoot / "config").string()); }
  String UserDir() const { return Config() + u"/Ostrel"; }
  static String DataDir() { return TAppSettings::GetAppDataDir(u"Ostrel", u"ostrel.ini"); }
  static String ConfigPath(const String& dir) { return TAppSettings::GetAppConfigPath(u"ostrel.ini", dir); }

  fs::path FRoot;
  std::optional<std::string> FSavedXdg;
};

TEST_F(AppSettingsLocation, FirstRunCreatesTheUserFolderAndSeedsIt) {
  const String dir = TAppSettings::GetAppDataDir(u"Ostrel", u" ostrel.ini ; *.cfg;;missing.ini; *.ini");
  EXPECT_EQ(dir, UserDir());
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_TRUE(FileExists(dir + u"/ostrel.ini"));
  EXPECT_TRUE(FileExists(dir + u"/extra.cfg"));
  EXPECT_FALSE(FileExists(dir + u"/notes.txt"));
  EXPECT_FALSE(FileExists(dir + u"/.hidden.ini"));  // hidden files are not copied
  EXPECT_FALSE(fs::exists(FRoot / "config" / "Ostrel" / "folder.ini"));  // nor folders
  EXPECT_EQ(ConfigPath(dir), UserDir() + u"/ostrel.ini");
}

TEST_F(AppSettingsLocation, AnExistingFolderIsNeitherSeededNorOverwritten) {
  fs::create_directories(FRoot / "config" / "Ostrel");
  EXPECT_EQ(DataDir(), UserDir());
  EXPECT_FALSE(FileExists(UserDir() + u"/ostrel.ini"));
}

TEST_F(AppSettingsLocation, NestedSubFolderIsCreatedAndOverlappingMasksCopyOnce) {
  fs::create_directories(FRoot / "config" / "Deep");
  const String dir = TAppSettings::GetAppDataDir(u"Deep/Er", u"*.ini;ostrel.ini");
  EXPECT_EQ(dir, Config() + u"/Deep/Er");
  std::ifstream in(FRoot / "config" / "Deep" / "Er" / "ostrel.ini");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "from exe ostrel.ini");
}

TEST_F(AppSettingsLocation, EmptyConfigFilesCopiesNothing) {
  EXPECT_EQ(TAppSettings::GetAppDataDir(u"Ostrel", u""), UserDir());
  EXPECT_TRUE(fs::is_empty(FRoot / "config" / "Ostrel"));
}

TEST_F(AppSettingsLocation, SubFolderStartingWithADelimiterAndEmptySubFolder) {
  EXPECT_EQ(TAppSettings::GetAppDataDir(u"/Lead", u""), Config() + u"/Lead");
  ResetAppSettingsLocation();
  EXPECT_EQ(TAppSettings::GetAppDataDir(u"", u"ostrel.ini"), Exe());
}

TEST_F(AppSettingsLocation, AppSettingsDirUsesTheExecutablesFolder) {
  CommandLine({u"-appsettingsdir"});
  EXPECT_EQ(DataDir(), Exe());
  EXPECT_EQ(ConfigPath(DataDir()), Exe() + u"/ostrel.ini");
  EXPECT_FALSE(fs::exists(FRoot / "config" / "Ostrel"));
}

TEST_F(AppSettingsLocation, SettingsDirIsUsedAsGivenWithoutCreatingIt) {
  const String given = Utf8Decode((FRoot / "elsewhere").string());
  CommandLine({u"-settingsdir", given});
  EXPECT_EQ(DataDir(), given);
  EXPECT_FALSE(DirectoryExists(given));
  EXPECT_EQ(ConfigPath(DataDir()), given + u"/ostrel.ini");
  EXPECT_EQ(ConfigPath(u""), given + u"/ostrel.ini");
  TAppSettings store;
  EXPECT_THROW(store.SaveToFile(ConfigPath(DataDir())), EFCreateError);
}

TEST_F(AppSettingsLocation, ConfigAloneMovesToTheExecutablesFolder) {
  CommandLine({u"-config", u"other.ini"});
  EXPECT_EQ(DataDir(), Exe());
  EXPECT_EQ(ConfigPath(DataDir()), Exe() + u"/other.ini");
}

TEST_F(AppSettingsLocation, FullPathsAreUsedUnchangedWhateverTheMode) {
  for (const String& full : {String(u"C:\\Settings\\my.ini"), String(u"/etc/ostrel/my.ini")}) {
    for (const char16_t* mode : {u"-appsettingsdir", u"-usersettingsdir"}) {
      ResetAppSettingsLocation();
      CommandLine({mode, u"-config", full});
      EXPECT_EQ(ConfigPath(DataDir()), full);
      EXPECT_EQ(ConfigPath(u""), full);
    }
  }
}

TEST_F(AppSettingsLocation, TheLastSwitchThatSetsTheModeWins) {
  struct {
    std::vector<String> Args;
    bool UserFolder;  // else the executable's folder
    const char16_t* File;
  } const cases[] = {
      {{u"-usersettingsdir", u"-config", u"a.ini"}, false, u"a.ini"},
      {{u"-config", u"a.ini", u"-usersettingsdir"}, true, u"a.ini"},
      {{u"-appsettingsdir", u"-usersettingsdir"}, true, u"ostrel.ini"},
      {{u"-usersettingsdir", u"-appsettingsdir"}, false, u"ostrel.ini"},
      {{u"-Config", u"a.ini"}, true, u"ostrel.ini"},
      {{u"-APPSETTINGSDIR"}, true, u"ostrel.ini"},
      {{u"-config"}, true, u"ostrel.ini"},
      {{u"-settingsdir"}, true, u"ostrel.ini"},
      {{u"-config", u""}, true, u"ostrel.ini"},
      {{u"unrelated", u"-x"}, true, u"ostrel.ini"},
  };
  for (const auto& c : cases) {
    ResetAppSettingsLocation();
    CommandLine(c.Args);
    const String dir = DataDir();
    const String expected = c.UserFolder ? UserDir() : Exe();
    EXPECT_EQ(dir, expected) << Utf8Encode(c.Args[0]);
    EXPECT_EQ(ConfigPath(dir), expected + u"/" + c.File) << Utf8Encode(c.Args[0]);
  }
}

TEST_F(AppSettingsLocation, SettingsDirThenConfigPutsTheNameInTheGivenFolder) {
  const String given = Utf8Decode((FRoot / "given").string());
  CommandLine({u"-settingsdir", given, u"-config", u"named.ini"});
  EXPECT_EQ(DataDir(), given);
  EXPECT_EQ(ConfigPath(DataDir()), given + u"/named.ini");
}

TEST_F(AppSettingsLocation, LongValuesAreCutTo260Characters) {
  const String longDir = u"/" + String(299, u'd');
  CommandLine({u"-settingsdir", longDir});
  EXPECT_EQ(DataDir(), longDir.substr(0, 260));
  ResetAppSettingsLocation();
  CommandLine({u"-config", String(300, u'f')});
  EXPECT_EQ(ConfigPath(u""), String(260, u'f'));
}

TEST_F(AppSettingsLocation, TheCommandLineIsReadOnce) {
  EXPECT_EQ(DataDir(), UserDir());
  CommandLine({u"-appsettingsdir"});
  EXPECT_EQ(DataDir(), UserDir());
}

TEST_F(AppSettingsLocation, DefaultModeCountsOnlyBeforeTheFirstCall) {
  TAppSettings::SetDefAppSettingsDir(asdAppDir);
  EXPECT_EQ(DataDir(), Exe());
  TAppSettings::SetDefAppSettingsDir(asdUserDir);
  EXPECT_EQ(DataDir(), Exe());

  ResetAppSettingsLocation();
  TAppSettings::SetDefAppSettingsDir(asdAppDir);
  CommandLine({u"-usersettingsdir"});
  EXPECT_EQ(DataDir(), UserDir());

  // A default of 0 leaves the mode undecided, so each call reads the command line again;
  // the undecided mode counts as the user's folder.
  ResetAppSettingsLocation();
  CommandLine({});
  TAppSettings::SetDefAppSettingsDir(asdNotDecided);
  EXPECT_EQ(DataDir(), UserDir());
  CommandLine({u"-appsettingsdir"});
  EXPECT_EQ(DataDir(), Exe());
}

TEST_F(AppSettingsLocation, NoApplicationDataFolderFallsBackToTheExecutablesFolder) {
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::setenv("HOME", (FRoot / "home").c_str(), 1);
  String dir;
  ASSERT_TRUE(GetUserAppDataDir(dir));
  EXPECT_EQ(dir, Utf8Decode((FRoot / "home" / ".config").string()));
  // A folder that cannot be created: a file stands where a parent should be.
  std::ofstream(FRoot / "home") << "not a folder";
  EXPECT_EQ(DataDir(), Exe());
  if (home) {
    ::setenv("HOME", savedHome.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

TEST(AppSettingsLocationHelpers, FileMasks) {
  struct {
    const char16_t* Name;
    const char16_t* Mask;
    bool Match;
  } const cases[] = {
      {u"ostrel.ini", u"*.ini", true},    {u"ostrel.ini", u"ostrel.ini", true}, {u"ostrel.ini", u"*", true},
      {u"ostrel.ini", u"o?trel.*", true}, {u"ostrel.ini", u"*.cfg", false},     {u"ostrel.ini", u"ostrel", false},
      {u"a.b.ini", u"*.ini", true},       {u"ini", u"*.ini", false},            {u"x.INI", u"*.ini", false},
      {u"abc", u"a*b*c*", true},          {u"", u"*", true},                    {u"", u"?", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesFileMask(c.Name, c.Mask), c.Match) << Utf8Encode(c.Name) << " " << Utf8Encode(c.Mask);
}

TEST(AppSettingsLocationHelpers, FullPathsAndTheExecutablesFolder) {
  EXPECT_TRUE(IsFullSettingsPath(u"C:\\x.ini"));
  EXPECT_TRUE(IsFullSettingsPath(u"/x.ini"));
  EXPECT_FALSE(IsFullSettingsPath(u"x.ini"));
  EXPECT_FALSE(IsFullSettingsPath(u"sub/x.ini"));
  SetAppExeDirForTesting(String());
  const String exeDir = GetAppExeDir();
  EXPECT_FALSE(exeDir.empty());
  EXPECT_NE(exeDir.back(), u'/');
  EXPECT_TRUE(FileExists(exeDir + u"/" + ExtractFileName(ParamStr(0))));
}

}  // namespace
}  // namespace ostrel
