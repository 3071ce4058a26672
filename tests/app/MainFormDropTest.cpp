// Files dropped from the desktop onto the main window's controls.
#include "app/MainFormFixture.h"


namespace ostrel::test {
namespace {

class MainFormDrop : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    Form->show();
  }

  // The fixture's Text knows labels and line edits only and answers an empty string for a memo, so
  // a memo changed by a drop would compare equal before and after. This one reads the memo's own
  // text.
  static String TextOf(const QWidget* W) {
    if (auto* Memo = qobject_cast<const QPlainTextEdit*>(W)) return FromQString(Memo->toPlainText());
    return Text(W);
  }
};

TEST_F(MainFormDrop, FileDroppedOnTheSourceListLoadsIt) {
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "a" of "alpha" would become part of \xBF.
  WriteBytes(Dir / "list.txt", "\xEF\xBB\xBF" "alpha\r\n\xC3\xA9t\xC3\xA9\r\n");
  SetSource(u"old line");
  EXPECT_TRUE(DropFiles(Form->SourceMemo, {PathOf("list.txt")}));
  EXPECT_EQ(Form->SourceLines()->Text(), u"alpha\r\n\u00e9t\u00e9\r\n");
  EXPECT_EQ(Text(Form->SourceListLabel), u"List of strings (2):");

  // Of several files the first is loaded, the others are not added as lines.
  WriteBytes(Dir / "other.txt", "other\r\n");
  EXPECT_TRUE(DropFiles(Form->SourceMemo, {PathOf("other.txt"), PathOf("list.txt")}));
  EXPECT_EQ(Form->SourceLines()->Text(), u"other\r\n");
  EXPECT_TRUE(Boxes.Messages.empty());
}

TEST_F(MainFormDrop, UnreadableFileDroppedOnTheSourceListReportsAndKeepsTheList) {
  SetSource(u"kept");
  // The result is ignored: it tells whether the drag was accepted, not whether the file could be
  // loaded.
  DropFiles(Form->SourceMemo, {PathOf("missing.txt")});
  EXPECT_EQ(Form->SourceLines()->Text(), u"kept\r\n");
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtError);
  EXPECT_NE(Boxes.Messages[0].Text.find(u"missing.txt"), String::npos);
}

TEST_F(MainFormDrop, FileDroppedOnAFileNameBoxReplacesTheName) {
  // The spaces and the comma must survive the way through the file URL, and the comma must not
  // split the name in two.
  WriteBytes(Dir / "a file, with comma.txt", "x");
  for (TEdit* Edit : {Form->SourceFileEdit, Form->ResultFileEdit}) {
    SCOPED_TRACE(Edit->objectName().toStdString());
    Edit->setText(QStringLiteral("/some/earlier/name.txt"));
    EXPECT_TRUE(DropFiles(Edit, {PathOf("a file, with comma.txt")}));
    EXPECT_EQ(Text(Edit), PathOf("a file, with comma.txt"));
  }
}

TEST_F(MainFormDrop, EveryOtherControlRefusesDroppedFiles) {
  WriteBytes(Dir / "f.txt", "x");
  Form->ResultLines()->SetText(u"result");
  Form->Edit1->setText(QStringLiteral("salt"));
  Form->Edit3->setText(QStringLiteral(","));
  for (QWidget* Target : std::initializer_list<QWidget*>{Form->ResultMemo, Form->Edit1, Form->Edit2, Form->Edit3}) {
    SCOPED_TRACE(Target->objectName().toStdString());
    // Taken afresh for each control, so Edit2 is compared with whatever it holds at the start.
    const String Before = TextOf(Target);
    EXPECT_FALSE(DropFiles(Target, {PathOf("f.txt")}));
    EXPECT_EQ(TextOf(Target), Before);
  }
  EXPECT_TRUE(Boxes.Messages.empty());
}

}  // namespace
}  // namespace ostrel::test
