// The main window's commands other than the run.
#include "app/MainFormFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>

#include "OstrelVersion.h"

#include "engine/HashLineComposer.h"

namespace ostrel::test {
namespace {

TEST_F(MainForm, CreationSetsCaptionEditionAndFirstPages) {
  EXPECT_EQ(Form->Caption(), u"DIZI Duza Dorezoduz " + Str(OSTREL_VERSION));
  // Pointer size in bytes times 8: a 64-bit build has to show "64-Bit Edition".
  EXPECT_EQ(Text(Form->Label3), Format(u"%d-Bit Edition", static_cast<int32_t>(sizeof(void*) * 8)));
  EXPECT_EQ(Form->SourcePageControl->currentWidget(), Form->SrcListTabSheet);
  EXPECT_EQ(Form->ResultPageControl->currentWidget(), Form->OutListTabSheet);
  EXPECT_EQ(Form->objectName(), QStringLiteral("MD5MainForm"));
  EXPECT_EQ(Form->ComboBox1->count(), 7);
  // The window is not shown yet, so isVisible() would be false for every control; isHidden() tells
  // that this label itself is hidden.
  EXPECT_TRUE(Form->FileCompletedLabel->isHidden());
  Form->show();
  EXPECT_EQ(Text(Form->Label14).rfind(u"Copyright (c) 2024", 0), 0u);
}

TEST(MainFormCaption, VersionIsTheProjectVersionAndTheCommit) {
  EXPECT_EQ(FormatCaptionVersion(u"T", u"1.0.0+gc780829"), u"T 1.0.0+gc780829");
  // Without a version the separating space goes too, so the caption has no trailing blank.
  EXPECT_EQ(FormatCaptionVersion(u"T", u""), u"T");
  // What the build wrote: "major.minor.patch", in a git checkout followed by "+g" and the short commit.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+(\\+g[0-9a-f]{7,})?$"))
                  .match(QString::fromUtf8(OSTREL_VERSION))
                  .hasMatch())
      << OSTREL_VERSION;
}

TEST(MainFormIcon, TheIconIsBuiltInAndDraws) {
  const QIcon Icon(ToQString(SAppIconResource));
  for (const int Size : {16, 64}) {
    // QIcon reports no error for a resource it cannot find; that shows only here, as a null
    // pixmap. It also does not scale a bitmap up, so 64 needs a source that is large enough or
    // scalable.
    const QImage Image = Icon.pixmap(Size, Size).toImage();
    ASSERT_FALSE(Image.isNull()) << Size;
    EXPECT_EQ(Image.width(), Size);
    // Drawn, not blank: the centre is opaque.
    EXPECT_GT(qAlpha(Image.pixel(Size / 2, Size / 2)), 200) << Size;
  }
}

TEST_F(MainForm, GenerateSaltFillsTheSaltBoxWithTheWholeLength) {
  Form->ComboBox1->setCurrentIndex(1);  // a salt is used: its controls are enabled
  Form->CheckBox1->setChecked(true);
  // 40000 lies above QLineEdit's default limit of 32767 characters, where a box left at that
  // default would cut the salt short.
  for (const int32_t Length : {8, 40000, MaxSaltLength}) {
    Form->Edit2->setText(ToQString(IntToStr(Length)));
    Form->Button7->click();
    const String Salt = Text(Form->Edit1);
    EXPECT_EQ(Salt.size(), static_cast<size_t>(Length));
    EXPECT_EQ(Salt.find_first_not_of(u"0123456789abcdef"), String::npos);
  }
  EXPECT_TRUE(Boxes.Messages.empty());

  Form->Edit1->setText(QStringLiteral("kept"));
  // Not a number, just below the range, negative, and one above the upper limit of 1048576. Each
  // must leave the old salt in place.
  for (const char16_t* Bad : {u"eight", u"0", u"-3", u"1048577"}) {
    // Emptied in every round, so that a size of 1 below means one message for this click.
    Boxes.Messages.clear();
    Form->Edit2->setText(ToQString(Bad));
    Form->Button7->click();
    EXPECT_EQ(Text(Form->Edit1), u"kept");
    ASSERT_EQ(Boxes.Messages.size(), 1u);
    EXPECT_EQ(Boxes.Messages[0].Text, u"Please, enter Salt Length (>= 1, <= 1048576)");
    EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtWarning);
  }
}

