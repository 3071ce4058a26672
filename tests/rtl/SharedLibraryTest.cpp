/*
 * Loads the C library through the loader wrapper, looks symbols up in it and maps addresses back
 * to the files that hold them. A second test hands the loader a missing file and a file of plain
 * text, and expects a null handle and an error that names the file and the reason. The expected
 * wordings are those of the GNU C library's loader.
 */
#include "rtl/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "rtl/ParamStr.h"
#include "rtl/Unicode.h"
#include "textio/TextIoTestSupport.h"

namespace ostrel {
namespace {

using textio_test::TScratchDir;
using textio_test::WriteBytes;

// Its address is what matters: it lies in the test executable's own code.
int AFunctionOfThisExecutable() { return 7; }

bool EndsWith(const String& s, const String& end) {
  // The sizes are compared first because the subtraction is unsigned and would wrap for an s
  // shorter than end.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// C's own library is in every process; its symbols lead back to its file.
TEST(SharedLibrary, LoadsALibraryFindsItsSymbolsAndTheFilesThatHoldCode) {
  String error;
  void* libc = LoadSharedLibrary(u"libc.so.6", error);
  ASSERT_NE(libc, nullptr) << Utf8Encode(error);
  const void* strlenAddress = SharedLibrarySymbol(libc, "strlen");
  ASSERT_NE(strlenAddress, nullptr);
  EXPECT_EQ(SharedLibrarySymbol(libc, "ostrel_no_such_symbol"), nullptr);

  const String libcFile = SharedObjectFileOf(strlenAddress);
  EXPECT_EQ(libcFile.substr(0, 1), u"/") << Utf8Encode(libcFile);
  EXPECT_TRUE(EndsWith(libcFile, u"/libc.so.6")) << Utf8Encode(libcFile);
  // The executable's own code: its full path, not the name it was started by.
  EXPECT_EQ(SharedObjectFileOf(reinterpret_cast<const void*>(&AFunctionOfThisExecutable)), GetModuleFileName());
  EXPECT_EQ(AFunctionOfThisExecutable(), 7);
  // A stack address belongs to no loaded file, which is answered with an empty string.
  int onTheStack = 0;
  EXPECT_EQ(SharedObjectFileOf(&onTheStack), u"");
}

TEST(SharedLibrary, AFileThatIsMissingOrNoLibraryIsRefusedWithTheLoadersReason) {
  TScratchDir dir;
  WriteBytes(dir.Path("text.so"), std::string(200, 'x'));  // longer than an ELF header
  const struct {
    std::string File;
    const char* Reason;
  } cases[] = {
      {dir.Path("missing.so"), "No such file or directory"},
      {dir.Path("text.so"), "invalid ELF header"},
  };
  for (const auto& c : cases) {
    String error;
    EXPECT_EQ(LoadSharedLibrary(Utf8Decode(c.File), error), nullptr) << c.File;
    EXPECT_NE(Utf8Encode(error).find(c.File), std::string::npos) << Utf8Encode(error);
    EXPECT_NE(Utf8Encode(error).find(c.Reason), std::string::npos) << Utf8Encode(error);
  }
}

}  // namespace
}  // namespace ostrel
