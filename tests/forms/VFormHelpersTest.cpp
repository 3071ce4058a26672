// Class-level helpers of the window base class.
#include <gtest/gtest.h>

#include "forms/VForm.h"
#include <filesystem>
#include <fstream>

#include "rtl/DateUtils.h"
#include "rtl/Unicode.h"
#include "ui/TestDialogService.h"

namespace ostrel::test {
namespace {

int32_t ThisYear() {
  int32_t Y = 0, M = 0, D = 0;
  DecodeDate(Now(), Y, M, D);
  return Y;
}

TEST(VFormHelpers, CopyrightAndEditionTexts) {
  const int32_t Year = ThisYear();
  EXPECT_EQ(TVForm::FormatCopyright(Year), u"Copyright (c) " + IntToStr(Year));
  // A start year before the current one gives a range whose end is the year less 2000 in two
  // digits: 2015 seen in 2024 reads 2015-24.
  EXPECT_EQ(TVForm::FormatCopyright(2015, u"Larkmoor Software"),
            Format(u"Copyright (c) 2015-%.2d Larkmoor Software", Year - 2000));
  // The start year is padded to four digits. Just the beginning is compared, because the end
  // changes with the clock.
  EXPECT_EQ(TVForm::FormatCopyright(999).rfind(u"Copyright (c) 0999-", 0), 0u);
  EXPECT_EQ(TVForm::FormatEdition(), sizeof(void*) == 8 ? u"64-Bit Edition" : u"32-Bit Edition");
}

TEST(VFormHelpers, ComboSelectionByTextOrIndex) {
  TComboBox Combo;
  Combo.addItems({QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("BETA")});
  EXPECT_TRUE(TVForm::SetComboText(&Combo, u"BETA"));
  EXPECT_EQ(Combo.currentIndex(), 1);  // the first match, letters compared without case
  EXPECT_FALSE(TVForm::SetComboText(&Combo, u"gamma"));
  EXPECT_EQ(Combo.currentIndex(), -1);
  EXPECT_TRUE(TVForm::SetComboIndex(&Combo, 2));
  // Three items have the indexes 0 to 2, so 3 fails, and the failure clears the selection of item
  // 2 instead of keeping it.
  EXPECT_FALSE(TVForm::SetComboIndex(&Combo, 3));
  EXPECT_EQ(Combo.currentIndex(), -1);
}

TEST(VFormHelpers, ExploreToFileShowsTheFileOrItsFolder) {
  TRecordingDialogService Shell;
  const String Dir = Utf8Decode(std::filesystem::temp_directory_path().string());
  TVForm::ExploreToFile(u"");
  TVForm::ExploreToFile(Dir + u"/ostrel-no-such-file");
  // With the folder missing too there is nothing to open, so the one folder counted below comes
  // from the call before.
  TVForm::ExploreToFile(Dir + u"/ostrel-no-such-folder/file");
  EXPECT_TRUE(Shell.ShownFiles.empty());
  ASSERT_EQ(Shell.OpenedFolders.size(), 1u);
  EXPECT_EQ(Shell.OpenedFolders[0], Dir);
  EXPECT_TRUE(Shell.Messages.empty());
}

TEST(VFormHelpers, ExploreToFileSaysWhenTheDesktopCannotShowIt) {
  TRecordingDialogService Shell;
  // The service now reports failure for each desktop request, which the helper must turn into a
  // warning that names the file or folder.
  Shell.ShellAnswer = false;
  const std::filesystem::path Dir = std::filesystem::temp_directory_path();
  const std::filesystem::path File = Dir / "ostrel-explore, with comma.txt";
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is shown.
  std::ofstream(File) << "x";
  TVForm::ExploreToFile(Utf8Decode(File.string()));
  std::filesystem::remove(File);
  TVForm::ExploreToFile(Utf8Decode(File.string()));  // gone: its folder is opened
  ASSERT_EQ(Shell.ShownFiles.size(), 1u);
  EXPECT_EQ(Shell.ShownFiles[0], Utf8Decode(File.string()));
  ASSERT_EQ(Shell.Messages.size(), 2u);
  for (const TMessageRequest& Box : Shell.Messages) EXPECT_EQ(Box.Type, TMsgDlgType::mtWarning);
  EXPECT_NE(Shell.Messages[0].Text.find(u"ostrel-explore, with comma.txt"), String::npos);
  EXPECT_NE(Shell.Messages[1].Text.find(Utf8Decode(Dir.string())), String::npos);
}

}  // namespace
}  // namespace ostrel::test
