// File names through Qt, which loses the bytes of a name that are not UTF-8.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QFile>

#include "rtl/Files.h"
#include "rtl/NameBytes.h"
#include "ui/QtPath.h"
#include "ui/QtString.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;

class QtPath : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Root / "d\xE9" / "sub"); }
  void TearDown() override { fs::remove_all(Root); }
  String Name(const std::string& Rel) const { return NameFromBytes((Root / Rel).string()); }
  const fs::path Root = fs::temp_directory_path() / ("ostrel-qtpath-" + std::to_string(::getpid()));
};

TEST_F(QtPath, ANameQtShowsWithReplacementsComesBackAsItsBytes) {
  std::ofstream(Root / "d\xE9" / "sub" / "f\xFF.txt") << "x";
  for (const char* Rel : {"d\xE9", "d\xE9/sub/f\xFF.txt", "d\xE9/sub/new\xFE.txt"}) {
    SCOPED_TRACE(Rel);
    const String Given = Name(Rel);
    const QString Shown = ToQPath(Given);
    EXPECT_TRUE(Shown.contains(QChar(0xFFFD)));
    const String Back = FromQPath(Shown);
    // A file that does not exist yet keeps what Qt made of its own part; its folders are found.
    if (std::string(Rel).find("new") == std::string::npos) {
      EXPECT_EQ(NameToBytes(Back), (Root / Rel).string());
    } else {
      EXPECT_EQ(NameToBytes(ExtractFileDir(Back)), (Root / "d\xE9" / "sub").string());
    }
  }
  EXPECT_EQ(FromQPath(ToQPath(Name("plain"))), Name("plain"));
  // The URL for the file manager carries the bytes themselves.
  EXPECT_EQ(ToFileUrl(Name("d\xE9")).toEncoded(), QByteArray("file://") +
                                                     QUrl::toPercentEncoding(QByteArray((Root / "d\xE9").string().c_str()), "/"));
}

TEST_F(QtPath, TwoEntriesThatLookAlikeAreNotGuessedBetween) {
  fs::create_directories(Root / "e\xE9");
  fs::create_directories(Root / "e\xE8");
  const String Back = FromQPath(ToQPath(Name("e\xE9")));
  EXPECT_EQ(Back, FromQString(ToQPath(Name("e\xE9"))));
}

}  // namespace
}  // namespace ostrel::test
#endif
