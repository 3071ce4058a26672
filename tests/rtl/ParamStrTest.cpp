#include <gtest/gtest.h>

#include "rtl/Files.h"
#include "rtl/ParamStr.h"

namespace ostrel {
namespace {

TEST(ParamStr, AnswersTheArgumentsMainHandedOver) {
  char prog[] = "prog";
  char a[] = "-config";
  char b[] = "Gr\xC3\xBC\xC3\x9F" "e.ini";
  char* argv[] = {prog, a, b};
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
  EXPECT_EQ(exe.front(), PathDelim);
  EXPECT_NE(exe.find(u"ostrel_core_tests"), String::npos);
}

}  // namespace
}  // namespace ostrel
