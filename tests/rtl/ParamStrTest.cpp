#include <gtest/gtest.h>

#include <string>

#include "rtl/Encoding.h"
#include "rtl/Files.h"
#include "rtl/ParamStr.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "rtl/WindowsApi.h"
#include "textio/TextIoTestSupport.h"
#endif

namespace ostrel {
namespace {

TEST(ParamStr, AnswersTheArgumentsMainHandedOver) {
  char prog[] = "prog";
  char a[] = "-config";
#ifdef _WIN32
  // main's arguments come in the ANSI code page there.
  const TBytes ansi = TEncoding::ANSI()->GetBytes(u"Gr\u00FC\u00DFe.ini");
  std::string b(ansi.begin(), ansi.end());
  char* argv[] = {prog, a, b.data()};
#else
  char b[] = "Gr\xC3\xBC\xC3\x9F" "e.ini";
  char* argv[] = {prog, a, b};
#endif
  SetCommandLine(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), u"-config");
  EXPECT_EQ(ParamStr(2), u"Gr\u00FC\u00DFe.ini");
  EXPECT_EQ(ParamStr(3), u"");
  EXPECT_EQ(ParamStr(-1), u"");
  SetCommandLine(std::vector<String>{u"prog"});
  EXPECT_EQ(ParamCount(), 0);
  SetCommandLine(std::vector<String>{});
  EXPECT_EQ(ParamCount(), 0);
}

TEST(ParamStr, ZeroIsTheExecutablesFullPath) {
  const String exe = ParamStr(0);
  EXPECT_EQ(exe, GetModuleFileName());
  EXPECT_TRUE(FileExists(exe));
#ifdef _WIN32
  EXPECT_EQ(exe.substr(1, 2), u":\\") << "a drive letter and its root";
#else
  EXPECT_EQ(exe.front(), PathDelim);
#endif
  EXPECT_NE(exe.find(u"ostrel_core_tests"), String::npos);
}

#ifdef _WIN32
// A Windows program gets one command line and splits it itself. ParamStr splits the wide line
// by the system's rules, and keeps every character, also those the ANSI code page lacks: a
// child (this test program, running ParamStrChild alone) is started with a line of every
// kind of quoting and writes back what ParamStr gave it.
TEST(ParamStr, WindowsCommandLineIsSplitByTheSystemsRules) {
  textio_test::TScratchDir dir;
  const std::string out = dir.Path("args");
  ASSERT_TRUE(::SetEnvironmentVariableW(L"OSTREL_PARAMSTR_OUT", std::filesystem::path(out).wstring().c_str()));
  const String exe = GetModuleFileName();
  const String line = u"\"" + exe + u"\" --gtest_filter=ParamStrChild.* plain \"two words\" a\\\\b \"c\\\\\\\"d\" e\\\"f \"\" "
                      u"\u0416\u00E9\u65E5 tail\\";
  std::wstring command(line.begin(), line.end());
  // The child's own report goes nowhere: it would read as this program's.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                                   nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  PROCESS_INFORMATION child{};
  const bool started =
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child) != 0;
  ::CloseHandle(nul);
  ASSERT_TRUE(started);
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 1;
  ::GetExitCodeProcess(child.hProcess, &status);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  ::SetEnvironmentVariableW(L"OSTREL_PARAMSTR_OUT", nullptr);
  EXPECT_EQ(status, 0u);

  const std::string bytes = textio_test::ReadBytes(out);
  std::vector<String> got;
  for (size_t start = 0, end; start < bytes.size(); start = end + 1) {
    end = bytes.find('\0', start);
    got.push_back(Utf8Decode(std::string_view(bytes).substr(start, end - start)));
  }
  const std::vector<String> expected = {u"--gtest_filter=ParamStrChild.*", u"plain", u"two words", u"a\\\\b",
                                        u"c\\\"d", u"e\"f", u"", u"\u0416\u00E9\u65E5", u"tail\\"};
  EXPECT_EQ(got, expected);
}

TEST(ParamStrChild, WritesItsArguments) {
  const char* out = std::getenv("OSTREL_PARAMSTR_OUT");
  if (out == nullptr) GTEST_SKIP() << "runs as the child of ParamStr.WindowsCommandLineIsSplitByTheSystemsRules";
  std::ofstream file(out, std::ios::binary);
  for (int32_t i = 1; i <= ParamCount(); ++i) file << Utf8Encode(ParamStr(i)) << '\0';
}
#endif

}  // namespace
}  // namespace ostrel
