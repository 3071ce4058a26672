// Saving and restoring controls by name.
#include <gtest/gtest.h>

#include <memory>

#include "forms/ControlPersistence.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/TwofishCipher.h"
#include "ui/Events.h"
#include "ui/ListView.h"
#include "ui/MemoStrings.h"
#include "ui/QtString.h"

namespace ostrel::test {
namespace {

// Checks that the state of controls survives a trip through a settings list, and what text lies in
// the list in between. Each test creates controls as children of Window, saves them into Store or
// plants raw strings there, alters the controls and then loads, so a matching value can only have
// come from the list. gtest builds a new fixture for each test, so entry names may repeat between
// tests. Inside a test the order matters, since later steps build on entries and control states
// that earlier ones left behind.
class ControlPersistence : public testing::Test {
 protected:
  String Stored(const String& Name) { return GetStringValue(Store.Strings(), Name); }
  // Asked apart from Stored, so that a test can tell an entry that was never written or was
  // removed from one that holds some value.
  bool Has(const String& Name) { return ValueExists(Store.Strings(), Name); }

  // Owns the controls that the tests create with new: Qt deletes children along with their parent,
  // so no test deletes them itself.
  QWidget Window;
  TAppSettings Store;
};

TEST_F(ControlPersistence, EditsStorePlainOrEncipheredText) {
  auto* Edit = new TEdit(&Window);
  SaveControl(&Store, u"Name", Edit, nullptr);
  EXPECT_FALSE(Has(u"Name"));  // empty: no entry, the design text stays at loading
  // Set after the save, so the load below meets a control with text and a list without the entry,
  // and must leave the text alone.
  Edit->setText(QStringLiteral("design"));
  LoadControl(&Store, u"Name", Edit, nullptr);
  EXPECT_EQ(Edit->text(), QStringLiteral("design"));

  auto Cipher = CreatePassPhraseCipher("pass phrase");
  Edit->setText(QStringLiteral("s\u00e9cret"));
  SaveControl(&Store, u"Name", Edit, Cipher.get());
  // A copy, because the next save overwrites the entry under the same name.
  const String First = Stored(u"Name");
  // rfind with position 0 can match only at the start, which makes this a prefix test. The ":$"
  // marks enciphered text.
  EXPECT_EQ(First.rfind(u":$", 0), 0u);
  SaveControl(&Store, u"Name", Edit, Cipher.get());
  EXPECT_NE(Stored(u"Name"), First);  // a new random prefix every time
  Edit->clear();
  LoadControl(&Store, u"Name", Edit, Cipher.get());
  EXPECT_EQ(Edit->text(), QStringLiteral("s\u00e9cret"));

  // The empty text enciphered: eight random bytes only, twelve Base64 characters.
  Edit->clear();
  // Eight bytes make three Base64 groups (3 + 3 + 2 bytes) of four characters each, so 12, and the
  // ":$" mark adds 2. With a cipher an empty text therefore does get an entry, unlike the plain
  // save at the top.
  SaveControl(&Store, u"Name", Edit, Cipher.get());
  EXPECT_EQ(Stored(u"Name").size(), 2u + 12u);
  // Some text has to be there, or a load that did nothing would look like one that restored the
  // empty text.
  Edit->setText(QStringLiteral("x"));
  LoadControl(&Store, u"Name", Edit, Cipher.get());
  EXPECT_EQ(Edit->text(), QString());

  // Plain stored text loads as itself even with a cipher.
  SetStringValue(Store.Strings(), u"Name", u"plain");
  LoadControl(&Store, u"Name", Edit, Cipher.get());
  EXPECT_EQ(Edit->text(), QStringLiteral("plain"));
}

TEST_F(ControlPersistence, ALineBreakInASingleLineControlCannotWriteAnotherSetting) {
  // What a paste can leave in a line edit or an editable combo box, saved and loaded back
  // through a file: the text comes back as one line and HashType keeps its value.
  const QString Pasted[] = {QStringLiteral("x\r\nHashType=4"), QStringLiteral("x\nHashType=SHA1\r"),
                            QStringLiteral("x\rHashType=SHA1")};
  for (const QString& Text : Pasted) {
    auto* Hash = new TComboBox(&Window);
    // SHA1 and 4 are real items on purpose: a smuggled HashType line could then select them. If
    // they were missing from the list, loading would ignore the value and the check for MD5 would
    // prove nothing.
    Hash->addItems({QStringLiteral("MD5"), QStringLiteral("SHA1"), QStringLiteral("4")});
    Hash->setCurrentIndex(0);
    auto* Salt = new TEdit(&Window);
    Salt->setText(Text);
    auto* Free = new TComboBox(&Window);
    Free->setEditable(true);
    Free->setEditText(Text);
    const std::vector<TCtrlRec> Records = {CtrlRec(Hash, u"HashType", 0), CtrlRec(Salt, u"Salt", 0),
                                           CtrlRec(Free, u"Free", 0)};
    TAppSettings Saved;
    SaveControls(&Saved, Records);
    // The trip through a file is the point, since a line break inside a value only becomes a
    // separate setting once the text is split into lines again.
    const String File = Utf8Decode(testing::TempDir()) + u"ostrel-persistence.ini";
    Saved.SaveToFile(File);
    TAppSettings Loaded;
    Loaded.LoadFromFile(File);
    // One line for each of the three records. A break that reached the file would add to this
    // count.
    EXPECT_EQ(Loaded.Strings()->Count(), 3) << Text.toStdString();
    Salt->clear();
    Free->setEditText(QString());
    LoadControls(&Loaded, Records);
    EXPECT_EQ(Hash->currentText(), QStringLiteral("MD5")) << Text.toStdString();
    // Breaks are dropped and not replaced by a blank: "x\r\nHashType=4" comes back as
    // "xHashType=4".
    EXPECT_EQ(Salt->text(), QString(Text).remove(u'\r').remove(u'\n'));
    EXPECT_EQ(Free->currentText(), Salt->text());
  }
}

TEST_F(ControlPersistence, LoadingGoesOnPastAFailingControlAndRaisesItsError) {
  auto* Day = new TDateTimePicker(&Window);
  Day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  auto* Edit = new TEdit(&Window);
  // A date picker is stored in three entries, its name followed by Year, Month and Day. Each
  // number is plausible alone, but February 2023 has no day 30, so putting them together fails.
  SetStringValue(Store.Strings(), u"DayYear", u"2023");
  SetStringValue(Store.Strings(), u"DayMonth", u"2");
  SetStringValue(Store.Strings(), u"DayDay", u"30");
  SetStringValue(Store.Strings(), u"Name", u"after");
  // The failing record stands first, so the edit's text can arrive only if loading carries on
  // after the error and raises it at the end.
  EXPECT_THROW(LoadControls(&Store, {CtrlRec(Day, u"Day", 0), CtrlRec(Edit, u"Name", 0)}), EConvertError);
  EXPECT_EQ(Edit->text(), QStringLiteral("after"));
}

TEST_F(ControlPersistence, PassPhraseFormsRoundTrip) {
  auto* Edit = new TEdit(&Window);
  auto* Plain = new TEdit(&Window);
  Edit->setText(QStringLiteral("hidden"));
  Plain->setText(QStringLiteral("open"));
  // The option is set for each record, so one pass phrase call handles enciphered and plain
  // controls together. The record with a null control must be passed over both when saving and
  // when loading.
  const std::vector<TCtrlRec> Records = {CtrlRec(Edit, u"Secret", csoEncrypted), CtrlRec(Plain, u"Open", 0),
                                         CtrlRec(nullptr, u"Nothing", 0)};
  SaveControls(&Store, RawByteString("phrase"), Records);
  // Without csoEncrypted the text stays readable although a pass phrase was given.
  EXPECT_EQ(Stored(u"Open"), u"open");
  EXPECT_EQ(Stored(u"Secret").rfind(u":$", 0), 0u);
  Edit->clear();
  Plain->clear();
  LoadControls(&Store, RawByteString("phrase"), Records);
  EXPECT_EQ(Edit->text(), QStringLiteral("hidden"));
  EXPECT_EQ(Plain->text(), QStringLiteral("open"));
}

TEST_F(ControlPersistence, DropDownListCallsItsClickHandlerOnlyForAChange) {
  auto* Combo = new TComboBox(&Window);
  Combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
  Combo->setCurrentIndex(0);
  int Clicks = 0;
  SetOnClick(Combo, [&](QObject* Sender) {
    EXPECT_EQ(Sender, Combo);
    ++Clicks;
  });
  // Differs from "One" only in case and names the item already selected, so nothing changes and
  // the handler stays silent.
  SetStringValue(Store.Strings(), u"Pick", u"one");
  LoadControl(&Store, u"Pick", Combo, nullptr);
  EXPECT_EQ(Clicks, 0);
  SetStringValue(Store.Strings(), u"Pick", u"TWO");
  LoadControl(&Store, u"Pick", Combo, nullptr);
  EXPECT_EQ(Combo->currentIndex(), 1);
  EXPECT_EQ(Clicks, 1);
  // No such item: the selection stays at 1 instead of being cleared.
  SetStringValue(Store.Strings(), u"Pick", u"Three");
  LoadControl(&Store, u"Pick", Combo, nullptr);
  EXPECT_EQ(Combo->currentIndex(), 1);

  // With nothing selected, saving has to remove the entry; "Three" is still stored under this name
  // from the step above.
  Combo->setCurrentIndex(-1);
  SaveControl(&Store, u"Pick", Combo, nullptr);
  EXPECT_FALSE(Has(u"Pick"));
}

TEST_F(ControlPersistence, CheckBoxRunsItsHandlerWhenTheStateChanges) {
  auto* Check = new TCheckBox(&Window);
  int Clicks = 0;
  SetOnClick(Check, [&](QObject*) { ++Clicks; });
  // A new check box is unchecked, so "0" is no change and must not reach the handler.
  SetStringValue(Store.Strings(), u"On", u"0");
  LoadControl(&Store, u"On", Check, nullptr);
  EXPECT_EQ(Clicks, 0);
  SetStringValue(Store.Strings(), u"On", u"1");
  LoadControl(&Store, u"On", Check, nullptr);
  EXPECT_TRUE(Check->isChecked());
  EXPECT_EQ(Clicks, 1);
  // Neither "0" nor "1", so the box keeps its state. The save below then replaces this text with
  // "1".
  SetStringValue(Store.Strings(), u"On", u"maybe");
  LoadControl(&Store, u"On", Check, nullptr);
  EXPECT_TRUE(Check->isChecked());
  SaveControl(&Store, u"On", Check, nullptr);
  EXPECT_EQ(Stored(u"On"), u"1");
}

TEST_F(ControlPersistence, CheckListStoresCheckedPositions) {
  auto* List = new TCheckListBox(&Window);
  for (int i = 0; i < 5; ++i) {
    auto* Item = new QListWidgetItem(QString::number(i), List);
    Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
    // Item 4 starts checked and is absent from the stored list, so loading must also clear marks,
    // not just set them.
    Item->setCheckState(i == 4 ? Qt::Checked : Qt::Unchecked);
  }
  // Of the four parts only 0 and 2 count: the blank before 2 is tolerated, x is no number and 9
  // lies beyond the five items.
  SetStringValue(Store.Strings(), u"Checks", u"0, 2,x,9");
  LoadControl(&Store, u"Checks", List, nullptr);
  // Saving again turns the marks back into text, which shows in one comparison exactly which items
  // were checked.
  SaveControl(&Store, u"Checks", List, nullptr);
  EXPECT_EQ(Stored(u"Checks"), u"0,2");
  for (int i = 0; i < 5; ++i) List->item(i)->setCheckState(Qt::Unchecked);
  SaveControl(&Store, u"Checks", List, nullptr);
  EXPECT_FALSE(Has(u"Checks"));
}

TEST_F(ControlPersistence, MemoAndPagesRoundTrip) {
  auto* Memo = new TMemo(&Window);
  TMemoStrings Lines(Memo);
  // Three lines with an empty one in the middle. It gets no entry of its own; the count in LinesN
  // is what brings it back.
  Lines.SetText(u"a\r\n\r\nb\r\n");
  SaveControl(&Store, u"Lines", Memo, nullptr);
  EXPECT_EQ(Stored(u"LinesN"), u"3");
  EXPECT_FALSE(Has(u"Lines2"));
  Lines.Clear();
  LoadControl(&Store, u"Lines", Memo, nullptr);
  EXPECT_EQ(Lines.Text(), u"a\r\n\r\nb\r\n");
  Lines.Clear();
  SaveControl(&Store, u"Lines", Memo, nullptr);
  // An empty memo differs from an empty edit: its save still records the line count, so loading
  // must wipe this text.
  Lines.SetText(u"x");
  LoadControl(&Store, u"Lines", Memo, nullptr);
  EXPECT_EQ(Lines.Count(), 0);

  auto* Pages = new TPageControl(&Window);
  Pages->addTab(new QWidget, QStringLiteral("A"));
  Pages->addTab(new QWidget, QStringLiteral("B"));
  Pages->setCurrentIndex(1);
  SaveControl(&Store, u"Page", Pages, nullptr);
  EXPECT_EQ(Stored(u"Page"), u"1");
  // Two pages have the indexes 0 and 1, so 2 is out of range and the current page stays.
  SetStringValue(Store.Strings(), u"Page", u"2");
  LoadControl(&Store, u"Page", Pages, nullptr);
  EXPECT_EQ(Pages->currentIndex(), 1);
  SetStringValue(Store.Strings(), u"Page", u"0");
  LoadControl(&Store, u"Page", Pages, nullptr);
  EXPECT_EQ(Pages->currentIndex(), 0);
}

TEST_F(ControlPersistence, ListViewItemsRoundTripWithinItsColumns) {
  auto* View = new TListView(&Window);
  View->AddColumn(u"Name");
  View->AddColumn(u"Size");
  TListItem* A = View->AddItem();
  A->SetCaption(u"a");
  A->SubItems()->Add(u"1");
  // One more than the two columns can show, since the caption fills the first. Saving keeps it,
  // loading drops it.
  A->SubItems()->Add(u"extra");
  View->AddItem();  // no caption: not restored
  SaveControl(&Store, u"Files", View, nullptr);
  EXPECT_EQ(Stored(u"FilesN"), u"2");
  // Row and sub-item both count from 1 here, so this is the second sub-item of the first row.
  EXPECT_EQ(Stored(u"Files1:2"), u"extra");

  auto* Loaded = new TListView(&Window);
  Loaded->AddColumn(u"Name");
  Loaded->AddColumn(u"Size");
  LoadControl(&Store, u"Files", Loaded, nullptr);
  ASSERT_EQ(Loaded->ItemCount(), 1);
  EXPECT_EQ(Loaded->Item(0)->Caption(), u"a");
  EXPECT_EQ(Loaded->Item(0)->SubItems()->Count(), 1);
  EXPECT_EQ(Loaded->Item(0)->SubItems()->Get(0), u"1");
}

TEST_F(ControlPersistence, RadioButtonsByCaptionOrPosition) {
  auto* One = new TRadioButton(QStringLiteral("One"), &Window);
  auto* Two = new TRadioButton(QStringLiteral("Two"), &Window);
  One->setChecked(true);
  int TwoClicks = 0;
  SetOnClick(Two, [&](QObject*) { ++TwoClicks; });

  // The last argument chooses what is stored: true for the position, false for the caption. The
  // null entry must do no harm; One sits at index 1 of this list.
  SaveRadioButtons(&Store, {nullptr, One, Two}, u"R", true);
  EXPECT_EQ(Stored(u"R"), u"1");
  SetStringValue(Store.Strings(), u"R", u"two");  // captions compare exactly
  LoadRadioButtons(&Store, {One, Two}, u"R", false);
  EXPECT_TRUE(One->isChecked());
  SetStringValue(Store.Strings(), u"R", u"Two");
  LoadRadioButtons(&Store, {One, Two}, u"R", false);
  EXPECT_TRUE(Two->isChecked());
  // Radio buttons under one parent exclude each other in Qt, so checking Two clears One.
  EXPECT_FALSE(One->isChecked());
  EXPECT_EQ(TwoClicks, 1);
  SaveRadioButtons(&Store, {One, Two}, u"R", false);
  EXPECT_EQ(Stored(u"R"), u"Two");
}

}  // namespace
}  // namespace ostrel::test
