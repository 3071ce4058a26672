// The main window driven from the keyboard alone: key events go to the focused window, as
// the window system would deliver them (shortcuts and mnemonics included).
#include "app/MainFormFixture.h"
#include "app/TableSourcePage.h"

#include <map>

#include <QAccessible>
#include <QApplication>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <set>
#include <QTest>

namespace ostrel::test {
namespace {

class MainFormKeyboard : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    Form->show();
    QApplication::setActiveWindow(Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
  }

  static void Key(Qt::Key K, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), K, Modifiers);
  }
  static void Type(const char* Text) { QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromUtf8(Text)); }

  // The focused control's name; a page control's tab bar is named after its page control.
  static std::string Focused() {
    const QWidget* W = QApplication::focusWidget();
    if (W == nullptr) return "(none)";
    if (qobject_cast<const QTabBar*>(W) != nullptr) return W->parentWidget()->objectName().toStdString() + "/tabs";
    return W->objectName().toStdString();
  }
  // Presses Tab (or Shift+Tab) until the named control has the focus; false after a full round.
  static bool TabTo(const std::string& Name, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    for (int i = 0; i < 40 && Focused() != Name; ++i) Key(Qt::Key_Tab, Modifiers);
    return Focused() == Name;
  }
  // The controls Tab (or Shift+Tab) visits from the focused one until it comes back to it.
  // Of the two salt radio buttons only the checked one counts: Tab enters the pair there (Qt
  // lets Shift+Tab stop at the other as well) and the arrow keys move between them.
  std::vector<std::string> TabRound(Qt::KeyboardModifiers Modifiers) const {
    const std::string Start = Focused();
    const std::string Unchecked = Form->RadioButton1->isChecked() ? "RadioButton2" : "RadioButton1";
    std::vector<std::string> Seen{Start};
    for (int i = 0; i < 40; ++i) {
      Key(Qt::Key_Tab, Modifiers);
      if (Focused() == Start) break;
      if (Focused() != Unchecked) Seen.push_back(Focused());
    }
    return Seen;
  }
};

TEST_F(MainFormKeyboard, ListTypedGeneratedAndSavedWithKeysOnly) {
  ASSERT_TRUE(TabTo("SourceMemo"));
  Type("abc");
  Key(Qt::Key_Return);
  Type("message digest");
  Key(Qt::Key_Tab);  // leaves the list instead of adding a tab character to its last line
  EXPECT_EQ(Focused(), "Button5");
  EXPECT_EQ(Form->SourceLines()->Text(), u"abc\r\nmessage digest\r\n");

  Key(Qt::Key_Y, Qt::AltModifier);  // "HASH T&ype:"
  EXPECT_EQ(Focused(), "ComboBox3");
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Form->ComboBox3->currentText(), QStringLiteral("SHA-256"));

  ASSERT_TRUE(TabTo("Button1"));
  Key(Qt::Key_Return);  // a focused button takes Enter as it takes Space
  ASSERT_TRUE(WaitForRun());
  const String Expected =
      u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\r\n"
      u"F7846F55CF23E14EEBEAB5B4E1550CAD5B509E3348FBC4EFA3A1413D393CB650\r\n";
  EXPECT_EQ(Result(), Expected);
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of SHA-256 (2):");

  ASSERT_TRUE(TabTo("Button3"));
  Boxes.FileAnswers.push_back(PathOf("hashes.txt"));
  Key(Qt::Key_Space);
  EXPECT_EQ(ReadBytes(Dir / "hashes.txt"), Utf8Encode(Expected.substr(0, Expected.size() - 2)));
  EXPECT_TRUE(Boxes.Messages.empty());
}

