// The memo's lines as a string list.
#include <gtest/gtest.h>

#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "ui/Events.h"
#include "ui/MemoStrings.h"
#include "ui/QtString.h"

namespace ostrel::test {
namespace {

TEST(MemoStrings, LinesFollowTheMemoText) {
  TMemo Memo;
  TMemoStrings Lines(&Memo);
  struct {
    const char16_t* Text;
    int32_t Count;
  } const Cases[] = {{u"", 0}, {u"\n", 1}, {u"a", 1}, {u"a\n", 1}, {u"a\n\nb", 3}, {u"a\nb\n", 2}};
  for (const auto& C : Cases) {
    Memo.setPlainText(ToQString(C.Text));
    EXPECT_EQ(Lines.Count(), C.Count) << Utf8Encode(C.Text);
  }
  Memo.setPlainText(QStringLiteral("x\ny"));
  EXPECT_EQ(Lines.Get(1), u"y");
  EXPECT_THROW(Lines.Get(2), EListError);
}

TEST(MemoStrings, BulkUpdateSetsTheTextOnceAndFiresOneChange) {
  TMemo Memo;
  TMemoStrings Lines(&Memo);
  int Changes = 0;
  SetOnChange(&Memo, [&](QObject*) { ++Changes; });
  Lines.BeginUpdate();
  Lines.Add(u"one");
  Lines.Add(u"");
  Lines.Insert(0, u"zero");
  Lines.Delete(2);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Memo.toPlainText(), QString());
  EXPECT_EQ(Lines.Count(), 2);  // the list already reads its new lines
  Lines.EndUpdate();
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Lines.Text(), u"zero\r\none\r\n");

  Lines.Add(u"");  // outside an update every change shows at once
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(Lines.Count(), 3);
  EXPECT_EQ(Lines.Get(2), u"");
  Lines.Clear();
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(Memo.toPlainText(), QString());
}

TEST(MemoStrings, LinesHoldNoBreakSpacesAndLineSeparatorsAsTyped) {
  TMemo Memo;
  TMemoStrings Lines(&Memo);
  // Written through the list, and typed or pasted into the memo.
  Lines.SetText(u"a\u00A0b\r\nc\u2028d\r\n");
  EXPECT_EQ(Lines.Count(), 2);
  EXPECT_EQ(Lines.Get(0), u"a\u00A0b");
  EXPECT_EQ(Lines.Get(1), u"c\u2028d");
  Memo.clear();
  Memo.insertPlainText(ToQString(u"x\u2028y\u00A0z\nlast"));
  EXPECT_EQ(Lines.Text(), u"x\u2028y\u00A0z\r\nlast\r\n");
  // Only paragraph ends split: a paragraph separator in a line written back becomes a line end.
  Lines.Put(1, u"p\u2029q");
  EXPECT_EQ(Lines.Text(), u"x\u2028y\u00A0z\r\np\r\nq\r\n");
}

TEST(MemoStrings, SetTextSplitsAtEveryKindOfLineBreak) {
  TMemo Memo;
  TMemoStrings Lines(&Memo);
  Lines.SetText(u"a\r\nb\rc\nd");
  EXPECT_EQ(Lines.Count(), 4);
  EXPECT_EQ(Lines.Text(), u"a\r\nb\r\nc\r\nd\r\n");
}

}  // namespace
}  // namespace ostrel::test