TEST_F(MainForm, SingleLineEditsHoldOneLine) {
  for (TEdit* Edit : {Form->Edit1, Form->Edit2, Form->Edit3, Form->SourceFileEdit, Form->ResultFileEdit}) {
    SCOPED_TRACE(Edit->objectName().toStdString());
    // paste() inserts at the cursor, so text left in the box would end up in the comparison.
    Edit->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("salt\r\n"));
    Edit->paste();
    EXPECT_EQ(Text(Edit), u"salt");
    // setText does not go through the clipboard, so it is checked apart from paste, with all three
    // line endings: CR LF, LF and a lone CR. They are removed, not turned into spaces.
    Edit->setText(QStringLiteral("a\r\nb\nc\r"));
    EXPECT_EQ(Text(Edit), u"abc");
    EXPECT_EQ(Edit->maxLength(), MaxSaltLength);
  }
}

TEST_F(MainForm, RadioButtonsEnableTheSaltBoxOnlyForStaticSalt) {
  Form->ComboBox1->setCurrentIndex(1);  // a salt is used: its controls are enabled
  EXPECT_TRUE(Form->Edit1->isEnabled());
  Form->RadioButton2->setChecked(true);
  EXPECT_FALSE(Form->Edit1->isEnabled());
  // Button7 writes its salt into Edit1, so it goes off and on together with that box.
  EXPECT_FALSE(Form->Button7->isEnabled());
  Form->RadioButton1->setChecked(true);
  EXPECT_TRUE(Form->Edit1->isEnabled());
  EXPECT_TRUE(Form->Button7->isEnabled());
}

TEST_F(MainForm, ClearEmptiesTheListsAndCountLabelsFollow) {
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of HASH (0):");
  SetSource(u"a\r\nb\r\n");
  // The last CR LF ends the second line and does not begin a third, hence 2.
  EXPECT_EQ(Text(Form->SourceListLabel), u"List of strings (2):");
  Generate();
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of MD5 (2):");
  Form->Button2->click();
  EXPECT_EQ(Result(), u"");
  // Clearing resets the count only: the label keeps the type of the last run and does not go back
  // to "HASH".
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of MD5 (0):");
  Form->Button6->click();
  EXPECT_EQ(Form->SourceLines()->Count(), 0);
  EXPECT_EQ(Text(Form->SourceListLabel), u"List of strings (0):");
}

TEST_F(MainForm, SaveToFileJoinsTheLinesWithTheChosenDelimiter) {
  struct {
    int Index;
    // The delimiter stands between lines only: the list's text ends in CR LF, yet nothing follows
    // "c" in the file.
    std::string Expected;
  } const Cases[] = {{0, "a\r\nb\r\nc"}, {1, "a,b,c"}, {2, "a;b;c"}};
  Form->ResultLines()->SetText(u"a\r\nb\r\nc\r\n");
  for (const auto& C : Cases) {
    Form->ComboBox2->setCurrentIndex(C.Index);
    // The answer has to be queued before the click, because the save asks for its file name during
    // it. Every round names the same file, so each save also replaces the one before.
    Boxes.FileAnswers.push_back(PathOf("saved.txt"));
    Form->Button3->click();
    EXPECT_EQ(ReadBytes(Dir / "saved.txt"), C.Expected);
  }
  const TFileDialogRequest& Asked = Boxes.FileDialogs.back();
  EXPECT_TRUE(Asked.Save);
  EXPECT_EQ(Asked.FileName, u"");
  EXPECT_EQ(Asked.Filter, u"Text files (*.txt)|*.txt|All files (*.*)|*.*");
  EXPECT_TRUE(Asked.Options & ofOverwritePrompt);

  // An empty list gives an empty file; Cancel writes nothing.
  Form->ResultLines()->Clear();
  Boxes.FileAnswers.push_back(PathOf("empty.txt"));
  Form->Button3->click();
  EXPECT_TRUE(std::filesystem::exists(Dir / "empty.txt"));
  EXPECT_EQ(std::filesystem::file_size(Dir / "empty.txt"), 0u);
  Boxes.FileAnswers.push_back(std::nullopt);
  Form->Button3->click();
  EXPECT_FALSE(std::filesystem::exists(Dir / "cancelled.txt"));
}

