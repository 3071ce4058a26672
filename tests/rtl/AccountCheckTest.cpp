// The system account check through PAM, run against pam_wrapper's pam_matrix module: the
// test starts its own executable again with the wrapper preloaded and a private service
// file, so no real account is involved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "rtl/AccountCheck.h"

namespace ostrel::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The two branches cover two ways compilers report the sanitizer: a predefined macro, or an answer
// from __has_feature. A build with neither counts as unsanitized.
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool AddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool AddressSanitizer = false;
#endif

#ifndef _WIN32
const char* const WrapperLibrary = "/usr/lib/x86_64-linux-gnu/libpam_wrapper.so";
const char* const MatrixModule = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";

// Runs for real in the child process that WithPamWrapper starts. Without the variable it skips, so
// an ordinary run of the whole program does not put these names to the machine's own PAM setup.
TEST(AccountCheck, InsideTheWrapper) {
  if (std::getenv("OSTREL_PAM_WRAPPED") == nullptr) GTEST_SKIP() << "runs inside AccountCheck.WithPamWrapper";
  EXPECT_TRUE(SystemAccountCheck(u"", u"alice", u"s3cret"));
  EXPECT_FALSE(SystemAccountCheck(u"", u"alice", u"wrong"));
  // The password is right but bob has no line in passdb, so a known password alone must not be
  // enough.
  EXPECT_FALSE(SystemAccountCheck(u"", u"bob", u"s3cret"));
}

TEST(AccountCheck, WithPamWrapper) {
  // The child carries the variable too; skipping here keeps it from starting a child of its own.
  if (std::getenv("OSTREL_PAM_WRAPPED") != nullptr) GTEST_SKIP();
  if (!std::filesystem::exists(WrapperLibrary) || !std::filesystem::exists(MatrixModule))
    GTEST_SKIP() << "pam_wrapper is not installed (Debian package libpam-wrapper)";
  if (AddressSanitizer)
    GTEST_SKIP() << "pam_wrapper loads libpam with RTLD_DEEPBIND, which the sanitizer runtime refuses; "
                    "the normal build runs this test";
  // The process id keeps runs that go on at the same time out of each other's folder.
  const auto Dir = std::filesystem::temp_directory_path() / ("ostrel-pam-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Dir / "services");
  // A passdb line is user:password:service, so alice's entry counts for this one service.
  std::ofstream(Dir / "passdb") << "alice:s3cret:" << PamServiceName << "\n";
  const std::string Module = std::string(MatrixModule) + " passdb=" + (Dir / "passdb").string();
  // PAM finds a service by its file name, so the file must be named PamServiceName.
  std::ofstream(Dir / "services" / PamServiceName) << "auth required " << Module << "\naccount required " << Module
                                                   << "\n";
  // Resolved here because inside the command /proc/self would mean the shell, not this program.
  const std::string Self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The assignments stand before the program name, so they reach the child alone and leave this
  // process and the shell without the preload.
  const std::string Command = "OSTREL_PAM_WRAPPED=1 PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR='" +
                              (Dir / "services").string() + "' LD_PRELOAD='" + WrapperLibrary + "' '" + Self +
                              "' --gtest_filter=AccountCheck.InsideTheWrapper > '" + (Dir / "log").string() +
                              "' 2>&1";
  const int Status = std::system(Command.c_str());
  std::ifstream Log(Dir / "log");
  const std::string Output((std::istreambuf_iterator<char>(Log)), {});
  EXPECT_EQ(Status, 0) << Output;
  // A zero status is not proof enough: a child that skipped its test also exits with 0, but
  // reports 0 tests passed.
  EXPECT_NE(Output.find("[  PASSED  ] 1 test"), std::string::npos) << Output;
  std::filesystem::remove_all(Dir);
}
#endif

}  // namespace
}  // namespace ostrel::test
