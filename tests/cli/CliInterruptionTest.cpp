// A run of ostrel-cli that is killed, interrupted or fails in the middle leaves the old output
// file as it was: the new content goes into a temporary file that replaces the output only at
// the end, and an append is cut back to the file's old length. POSIX only: it signals a
// child process and limits its file size.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliRunFixture.h"

extern char** environ;

namespace ostrel {
namespace {

using namespace cli_test;

class CliInterruption : public CliEndToEnd {
 protected:
  CliInterruption() {
    std::filesystem::create_directory(outDir);
    WriteBytes(out, oldBytes);
  }

  // An input that takes far longer to hash than the test takes to signal the run.
  void WriteBigInput(int lines) {
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 16);
    for (int i = 0; i < lines; ++i) text += "customer " + std::to_string(i) + "\n";
    WriteBytes(in, text);
  }

  // Starts "ostrel-cli Args" with the default action for the signals the test sends, whatever
  // the test runner ignores or blocks.
  static pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = OSTREL_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return error == 0 ? pid : -1;
  }

  // Waits until the run has written into its temporary file; false when the run ended first
  // (or, as a safeguard for a broken build, after a minute).
  bool WaitForTemporaryFile(pid_t pid) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
      for (const auto& name : FilesIn(outDir))
        if (name != "out.txt" && std::filesystem::file_size(outDir + "/" + name) > 0) return true;
      int status;
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Waits until the run has appended to the output; false when the run ended first.
  bool WaitForAppendedBytes(pid_t pid) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
      if (std::filesystem::file_size(out) > oldBytes.size()) return true;
      int status;
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // A run that fails while writing: exit 1, the error names the output, the output keeps its
  // bytes and no temporary file is left.
  void ExpectFailedRunKeepsTheOldFile(const std::string& shellPrefix, const std::string& reason,
                                      const std::string& mode = "") {
    WriteBigInput(100000);
    const std::string err = dir.Path("stderr");
    const TResult r =
        Shell(shellPrefix + " " + OSTREL_CLI_PATH + " " + mode + " -o " + out + " " + in + " 2>" + err, "", err);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "ostrel-cli: Cannot write file \"" + out + "\". " + reason + "\n");
    EXPECT_EQ(ReadBytes(out), oldBytes);
    EXPECT_EQ(FilesIn(outDir), std::set<std::string>{"out.txt"});
  }

  const std::string in = dir.Path("in.txt");
  const std::string outDir = dir.Path("out");
  const std::string out = dir.Path("out/out.txt");
  const std::string oldBytes = "a day's hash list\n";
};

TEST_F(CliInterruption, ASignalledRunLeavesTheOldOutput) {
  WriteBigInput(2000000);
  for (const int signal : {SIGKILL, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    const pid_t pid = Spawn({"-q", "-a", "sha512", "-r", "-t", "1", "-n", "64", "-j", "1", "-o", out, in});
    ASSERT_GT(pid, 0);
    const bool running = WaitForTemporaryFile(pid);
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(running) << strsignal(signal) << ": the run ended before its temporary file was written to";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": ends as the signal ends it";

    EXPECT_EQ(ReadBytes(out), oldBytes) << strsignal(signal);
    std::set<std::string> left = FilesIn(outDir);
    left.erase("out.txt");
    if (signal == SIGKILL) {
      // Nothing can remove it after a kill; it is not the output and not a name one could plant.
      for (const auto& name : left) {
        EXPECT_EQ(name.rfind("out.txt.", 0), 0u) << name;
        EXPECT_NE(name, "out.txt.tmp");
      }
    } else {
      EXPECT_TRUE(left.empty()) << strsignal(signal) << ": " << (left.empty() ? "" : *left.begin()) << " was left";
    }
    // The next run is told by its own temporary file.
    for (const auto& name : left) std::filesystem::remove(outDir + "/" + name);
  }
}

TEST_F(CliInterruption, ASignalledAppendLeavesTheFileAsItWas) {
  WriteBigInput(2000000);
  for (const bool existed : {true, false}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (existed ? ", onto a file" : ", onto no file"));
      if (existed)
        WriteBytes(out, oldBytes);
      else
        std::filesystem::remove(out);
      const pid_t pid = Spawn({"-q", "-a", "sha512", "-r", "-t", "1", "-n", "64", "-j", "2", "--append", "-o", out, in});
      ASSERT_GT(pid, 0);
      const bool running = existed ? WaitForAppendedBytes(pid) : WaitForTemporaryFile(pid);
      ::kill(pid, signal);
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(running) << "the run ended before it wrote";
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "ends as the signal ends it";
      if (existed) {
        EXPECT_EQ(ReadBytes(out), oldBytes);
        EXPECT_EQ(FilesIn(outDir), std::set<std::string>{"out.txt"});
      } else {
        EXPECT_EQ(FilesIn(outDir), std::set<std::string>{}) << "neither the output nor a temporary file";
      }
    }
  }
}