TEST_F(MainFormKeyboard, TabVisitsEveryControlInReadingOrder) {
  Form->ComboBox1->setCurrentIndex(1);  // a salt is used: its controls are enabled
  const std::vector<std::string> Options = {
      "ComboBox3",   "HmacKeyEdit", "ComboBox1", "RadioButton1", "Edit1",   "Button7", "Edit2",
      "TrimCheckBox", "LowerTextCheckBox", "NfcCheckBox", "CheckBox1", "CheckBox2", "Edit3", "CheckBox3",
      "Button1",      "Button4"};
  const auto Join = [&Options](std::vector<std::string> Source, std::vector<std::string> Result) {
    Source.insert(Source.end(), Options.begin(), Options.end());
    Source.insert(Source.end(), Result.begin(), Result.end());
    return Source;
  };
  const std::vector<std::string> ListPages =
      Join({"SourcePageControl/tabs", "SourceMemo", "Button5", "Button6"},
           {"ResultPageControl/tabs", "ResultMemo", "Button3", "ComboBox2", "Button2"});
  const std::vector<std::string> FilePages =
      Join({"SourcePageControl/tabs", "SourceFileEdit", "SourceBrowseButton", "SourceExploreButton",
            "SourceEncodingComboBox"},
           {"ResultPageControl/tabs", "ResultFileEdit", "ResultBrowseButton", "ResultExploreButton",
            "OutFileFormatComboBox", "OutFileEndingsComboBox"});

  // The Table page with the File destination, before a table is chosen (what a column holds
  // is chosen for a column); a table takes a static salt only, so the random salt's button is
  // passed over, and so are the options that do not apply to a table.
  std::vector<std::string> Table = {"SourcePageControl/tabs", "TableFileEdit", "TableBrowseButton",
                                         "TableHeaderCheckBox", "TableDelimiterComboBox", "TableProfileComboBox",
                                         "TableRegionComboBox", "TableColumnsView", "TablePreviewView",
                                         "TableDigestsList", "TableEncodingComboBox"};
  for (const std::string& Option : Options)
    if (Option != "CheckBox1" && Option != "CheckBox2" && Option != "Edit3" && Option != "CheckBox3")
      Table.push_back(Option);
  Table.insert(Table.end(), FilePages.end() - 6, FilePages.end());
  const std::vector<std::string> TablePages = Table;

  for (const auto* Expected : {&ListPages, &FilePages, &TablePages}) {
    SCOPED_TRACE(Expected == &ListPages ? "list pages" : Expected == &FilePages ? "file pages" : "table page");
    if (Expected == &TablePages) {
      Form->SourcePageControl->setCurrentWidget(Form->SrcTableTabSheet);
      Form->ResultPageControl->setCurrentWidget(Form->OutFileTabSheet);
    }
    ASSERT_TRUE(TabTo("SourcePageControl/tabs"));
    EXPECT_EQ(TabRound(Qt::NoModifier), *Expected);
    std::vector<std::string> Backwards(Expected->rbegin(), Expected->rend() - 1);
    Backwards.insert(Backwards.begin(), Expected->front());
    EXPECT_EQ(TabRound(Qt::ShiftModifier), Backwards);

    if (Expected == &TablePages) {
      Form->SourcePageControl->setCurrentWidget(Form->SrcListTabSheet);
      Form->ResultPageControl->setCurrentWidget(Form->OutListTabSheet);
      break;
    }
    // Ctrl+PgDn from inside each page control turns to its next page.
    ASSERT_TRUE(TabTo(Expected == &ListPages ? "SourceMemo" : "SourceFileEdit"));
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_TRUE(TabTo(Expected == &ListPages ? "ResultMemo" : "ResultFileEdit"));
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    if (Expected == &ListPages) {
      EXPECT_EQ(Form->SourcePageControl->currentWidget(), Form->SrcFileTabSheet);
      EXPECT_EQ(Form->ResultPageControl->currentWidget(), Form->OutFileTabSheet);
    } else {
      // The source has a third page, from which Ctrl+PgDn turns to the first.
      EXPECT_EQ(Form->SourcePageControl->currentWidget(), Form->SrcTableTabSheet);
      ASSERT_TRUE(TabTo("TableFileEdit"));
      Key(Qt::Key_PageDown, Qt::ControlModifier);
    }
  }
  // The pages turn round: Ctrl+PgDn from the last page, Ctrl+PgUp and Ctrl+Tab from the first.
  EXPECT_EQ(Form->SourcePageControl->currentWidget(), Form->SrcListTabSheet);
  EXPECT_EQ(Form->ResultPageControl->currentWidget(), Form->OutListTabSheet);
  ASSERT_TRUE(TabTo("ResultMemo"));
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(Form->ResultPageControl->currentWidget(), Form->OutFileTabSheet);
  Key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Form->ResultPageControl->currentWidget(), Form->OutListTabSheet);
  Key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Form->ResultPageControl->currentWidget(), Form->OutFileTabSheet);
  EXPECT_EQ(Result(), u"");  // no tab character went into the list

  // The arrow keys move between the salt radio buttons.
  ASSERT_TRUE(TabTo("RadioButton1"));
  Key(Qt::Key_Down);
  EXPECT_EQ(Focused(), "RadioButton2");
  EXPECT_TRUE(Form->RadioButton2->isChecked());
  EXPECT_FALSE(Form->Edit1->isEnabled());
}

