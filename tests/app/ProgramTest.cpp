// The ostrel executable itself, started as a user starts it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;

// Starts the built program through the shell with no display set and judges it by exit status,
// standard error and the files it leaves. Each test begins with an empty folder whose name holds
// the process id. Run points the program's runtime and configuration directories into that folder,
// so the tests can look for settings there, and TearDown removes it all.
class OstrelProgram : public testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(Dir);
    fs::create_directories(Dir / "runtime");
    ::chmod((Dir / "runtime").c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Runs the program with Args and the environment changed by Env; its exit status, and its
  // standard error in Err.
  int Run(const std::string& Env, const std::string& Args, std::string& Err) {
    const fs::path ErrFile = Dir / "stderr";
    // Env comes after the -u options, so a test can set again a variable that was just removed.
    const std::string Command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=" +
                                (Dir / "runtime").string() + " XDG_CONFIG_HOME=" + (Dir / "config").string() + " " +
                                Env + " " + OSTREL_APP_PATH + " " + Args + " </dev/null >/dev/null 2>" +
                                ErrFile.string();
    const int Raw = std::system(Command.c_str());
    std::ifstream In(ErrFile, std::ios::binary);
    Err.assign(std::istreambuf_iterator<char>(In), {});
    // A shell that did not end by exiting gives -1, which no expected status equals.
    return WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  }

  const fs::path Dir = fs::temp_directory_path() / ("ostrel-program-" + std::to_string(::getpid()));
};

TEST_F(OstrelProgram, WithoutADisplayNamesTheCommandLineFrontEndBesideIt) {
  std::string Err;
  EXPECT_EQ(Run("", "", Err), 1);
  // canonical resolves links and throws if the command-line program has not been built.
  const std::string Cli = fs::canonical(OSTREL_CLI_PATH).string();
  EXPECT_NE(Err.find("no display"), std::string::npos) << Err;
  EXPECT_NE(Err.find("\n  " + Cli + " --help\n"), std::string::npos) << Err;
}

TEST_F(OstrelProgram, ScreenshotWritesThePictureAndNothingElse) {
  std::string Err;
  const fs::path Picture = Dir / "window.png";
  ASSERT_EQ(Run("", "--screenshot " + Picture.string(), Err), 0) << Err;
  std::ifstream In(Picture, std::ios::binary);
  // Eight zero bytes to start with: a missing or short picture then fails the comparison with the
  // PNG signature.
  std::string Head(8, '\0');
  In.read(Head.data(), 8);
  EXPECT_EQ(Head, "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(Err, "") << "no message of Qt's on standard error";
  EXPECT_FALSE(fs::exists(Dir / "config" / "Ostrel")) << "the settings are left alone";
}

}  // namespace
}  // namespace ostrel::test