TEST_F(CliInterruption, ARunOverTheFileSizeLimitLeavesTheOldOutput) {
  // The kernel refuses the write mid-run (with the signal ignored, as the run inherits it).
  ExpectFailedRunKeepsTheOldFile("trap '' XFSZ; ulimit -f 64;", "File too large");
  // The run ignores the signal itself: the limit is a write error in either mode.
  for (const char* mode : {"", "--append", "-j 3 --append"}) {
    SCOPED_TRACE(mode);
    WriteBytes(out, oldBytes);
    ExpectFailedRunKeepsTheOldFile("ulimit -f 64;", "File too large", mode);
  }
}

// Two runs that append to a file that is not there yet: the second is refused while the
// first runs, and the first's lines are all there at the end.
TEST_F(CliInterruption, ASecondWriterIsRefusedAlsoWhenTheFileIsNew) {
  // The first run reads a pipe that the test holds open, so that it is still running when the
  // second starts, however fast it hashes.
  const std::string fifo = dir.Path("lines.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const auto feed = [](int Fd, int From, int To) {
    std::string text;
    for (int i = From; i < To; ++i) text += "customer " + std::to_string(i) + "\n";
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(Fd, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  };
  const auto oldPipe = ::signal(SIGPIPE, SIG_IGN);  // a run that ended early fails the write, not the test
  // Replacing a new file the same way: the second run would have put its lines in place of
  // the first's.
  for (const std::string mode : {"--append", "-l"}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(out);
    const std::vector<std::string> args = {mode, "-q", "-a", "sha512", "-j", "1", "-o", out, fifo};
    const pid_t first = Spawn(args);
    ASSERT_GT(first, 0);
    const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for the run to open it
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_TRUE(feed(fd, 0, 200000));
    EXPECT_TRUE(WaitForTemporaryFile(first));
    WriteBytes(dir.Path("small.txt"), "x\n");
    const TResult second = Cli(mode + " -o " + out + " " + dir.Path("small.txt"));
    EXPECT_TRUE(feed(fd, 200000, 300000));
    ::close(fd);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_EQ(second.Status, 1);
    EXPECT_NE(second.Err.find("being used by another process"), std::string::npos) << second.Err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string result = ReadBytes(out);
    EXPECT_EQ(std::count(result.begin(), result.end(), '\n'), 300000) << "every line of the first run, none of the second";
  }
  ::signal(SIGPIPE, oldPipe);
}

TEST_F(CliInterruption, ARunOnAFullFileSystemLeavesTheOldOutput) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs for a full file system needs root";
  if (::mount("tmpfs", outDir.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string Folder;
    ~Unmount() { ::umount2(Folder.c_str(), MNT_DETACH); }
  } unmount{outDir};
  WriteBytes(out, oldBytes);  // on the small file system
  ExpectFailedRunKeepsTheOldFile("", "No space left on device");
}

}  // namespace
}  // namespace ostrel

#else
#include <gtest/gtest.h>

TEST(CliInterruption, SignalsAndFileSizeLimitsArePosixOnly) {
  GTEST_SKIP() << "POSIX only: it signals a child process and limits its file size; Windows ends a process "
                  "without a signal to catch";
}
#endif  // _WIN32