TEST_F(MainFormKeyboard, EveryButtonAndCheckBoxHasItsOwnAccelerator) {
  // Letters of every caption that carries one (buttons, check boxes, captions of boxes). There
  // are more controls than letters: two controls share one only when they stand on the two
  // pages of one page control (never shown together), or in the pairs below, where Alt+letter
  // moves between the two (same captions; Salt Length and Line Endings are both boxes).
  const std::set<std::pair<std::string, std::string>> Shared = {
      {"Label7", "Label6"}, {"SourceListLabel", "ResultListLabel"},
      {"SourceExploreButton", "ResultExploreButton"}, {"Label5", "Label2"}};
  const auto PageControlOf = [](QWidget* W) -> QWidget* {
    for (QWidget* P = W; P != nullptr; P = P->parentWidget())
      if (auto* Tabs = qobject_cast<QTabWidget*>(P)) return Tabs;
    return nullptr;
  };
  const auto PageOf = [](QWidget* W) -> QWidget* {
    for (QWidget* P = W; P != nullptr; P = P->parentWidget())
      if (P->parentWidget() != nullptr && qobject_cast<QStackedWidget*>(P->parentWidget()) != nullptr) return P;
    return nullptr;
  };
  // A control of the Table page (or the report button, shown with that page only) may also
  // share its letter with an option that is off while the Table page is the source.
  const auto OnlyWithTable = [this, &PageOf](QWidget* W) {
    return PageOf(W) == Form->SrcTableTabSheet || W == Form->TableReportButton;
  };
  std::set<QWidget*> OffWithTable;
  Form->SourcePageControl->setCurrentWidget(Form->SrcTableTabSheet);
  for (QWidget* W : Form->findChildren<QWidget*>()) {
    auto* L = qobject_cast<QLabel*>(W);
    if (!(L != nullptr && L->buddy() != nullptr ? L->buddy() : W)->isEnabled()) OffWithTable.insert(W);
  }
  Form->SourcePageControl->setCurrentWidget(Form->SrcListTabSheet);
  std::map<QChar, QWidget*> Owners;
  for (QWidget* W : Form->findChildren<QWidget*>()) {
    QString Caption;
    if (qobject_cast<QPushButton*>(W) != nullptr || qobject_cast<QCheckBox*>(W) != nullptr ||
        qobject_cast<QRadioButton*>(W) != nullptr)
      Caption = static_cast<QAbstractButton*>(W)->text();
    else if (auto* L = qobject_cast<QLabel*>(W); L != nullptr && L->buddy() != nullptr) Caption = L->text();
    else continue;
    SCOPED_TRACE(W->objectName().toStdString());
    const QKeySequence Mnemonic = QKeySequence::mnemonic(Caption);
    ASSERT_FALSE(Mnemonic.isEmpty()) << Caption.toStdString();
    const QChar Letter = Caption.at(Caption.indexOf(u'&') + 1).toUpper();
    const auto [It, New] = Owners.emplace(Letter, W);
    if (New) continue;
    QWidget* Other = It->second;
    const bool OtherPage = PageControlOf(W) != nullptr && PageControlOf(W) == PageControlOf(Other) &&
                           PageOf(W) != PageOf(Other);
    const std::string A = Other->objectName().toStdString(), B = W->objectName().toStdString();
    const bool Apart = (OnlyWithTable(W) && OffWithTable.count(Other) > 0) ||
                       (OnlyWithTable(Other) && OffWithTable.count(W) > 0);
    EXPECT_TRUE(OtherPage || Apart || Shared.count({A, B}) > 0 || Shared.count({B, A}) > 0)
        << "Alt+" << QString(Letter).toStdString() << " also belongs to " << A;
  }
  EXPECT_GE(Owners.size(), 14u);

  // Alt+letter presses a button or toggles a check box (shown pressed for a moment first, so
  // the click comes from the event loop); on a caption it goes to its box.
  SetSource(u"abc\r\n");
  Key(Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([this] { return Form->CheckBox3->isChecked(); }));
  Key(Qt::Key_G, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Result().empty(); }));
  EXPECT_EQ(Result(), u"900150983CD24FB0D6963F7D28E17F72\r\n");
  Key(Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(Focused(), "Edit3");
}

TEST_F(MainFormKeyboard, EnterInASingleLineBoxRunsGenerate) {
  Form->ComboBox1->setCurrentIndex(1);  // a salt is used: its controls are enabled
  SetSource(u"abc\r\n");
  Key(Qt::Key_D, Qt::AltModifier);  // the Delimiter box
  ASSERT_EQ(Focused(), "Edit3");
  Key(Qt::Key_Return);
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(Result(), u"900150983CD24FB0D6963F7D28E17F72\r\n");

  // A run that stops at a check leaves the focus where the check put it.
  Form->ResultLines()->Clear();
  Form->Edit2->setText(QStringLiteral("x"));
  ASSERT_TRUE(TabTo("Edit1"));
  Key(Qt::Key_Enter);
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Result(), u"");
  EXPECT_EQ(Focused(), "Edit2");
}


