/*
 * Checks which folder and file name the settings get from a command line, the environment and a
 * default mode, and which default files are copied into a new user folder. The fixture builds a
 * scratch tree, points the process at it and puts the process-wide state back afterwards.
 * GetAppDataDir decides the folder and GetAppConfigPath joins the file name to it. A decided mode
 * is remembered, so tests that try several command lines reset the location state before each one.
 * The helper tests at the end check masks, full paths and the executable's folder directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/ParamStr.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/AppSettings.h"
#include "settings/AppSettingsLocation.h"
#include "support/Environment.h"

#ifdef _WIN32
#include <process.h>

#include "rtl/WindowsApi.h"
#else
#include <unistd.h>
#endif

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test_support::SetEnv;
using test_support::UnsetEnv;

// The platform's path delimiter, as the location functions join with it.
const String D(1, PathDelim);

// An executable folder with default files, a user configuration folder ($XDG_CONFIG_HOME)
// and a command line, all made up per test; the location state is reset before each.
class AppSettingsLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep the folders of tests running at the same time apart.
    FRoot = fs::temp_directory_path() / ("ostrel-location-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FRoot);
    // folder.ini is a directory whose name fits the mask *.ini, so that seeding by mask has a
    // folder to pass over.
    fs::create_directories(FRoot / "exe" / "folder.ini");
    fs::create_directories(FRoot / "config");
    // Each file holds its own name, so a test can tell from the content which file a copy came
    // from.
    for (const char* name : {"ostrel.ini", "extra.cfg", "notes.txt", ".hidden.ini"})
      std::ofstream(FRoot / "exe" / name) << "from exe " << name;
#ifdef _WIN32
    // Hidden is an attribute there, not a leading dot.
    ::SetFileAttributesW((FRoot / "exe" / ".hidden.ini").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetUserAppDataDirForTesting(Config());
#else
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because a later change to the environment may invalidate getenv's
    // pointer. The optional keeps "not set" apart from "set to nothing", so that TearDown can
    // restore either.
    FSavedXdg = saved ? std::optional<std::string>(saved) : std::nullopt;
    SetEnv("XDG_CONFIG_HOME", (FRoot / "config").string());
#endif
    ResetAppSettingsLocation();
    SetAppExeDirForTesting(Exe());
    CommandLine({});
  }
  void TearDown() override {
    // The mode, the folder overrides and the command line belong to the whole process, so they are
    // cleared here or the next test would inherit them.
    ResetAppSettingsLocation();
    SetAppExeDirForTesting(String());
    CommandLine({});
#ifdef _WIN32
    SetUserAppDataDirForTesting(String());
#else
    if (FSavedXdg) {
      SetEnv("XDG_CONFIG_HOME", *FSavedXdg);
    } else {
      UnsetEnv("XDG_CONFIG_HOME");
    }
#endif
    std::error_code ec;
    // With an error code the call reports failure without throwing, so a folder that cannot be
    // removed does not fail the test.
    fs::remove_all(FRoot, ec);
  }
  static void CommandLine(std::vector<String> args) {
    // The program's name takes the place of argv[0], so callers list just the switches.
    args.insert(args.begin(), u"ostrel");
    SetCommandLine(args);
  }
  String Exe() const { return FromPath(FRoot / "exe"); }
  String Config() const { return FromPath(FRoot / "config"); }
  String UserDir() const { return Config() + D + u"Ostrel"; }
  static String DataDir() { return TAppSettings::GetAppDataDir(u"Ostrel", u"ostrel.ini"); }
  static String ConfigPath(const String& dir) { return TAppSettings::GetAppConfigPath(u"ostrel.ini", dir); }

  fs::path FRoot;
  std::optional<std::string> FSavedXdg;
};

#ifndef _WIN32
// A folder whose name is not UTF-8 is the folder used, whichever way it is given; a saved
// file lands in it and nowhere else.
TEST_F(AppSettingsLocation, FoldersNamedWithBytesThatAreNotUtf8AreUsedAsTheyAre) {
  // A lone E9 byte is not valid UTF-8. EF BF BD is U+FFFD, the character a lossy decoder would put
  // in its place, so the second folder catches any path that lost the original byte.
  const fs::path odd = FRoot / "conf\xE9";
  const fs::path lookalike = FRoot / "conf\xEF\xBF\xBD";
  fs::create_directories(odd);
  fs::create_directories(lookalike);
  const struct {
    const char* What;
    std::function<void()> Give;
    fs::path Folder;
  } cases[] = {
      {"XDG_CONFIG_HOME", [&] { SetEnv("XDG_CONFIG_HOME", odd.string()); }, odd / "Ostrel"},
      {"HOME", [&] { UnsetEnv("XDG_CONFIG_HOME"); SetEnv("HOME", odd.string()); }, odd / ".config" / "Ostrel"},
      {"-settingsdir", [&] {
         // Goes through the argc/argv form so that the folder's raw bytes enter undecoded, as they
         // would from a shell.
         std::string program = "ostrel", option = "-settingsdir", folder = odd.string();
         char* argv[] = {program.data(), option.data(), folder.data()};
         SetCommandLine(3, argv);
       }, odd},
  };
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome ? savedHome : "";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The plain command line is set before Give, because the last case's Give installs a command
    // line of its own that must stay in force.
    ResetAppSettingsLocation();
    CommandLine({});
    c.Give();
    const String dir = DataDir();
    EXPECT_EQ(ToPath(dir), c.Folder);
    TAppSettings store;
    store.SetStringProperty(u"", u"A", u"1");
    store.SaveToFile(ConfigPath(dir));
    EXPECT_TRUE(fs::is_regular_file(c.Folder / "ostrel.ini"));
    // Reading back through the same path shows that loading and saving agree on the folder.
    TAppSettings back;
    back.LoadFromFile(ConfigPath(dir));
    EXPECT_EQ(back.GetStringProperty(u"", u"A"), u"1");
  }
  SetEnv("HOME", home);
  EXPECT_TRUE(fs::is_empty(lookalike)) << "the name with U+FFFD in its place is never touched";
}
#endif

TEST_F(AppSettingsLocation, FirstRunCreatesTheUserFolderAndSeedsIt) {
  // The masks are split at ';', blanks around them are trimmed and empty ones are skipped.
  // missing.ini matches nothing, which is no error.
  const String dir = TAppSettings::GetAppDataDir(u"Ostrel", u" ostrel.ini ; *.cfg;;missing.ini; *.ini");
  EXPECT_EQ(dir, UserDir());
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_TRUE(FileExists(dir + D + u"ostrel.ini"));
  EXPECT_TRUE(FileExists(dir + D + u"extra.cfg"));
  EXPECT_FALSE(FileExists(dir + D + u"notes.txt"));
  EXPECT_FALSE(FileExists(dir + D + u".hidden.ini"));  // hidden files are not copied
  EXPECT_FALSE(fs::exists(FRoot / "config" / "Ostrel" / "folder.ini"));  // nor folders
  EXPECT_EQ(ConfigPath(dir), UserDir() + D + u"ostrel.ini");
}

TEST_F(AppSettingsLocation, AnExistingFolderIsNeitherSeededNorOverwritten) {
  // The folder's existence alone prevents the copying, even though no ostrel.ini is in it.
  fs::create_directories(FRoot / "config" / "Ostrel");
  EXPECT_EQ(DataDir(), UserDir());
  EXPECT_FALSE(FileExists(UserDir() + D + u"ostrel.ini"));
}

TEST_F(AppSettingsLocation, NestedSubFolderIsCreatedAndOverlappingMasksCopyOnce) {
  // Just the parent exists beforehand. Er is new, so it is still seeded.
  fs::create_directories(FRoot / "config" / "Deep");
  const String dir = TAppSettings::GetAppDataDir(u"Deep/Er", u"*.ini;ostrel.ini");
  // The '/' inside the subfolder name comes back as it was given.
  EXPECT_EQ(dir, Config() + D + u"Deep/Er");
  // ostrel.ini fits both masks; its content must still be one intact copy.
  std::ifstream in(FRoot / "config" / "Deep" / "Er" / "ostrel.ini");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "from exe ostrel.ini");
}

TEST_F(AppSettingsLocation, EmptyConfigFilesCopiesNothing) {
  // An empty mask list still creates the folder.
  EXPECT_EQ(TAppSettings::GetAppDataDir(u"Ostrel", u""), UserDir());
  EXPECT_TRUE(fs::is_empty(FRoot / "config" / "Ostrel"));
}

TEST_F(AppSettingsLocation, SubFolderStartingWithADelimiterAndEmptySubFolder) {
  // The leading delimiter is not doubled: the result has one between the configuration folder and
  // "Lead".
  EXPECT_EQ(TAppSettings::GetAppDataDir(D + u"Lead", u""), Config() + D + u"Lead");
  ResetAppSettingsLocation();
  // Without a subfolder name the executable's folder is used in place of the bare configuration
  // folder.
  EXPECT_EQ(TAppSettings::GetAppDataDir(u"", u"ostrel.ini"), Exe());
}

TEST_F(AppSettingsLocation, AppSettingsDirUsesTheExecutablesFolder) {
  CommandLine({u"-appsettingsdir"});
  EXPECT_EQ(DataDir(), Exe());
  EXPECT_EQ(ConfigPath(DataDir()), Exe() + D + u"ostrel.ini");
  // The user folder is not even created in this mode.
  EXPECT_FALSE(fs::exists(FRoot / "config" / "Ostrel"));
}

TEST_F(AppSettingsLocation, SettingsDirIsUsedAsGivenWithoutCreatingIt) {
  const String given = FromPath(FRoot / "elsewhere");
  CommandLine({u"-settingsdir", given});
  EXPECT_EQ(DataDir(), given);
  EXPECT_FALSE(DirectoryExists(given));
  EXPECT_EQ(ConfigPath(DataDir()), given + D + u"ostrel.ini");
  // An empty folder argument falls back to the folder given with -settingsdir.
  EXPECT_EQ(ConfigPath(u""), given + D + u"ostrel.ini");
  TAppSettings store;
  // Since nobody created the folder, saving into it fails with the create error.
  EXPECT_THROW(store.SaveToFile(ConfigPath(DataDir())), EFCreateError);
}

TEST_F(AppSettingsLocation, ConfigAloneMovesToTheExecutablesFolder) {
  // -config by itself also switches the mode, so the folder changes along with the file name.
  CommandLine({u"-config", u"other.ini"});
  EXPECT_EQ(DataDir(), Exe());
  EXPECT_EQ(ConfigPath(DataDir()), Exe() + D + u"other.ini");
}

TEST_F(AppSettingsLocation, FullPathsAreUsedUnchangedWhateverTheMode) {
#ifdef _WIN32
  const String fullPaths[] = {u"C:\\Settings\\my.ini", u"file:my.ini"};
#else
  // The drive-letter form counts as a full path on POSIX too.
  const String fullPaths[] = {u"C:\\Settings\\my.ini", u"/etc/ostrel/my.ini"};
#endif
  for (const String& full : fullPaths) {
    for (const char16_t* mode : {u"-appsettingsdir", u"-usersettingsdir"}) {
      ResetAppSettingsLocation();
      CommandLine({mode, u"-config", full});
      EXPECT_EQ(ConfigPath(DataDir()), full);
      // A full path wins over the folder argument, whether that is a real folder or empty.
      EXPECT_EQ(ConfigPath(u""), full);
    }
  }
}

TEST_F(AppSettingsLocation, TheLastSwitchThatSetsTheModeWins) {
  // For example "-usersettingsdir -config a.ini" ends in the executable's folder because -config
  // comes last. The reverse order ends in the user's folder and keeps the name a.ini. Switches are
  // matched with regard to case, and one whose value is missing or empty changes nothing.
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
    EXPECT_EQ(ConfigPath(dir), expected + D + c.File) << Utf8Encode(c.Args[0]);
  }
}

TEST_F(AppSettingsLocation, SettingsDirThenConfigPutsTheNameInTheGivenFolder) {
  const String given = FromPath(FRoot / "given");
  // After -settingsdir, -config sets the file name without moving the folder to the executable's.
  CommandLine({u"-settingsdir", given, u"-config", u"named.ini"});
  EXPECT_EQ(DataDir(), given);
  EXPECT_EQ(ConfigPath(DataDir()), given + D + u"named.ini");
}

TEST_F(AppSettingsLocation, LongValuesAreCutTo260Characters) {
  // 301 characters in all, so the cut leaves the slash and 259 times 'd'.
  const String longDir = u"/" + String(299, u'd');
  CommandLine({u"-settingsdir", longDir});
  EXPECT_EQ(DataDir(), longDir.substr(0, 260));
  ResetAppSettingsLocation();
  CommandLine({u"-config", String(300, u'f')});
  // With neither a folder argument nor -settingsdir the bare name comes back, so the whole result
  // is 260 characters long.
  EXPECT_EQ(ConfigPath(u""), String(260, u'f'));
}

TEST_F(AppSettingsLocation, TheCommandLineIsReadOnce) {
  EXPECT_EQ(DataDir(), UserDir());
  // The first call has already fixed the mode, so this switch goes unseen until the state is
  // reset.
  CommandLine({u"-appsettingsdir"});
  EXPECT_EQ(DataDir(), UserDir());
}

TEST_F(AppSettingsLocation, DefaultModeCountsOnlyBeforeTheFirstCall) {
  TAppSettings::SetDefAppSettingsDir(asdAppDir);
  EXPECT_EQ(DataDir(), Exe());
  TAppSettings::SetDefAppSettingsDir(asdUserDir);
  // The mode was fixed by the call before, so the new default comes too late.
  EXPECT_EQ(DataDir(), Exe());

  ResetAppSettingsLocation();
  TAppSettings::SetDefAppSettingsDir(asdAppDir);
  // A switch on the command line overrides the default mode.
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

#ifdef _WIN32
TEST_F(AppSettingsLocation, UserFolderIsTheRoamingApplicationDataFolderOnWindows) {
  // Drops the fixture's override so that the real folder of the account is asked for.
  SetUserAppDataDirForTesting(String());
  const char* appData = std::getenv("APPDATA");
  ASSERT_NE(appData, nullptr);
  String dir;
  ASSERT_TRUE(GetUserAppDataDir(dir));
  // getenv returns bytes in the ANSI code page, so they are decoded that way. Case and a trailing
  // delimiter do not make a different folder, hence the folding.
  EXPECT_EQ(AnsiUpperCase(dir), AnsiUpperCase(ExcludeTrailingPathDelimiter(TEncoding::ANSI()->GetString(
                                    reinterpret_cast<const uint8_t*>(appData), static_cast<int32_t>(std::strlen(appData))))));
}

TEST_F(AppSettingsLocation, NoApplicationDataFolderFallsBackToTheExecutablesFolder) {
  // A folder that cannot be created: a file stands where a parent should be.
  std::ofstream(FRoot / "home") << "not a folder";
  SetUserAppDataDirForTesting(FromPath(FRoot / "home" / "AppData"));
  EXPECT_EQ(DataDir(), Exe());
}
#else
TEST_F(AppSettingsLocation, NoApplicationDataFolderFallsBackToTheExecutablesFolder) {
  // A relative XDG_CONFIG_HOME is passed over in favour of $HOME/.config.
  SetEnv("XDG_CONFIG_HOME", "relative/ignored");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  SetEnv("HOME", (FRoot / "home").string());
  String dir;
  // The folder need not exist to be named: nothing stands at "home" yet. The file written there
  // afterwards is what makes creating it impossible.
  ASSERT_TRUE(GetUserAppDataDir(dir));
  EXPECT_EQ(dir, Utf8Decode((FRoot / "home" / ".config").string()));
  // A folder that cannot be created: a file stands where a parent should be.
  std::ofstream(FRoot / "home") << "not a folder";
  EXPECT_EQ(DataDir(), Exe());
  // TearDown restores XDG_CONFIG_HOME but not HOME, so this test puts HOME back itself.
  if (home) {
    SetEnv("HOME", savedHome);
  } else {
    UnsetEnv("HOME");
  }
}
#endif

// Windows compares file names without regard to case, POSIX byte for byte.
#ifdef _WIN32
constexpr bool kMasksIgnoreCase = true;
#else
constexpr bool kMasksIgnoreCase = false;
#endif

TEST(AppSettingsLocationHelpers, FileMasks) {
  // '*' stands for a run of characters that may be empty, '?' for exactly one, and the mask must
  // cover the whole name. So "ostrel" does not match "ostrel.ini", and "ini" fails "*.ini" for
  // want of the dot.
  struct {
    const char16_t* Name;
    const char16_t* Mask;
    bool Match;
  } const cases[] = {
      {u"ostrel.ini", u"*.ini", true},    {u"ostrel.ini", u"ostrel.ini", true}, {u"ostrel.ini", u"*", true},
      {u"ostrel.ini", u"o?trel.*", true}, {u"ostrel.ini", u"*.cfg", false},     {u"ostrel.ini", u"ostrel", false},
      {u"a.b.ini", u"*.ini", true},       {u"ini", u"*.ini", false},            {u"x.INI", u"*.ini", kMasksIgnoreCase},
      {u"abc", u"a*b*c*", true},          {u"", u"*", true},                    {u"", u"?", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesFileMask(c.Name, c.Mask), c.Match) << Utf8Encode(c.Name) << " " << Utf8Encode(c.Mask);
}

TEST(AppSettingsLocationHelpers, FullPathsAndTheExecutablesFolder) {
  EXPECT_TRUE(IsFullSettingsPath(u"C:\\x.ini"));
#ifdef _WIN32
  EXPECT_FALSE(IsFullSettingsPath(u"\\x.ini"));  // the current drive's root: not a full path
#else
  EXPECT_TRUE(IsFullSettingsPath(u"/x.ini"));
#endif
  EXPECT_FALSE(IsFullSettingsPath(u"x.ini"));
  // A folder part alone does not make a path full.
  EXPECT_FALSE(IsFullSettingsPath(u"sub/x.ini"));
  // This test runs outside the fixture. Clearing the override makes GetAppExeDir answer with the
  // test program's real folder, where the file named by ParamStr(0) must be found.
  SetAppExeDirForTesting(String());
  const String exeDir = GetAppExeDir();
  EXPECT_FALSE(exeDir.empty());
  EXPECT_NE(exeDir.back(), PathDelim);
  EXPECT_TRUE(FileExists(exeDir + D + ExtractFileName(ParamStr(0))));
}

}  // namespace
}  // namespace ostrel