TEST_F(MainForm, SaveToFileReplacesTheFileOnlyWhenComplete) {
  // A link keeps being a link; the file it points to gets the content.
  WriteBytes(Dir / "target.txt", "old target\n");
  std::filesystem::create_symlink(Dir / "target.txt", Dir / "link.txt");
  // Mode 0640, compared again after the save: a replacement file created with default permissions
  // would usually differ from it.
  std::filesystem::permissions(Dir / "target.txt", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read);
  Form->ResultLines()->SetText(u"a\r\nb\r\n");
  Boxes.FileAnswers.push_back(PathOf("link.txt"));
  Form->Button3->click();
  EXPECT_TRUE(Boxes.Messages.empty());
  // Renaming a finished file over the chosen name would turn the link into a plain file and leave
  // target.txt with its old content; this check and the next rule that out.
  EXPECT_TRUE(std::filesystem::is_symlink(Dir / "link.txt"));
  EXPECT_EQ(ReadBytes(Dir / "target.txt"), "a\r\nb");
  EXPECT_EQ(std::filesystem::status(Dir / "target.txt").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);

  // A save that fails half-way (the disk "fills" at 64 KiB) leaves the old file.
  Form->ResultLines()->SetText(NumberedLines(20000));
  Boxes.FileAnswers.push_back(PathOf("link.txt"));
  {
    // The 20000 lines come to 208,892 bytes with CR LF between them, far above the 65,536 allowed,
    // so the write starts and then breaks off. The block ends the limit's lifetime before the
    // results are read.
    TFileSizeLimit Limit(64 * 1024);
    Form->Button3->click();
  }
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtError);
  // The message names the link the user chose, not the file behind it. Only the beginning is
  // compared, as more text may follow.
  EXPECT_EQ(Boxes.Messages[0].Text.rfind(u"Cannot write file \"" + PathOf("link.txt") + u"\".", 0), 0u)
      << Utf8Encode(Boxes.Messages[0].Text);
  // Still the content of the first save, neither a part of the new lines nor an empty file.
  EXPECT_EQ(ReadBytes(Dir / "target.txt"), "a\r\nb");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"link.txt", "target.txt"}));
}

TEST_F(MainForm, LoadFromFileReplacesTheSourceList) {
  // A UTF-8 byte order mark, then "one" and a word with C3 A9, the two bytes of U+00E9. The mark
  // must not show up in the first line.
  WriteBytes(Dir / "list.txt", "\xEF\xBB\xBFone\r\n\xC3\xA9t\xC3\xA9\r\n");
  SetSource(u"old\r\n");
  Boxes.FileAnswers.push_back(PathOf("list.txt"));
  Form->Button5->click();
  EXPECT_EQ(Form->SourceLines()->Text(), u"one\r\n\u00e9t\u00e9\r\n");
  EXPECT_EQ(Text(Form->SourceListLabel), u"List of strings (2):");
  EXPECT_TRUE(Boxes.FileDialogs.back().Options & ofFileMustExist);
}

TEST_F(MainForm, BrowseAndExploreUseTheFileBoxes) {
  Form->ResultFileEdit->setText(QStringLiteral("proposed.txt"));
  Boxes.FileAnswers.push_back(PathOf("chosen.txt"));
  Form->ResultBrowseButton->click();
  // The name already in the box is what the dialog starts from.
  EXPECT_EQ(Boxes.FileDialogs.back().FileName, u"proposed.txt");
  EXPECT_EQ(Text(Form->ResultFileEdit), PathOf("chosen.txt"));

  Boxes.FileAnswers.push_back(std::nullopt);
  Form->SourceFileEdit->setText(QStringLiteral("src.txt"));
  Form->SourceBrowseButton->click();
  EXPECT_EQ(Text(Form->SourceFileEdit), u"src.txt");

  Form->SourceExploreButton->click();
  Form->ResultFileEdit->clear();
  Form->ResultExploreButton->click();  // an empty name does nothing
  // Two clicks but one entry: the one for src.txt, passed on just as it stands in the box.
  ASSERT_EQ(Boxes.ShownFiles.size(), 1u);
  EXPECT_EQ(Boxes.ShownFiles[0], u"src.txt");
}

TEST_F(MainForm, ProductLinkOpensTheProductPage) {
  // Calls the click handler directly, so the label needs neither a shown window nor a mouse event.
  Form->Label15Click(Form->Label15);
  ASSERT_EQ(Boxes.Urls.size(), 1u);
  EXPECT_EQ(Boxes.Urls[0], SProductPageUrl);
  // Compares with literal text as well, since the check against the constant would still pass if
  // the constant itself were changed.
  EXPECT_NE(Boxes.Urls[0].find(u"/ostrel.php?referer=ostrel"), String::npos);
  EXPECT_EQ(Boxes.Urls[0].rfind(u"http://", 0), 0u);
}

}  // namespace
}  // namespace ostrel::test