TEST_F(MainFormKeyboard, StartsInTheSourceListAndLettersNeverBecomeText) {
  EXPECT_EQ(Focused(), "SourceMemo");
  Type("abc");
  EXPECT_EQ(Form->SourceLines()->Text(), u"abc\r\n");

  // A letter of a control on a page not shown turns to that page; one of nothing is dropped.
  Form->SourcePageControl->setCurrentWidget(Form->SrcFileTabSheet);
  Form->ResultPageControl->setCurrentWidget(Form->OutFileTabSheet);
  Form->SourceFileEdit->setFocus();
  Key(Qt::Key_E, Qt::AltModifier);  // "&Encoding:" on this page
  EXPECT_EQ(Focused(), "SourceEncodingComboBox");
  Form->SourceFileEdit->setFocus();
  Key(Qt::Key_Q, Qt::AltModifier);
  Key(Qt::Key_I, Qt::AltModifier);  // "L&ist of strings", on the page not shown
  EXPECT_EQ(Form->SourceFileEdit->text(), QString());
  EXPECT_EQ(Form->SourcePageControl->currentWidget(), Form->SrcListTabSheet);
  EXPECT_EQ(Focused(), "SourceMemo");

  // Ctrl+Tab turns the page from a combo box of the page too.
  Form->ResultPageControl->setCurrentWidget(Form->OutListTabSheet);
  Form->ComboBox2->setFocus();
  Key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Form->ResultPageControl->currentWidget(), Form->OutFileTabSheet);
  Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Form->ResultPageControl->currentWidget(), Form->OutListTabSheet);

  // The new letters reach their boxes.
  for (const auto& [K, Name] : std::vector<std::pair<Qt::Key, std::string>>{
           {Qt::Key_K, "HmacKeyEdit"}, {Qt::Key_P, "ComboBox1"}, {Qt::Key_D, "Edit3"}}) {
    Key(K, Qt::AltModifier);
    EXPECT_EQ(Focused(), Name);
  }
}

TEST_F(MainFormKeyboard, TheTablePageTakesTheLettersOfTheOptionsItTurnsOff) {
  // From another page a letter of the Table page turns to it; there the letters of the
  // options a table has no use for go to the page's controls, and back on the List page to
  // the options again.
  Form->SourceMemo->setFocus();
  Key(Qt::Key_E, Qt::AltModifier);  // "Cl&ear" on the List page: pressed, not the table's file
  EXPECT_EQ(Form->SourcePageControl->currentWidget(), Form->SrcListTabSheet);
  Form->SourcePageControl->setCurrentWidget(Form->SrcTableTabSheet);
  for (const auto& [K, Name] : std::vector<std::pair<Qt::Key, std::string>>{{Qt::Key_E, "TableFileEdit"},
                                                                           {Qt::Key_D, "TableDelimiterComboBox"},
                                                                           {Qt::Key_A, "TableProfileComboBox"},
                                                                           {Qt::Key_U, "TableColumnsView"}}) {
    Key(K, Qt::AltModifier);
    EXPECT_EQ(Focused(), Name);
  }
  EXPECT_FALSE(Form->Edit3->isEnabled());
  EXPECT_FALSE(Form->CheckBox3->isEnabled());
  Key(Qt::Key_H, Qt::AltModifier);  // "First row is a &header", not "Lower case &HASH"
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->SrcTableTabSheet->TableHeaderCheckBox->isChecked(); }));
  EXPECT_FALSE(Form->CheckBox1->isChecked());
  Form->SourcePageControl->setCurrentWidget(Form->SrcListTabSheet);
  Key(Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(Focused(), "Edit3");
}

TEST_F(MainFormKeyboard, EveryControlHasAnAccessibleName) {
  for (QWidget* Page : {Form->SrcListTabSheet, Form->SrcFileTabSheet, static_cast<QWidget*>(Form->SrcTableTabSheet)}) {
    Form->SourcePageControl->setCurrentWidget(Page);
    for (QWidget* W : Form->findChildren<QWidget*>()) {
      if (W->focusPolicy() == Qt::NoFocus || !W->isVisibleTo(Form) || W->objectName().startsWith(QStringLiteral("qt_")))
        continue;
      QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W);
      ASSERT_NE(A, nullptr);
      EXPECT_FALSE(A->text(QAccessible::Name).trimmed().isEmpty())
          << W->metaObject()->className() << " " << W->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace ostrel::test
