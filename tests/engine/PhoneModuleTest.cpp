// The telephone-number module: loaded by the first number, not by the start or by a
// normaliser that parses nothing; found beside the executable; a missing or broken one named.
#include "engine/PhoneModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/PhoneNormaliser.h"
#include "rtl/Files.h"
#include "rtl/ParamStr.h"
#include "rtl/SharedLibrary.h"
#include "rtl/Unicode.h"
#include "textio/TextIoTestSupport.h"

namespace ostrel {
namespace {

using textio_test::TScratchDir;
using textio_test::WriteBytes;

// The scratch folder's own name, without a trailing delimiter.
String FolderOf(const TScratchDir& Dir) { return ExtractFileDir(Dir.Name("x")); }

// Which of the module and the libraries it brings are mapped into this process.
std::string Mapped() {
  std::ifstream maps("/proc/self/maps");
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  std::string found;
  for (const char* name : {"libostrel_phone.so", "libphonenumber.so", "libprotobuf.so"})
    if (text.find(name) != std::string::npos) found += std::string(found.empty() ? "" : " ") + name;
  return found.empty() ? "none" : found;
}

// In a process of its own (the test executable started again), so that no other test has
// parsed a number first.
TEST(PhoneModule, IsLoadedByTheFirstNumberAndNotBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string atStart = Mapped();
        TPhoneNormaliser phone(u"US");
        const std::string constructed = Mapped();
        std::string e164;
        const bool parsed = phone.ToE164("(212) 565-0000", e164);
        std::fprintf(stderr, "at start: %s; constructed: %s; parsed %d %s: %s\n", atStart.c_str(),
                     constructed.c_str(), parsed, e164.c_str(), Mapped().c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "at start: none; constructed: none; parsed 1 \\+12125650000: libostrel_phone.so libphonenumber.so "
      "libprotobuf.so");
}

TEST(PhoneModule, IsFoundBesideTheExecutable) {
  const std::vector<String> folders = TPhoneModule::DefaultFolders();
  ASSERT_GE(folders.size(), 2u) << "beside the executable, and where it is installed";
  EXPECT_EQ(folders[0], ExtractFileDir(GetModuleFileName()));
  EXPECT_TRUE(TPhoneModule::Instance().Loaded()) << Utf8Encode(TPhoneModule::Instance().Problem());
  EXPECT_EQ(TPhoneModule::Instance().Problem(), u"");
  EXPECT_TRUE(TPhoneNormaliser::Available());
  EXPECT_EQ(TPhoneNormaliser::WhyUnavailable(), u"");
}

// Each leaves the module unloaded, its calls null, and says which file and why.
TEST(PhoneModule, AMissingOrBrokenModuleIsNamedWithTheReason) {
  TScratchDir missing, text, foreign;
  const std::string file = Utf8Encode(TPhoneModule::FileName());
  WriteBytes(text.Path(file), std::string(200, 'x'));
  // C's own library under the module's name: it loads, but has none of the module's calls.
  String error;
  const String libc = SharedObjectFileOf(SharedLibrarySymbol(LoadSharedLibrary(u"libc.so.6", error), "strlen"));
  std::filesystem::create_symlink(Utf8Encode(libc), foreign.Path(file));
  const struct {
    std::vector<String> Folders;
    String Problem;
  } cases[] = {
      {{missing.Name("a"), missing.Name("b")},
       u"there is no " + TPhoneModule::FileName() + u" in " + missing.Name("a") + u", " + missing.Name("b")},
      {{missing.Name("a"), FolderOf(text)},
       u"cannot load " + text.Name(file) + u": " + text.Name(file) + u": invalid ELF header"},
      {{FolderOf(foreign)}, u"cannot use " + foreign.Name(file) + u": it has no ostrel_phone_parser_new"},
  };
  for (const auto& c : cases) {
    const TPhoneModule module(c.Folders);
    EXPECT_FALSE(module.Loaded()) << Utf8Encode(c.Problem);
    EXPECT_EQ(Utf8Encode(module.Problem()), Utf8Encode(c.Problem));
    EXPECT_EQ(module.Calls().ParserNew, nullptr);
    EXPECT_EQ(module.Calls().Regions, nullptr);
  }
}

}  // namespace
}  // namespace ostrel
