// The single-line edit and the memo: what the user types is what they hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include "ui/Controls.h"
#include "ui/MemoStrings.h"

namespace ostrel::test {
namespace {

// Each case arrives by setText and then by paste, with the same result: "a\rb\nc\r\nd" loses its
// three breaks and becomes "abcd", while the tab and U+2028 stay.
TEST(TextControls, EditDropsLineBreaksHoweverTheTextArrives) {
  TEdit Edit;
  struct {
    QString Given;
    QString Held;
  } const Cases[] = {{"salt\r\n", "salt"}, {"\r\n", ""}, {"a\rb\nc\r\nd", "abcd"}, {"tab\tand\u2028kept", "tab\tand\u2028kept"}};
  for (const auto& C : Cases) {
    Edit.setText(C.Given);
    EXPECT_EQ(Edit.text(), C.Held) << C.Given.toStdString();
    // Emptied so that the next check sees the pasted text alone.
    Edit.clear();
    QApplication::clipboard()->setText(C.Given);
    Edit.paste();
    EXPECT_EQ(Edit.text(), C.Held) << C.Given.toStdString();
  }
  // Pasted into the middle, the cursor ends after the pasted text.
  Edit.setText(QStringLiteral("ab"));
  Edit.setCursorPosition(1);
  QApplication::clipboard()->setText(QStringLiteral("\r\nX\r\n"));
  Edit.paste();
  EXPECT_EQ(Edit.text(), QStringLiteral("aXb"));
  // Of the five pasted characters only X stays, so the cursor moves from 1 to 2, not to 6.
  EXPECT_EQ(Edit.cursorPosition(), 2);
}

TEST(TextControls, ShiftEnterInTheMemoStartsANewLine) {
  TMemo Memo;
  TMemoStrings Lines(&Memo);
  const auto Press = [&Memo](int Key, Qt::KeyboardModifiers Modifiers, const QString& Text) {
    QKeyEvent Event(QEvent::KeyPress, Key, Modifiers, Text);
    // Delivered before the call returns, so the event can live on the stack.
    QApplication::sendEvent(&Memo, &Event);
  };
  Press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // Qt's text edits normally insert U+2028 for Shift+Enter, which the list keeps inside a line;
  // the count of 2 shows that a real line end was inserted.
  Press(Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
  Press(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  EXPECT_EQ(Lines.Count(), 2);
  EXPECT_EQ(Lines.Text(), u"a\r\nb\r\n");
}

}  // namespace
}  // namespace ostrel::test
