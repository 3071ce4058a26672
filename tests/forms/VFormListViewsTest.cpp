// List view helpers of the window base class: stored rows, items, checks and deletion.
#include <gtest/gtest.h>

#include "forms/VForm.h"
#include "rtl/StringList.h"
#include "ui/TestDialogService.h"

namespace ostrel::test {
namespace {

// Checks the TVForm helpers that store list view rows as text, that add, change, find and delete
// items, and that set or read check marks. The fixture's Fill builds a view from rows of strings
// and Captions reads its first column back, so a test can compare content and order in one step.
// Helpers that ask or warn put their message into Boxes, whose MessageAnswer decides whether a
// question is accepted. TListForm gives the window a known caption, which the warnings use as
// their title.
class TListForm : public TVForm {
 public:
  TListForm() { SetCaption(u"Hosts window"); }
};

class VFormListViews : public testing::Test {
 protected:
  // A view with the given columns and rows of {caption, sub-items...}.
  static void Fill(TListView& View, int Columns, const std::vector<std::vector<String>>& Rows, bool Checkboxes) {
    for (int c = 0; c < Columns; ++c) View.AddColumn(u"C" + IntToStr(c));
    View.SetCheckboxes(Checkboxes);
    for (const auto& Row : Rows) {
      TListItem* Item = View.AddItem();
      // The first string is the caption, so a row needs at least one entry, even if that is empty.
      Item->SetCaption(Row[0]);
      // Sub-items count from 0 without the caption: Row[1] is read back as SubItems()->Get(0).
      for (size_t j = 1; j < Row.size(); ++j) Item->SubItems()->Add(Row[j]);
    }
  }
  static std::vector<String> Captions(TListView& View) {
    std::vector<String> Result;
    for (int32_t i = 0; i < View.ItemCount(); ++i) Result.push_back(View.Item(i)->Caption());
    return Result;
  }
  TRecordingDialogService Boxes;
  TListForm Form;
};

TEST_F(VFormListViews, ValuesEncodeOntoOneLineAndBack) {
  const String Value = u"a\tb\r\nc\\d";
  EXPECT_EQ(TVForm::EncodeValue(Value), u"a\\tb\\r\\nc\\\\d");
  EXPECT_EQ(TVForm::DecodeValue(TVForm::EncodeValue(Value)), Value);
  EXPECT_EQ(TVForm::DecodeValue(u"end\\"), u"end\\");
  EXPECT_EQ(TVForm::DecodeValue(u"\\x\\\\n"), u"x\\n");
}

TEST_F(VFormListViews, SavedRowsLoadBackWithTheirChecks) {
  TListView Source;
  Fill(Source, 2, {{u"alpha", u"1\t2"}, {u"", u"lost"}, {u"gamma", u"3"}}, true);
  Source.Item(0)->SetChecked(true);
  Source.Item(2)->SetChecked(true);
  TStringList Store;
  Store.Add(u"Hosts[9][0]=left from a longer list");
  Form.SaveListView(&Source, &Store, u"Hosts");
  EXPECT_EQ(Store.Values(u"HostsN"), u"3");
  EXPECT_EQ(Store.Values(u"Hosts[1][1]"), u"1\\t2");
  EXPECT_EQ(Store.Values(u"HostsChecked[1]"), u"1");
  EXPECT_EQ(Store.Values(u"HostsChecked[2]"), u"0");
  EXPECT_EQ(Store.IndexOfName(u"Hosts[2][0]"), -1);  // an empty caption has no entry

  TListView Target;
  Fill(Target, 2, {{u"existing", u"x"}}, true);
  Form.LoadListView(&Target, &Store, u"Hosts");
  EXPECT_EQ(Captions(Target), (std::vector<String>{u"existing", u"alpha", u"gamma"}));
  EXPECT_EQ(Target.Item(1)->SubItems()->Get(0), u"1\t2");
  EXPECT_TRUE(Target.Item(1)->Checked());
  EXPECT_TRUE(Target.Item(2)->Checked());
  EXPECT_FALSE(Target.Item(0)->Checked());
}

TEST_F(VFormListViews, MissingOrMalformedCountLoadsNothing) {
  for (const String& Count : {String(), String(u"many")}) {
    TStringList Store;
    Store.Add(u"Hosts[1][0]=alpha");
    if (!Count.empty()) Store.Add(u"HostsN=" + Count);
    TListView View;
    Fill(View, 1, {}, false);
    Form.LoadListView(&View, &Store, u"Hosts");
    EXPECT_EQ(View.ItemCount(), 0);
  }
}

TEST_F(VFormListViews, AddUpdateAndFindItems) {
  TListView View;
  Fill(View, 3, {{u"Alpha", u"a1", u"a2"}}, false);
  TListItem* Added = TVForm::AddListItem(&View, {u"Beta"});
  ASSERT_NE(Added, nullptr);
  EXPECT_EQ(Added->SubItems()->Count(), 2);
  EXPECT_EQ(View.Selected(), Added);
  EXPECT_EQ(TVForm::AddListItem(&View, {}), nullptr);

  View.SetSelected(View.Item(0));
  TVForm::UpdateSelected(&View, {u"Alpha2", u"new"});
  EXPECT_EQ(View.Item(0)->Caption(), u"Alpha2");
  EXPECT_EQ(View.Item(0)->SubItems()->Get(0), u"new");
  EXPECT_EQ(View.Item(0)->SubItems()->Get(1), u"a2");

  EXPECT_EQ(TVForm::FindListItem(&View, u"BETA", true), 1);
  EXPECT_EQ(TVForm::FindListItem(&View, u"BETA", false), -1);
}

TEST_F(VFormListViews, DeleteSelectedAsksAndSelectsANeighbour) {
  TListView View;
  Fill(View, 1, {{u"a"}, {u"b"}, {u"c"}}, false);
  View.SetSelected(View.Item(2));
  Boxes.MessageAnswer = false;
  EXPECT_FALSE(Form.DeleteSelected(&View, u"Delete host"));
  EXPECT_EQ(View.ItemCount(), 3);
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Title, u"Delete host");
  EXPECT_EQ(Boxes.Messages[0].Text, u"Delete \"c\".\"\r\n\r\nAre you sure?");

  Boxes.MessageAnswer = true;
  EXPECT_TRUE(Form.DeleteSelected(&View, u"Delete host"));
  EXPECT_EQ(Captions(View), (std::vector<String>{u"a", u"b"}));
  ASSERT_NE(View.Selected(), nullptr);
  EXPECT_EQ(View.Selected()->Caption(), u"b");

  View.SetSelected(View.Item(0));
  EXPECT_TRUE(Form.DeleteSelected(&View, u"Delete host"));
  EXPECT_EQ(View.Selected()->Caption(), u"b");
  EXPECT_TRUE(Form.DeleteSelected(&View, u"Delete host"));
  EXPECT_EQ(View.Selected(), nullptr);
  EXPECT_FALSE(Form.DeleteSelected(&View, u"Delete host"));
}

TEST_F(VFormListViews, CheckedListsFillAndReadBack) {
  TListView View;
  Fill(View, 1, {{u"stale"}}, true);
  TStringList All, Checked;
  All.SetText(u"one\r\ntwo\r\nthree\r\n");
  Checked.SetText(u"THREE\r\none\r\n");
  TVForm::FillCheckedListView(&View, &Checked, &All);
  EXPECT_EQ(TVForm::CheckedCount(&View), 2);  // the list's own look-up ignores case
  TStringList Out;
  TVForm::GetCheckedListItems(&View, &Out);
  ASSERT_EQ(Out.Count(), 2);
  EXPECT_EQ(Out.Get(0), u"one");
  EXPECT_EQ(Out.Get(1), u"three");
  TVForm::GetAllListItems(&View, &Out);
  EXPECT_EQ(Out.Count(), 3);

  TVForm::DeleteCheckedListItems(&View);
  EXPECT_EQ(Captions(View), std::vector<String>{u"two"});
  TVForm::CheckAllListItems(&View);
  EXPECT_EQ(TVForm::CheckedCount(&View), 1);
  TVForm::UnCheckAllListItems(&View);
  EXPECT_EQ(TVForm::CheckedCount(&View), 0);
  TVForm::DeleteAllListItems(&View);
  EXPECT_EQ(View.ItemCount(), 0);

  TCheckListBox Box;
  for (int i = 0; i < 3; ++i) {
    auto* Item = new QListWidgetItem(QStringLiteral("x"), &Box);
    Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
    Item->setCheckState(i == 1 ? Qt::Checked : Qt::Unchecked);
  }
  EXPECT_EQ(TVForm::CheckedCount(&Box), 1);
}

TEST_F(VFormListViews, InputChecksWarnWithTheWindowCaption) {
  TListView View;
  Fill(View, 1, {{u"alpha"}, {u"beta"}}, true);
  EXPECT_TRUE(Form.CheckListItemNotExists(&View, 0, u"ALPHA", true, u"Host"));
  EXPECT_TRUE(Form.CheckListItemNotExists(&View, 1, u"gamma", true, u"Host"));
  EXPECT_TRUE(Boxes.Messages.empty());
  EXPECT_FALSE(Form.CheckListItemNotExists(&View, 1, u"alpha", false, u"Host"));
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Text, u"Host \"alpha\" already exists.");
  EXPECT_EQ(Boxes.Messages[0].Title, u"Hosts window");

  EXPECT_FALSE(Form.CheckListItemsChecked(&View, u""));
  EXPECT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_FALSE(Form.CheckListItemsChecked(&View, u"Please, check a host"));
  EXPECT_EQ(Boxes.Messages.back().Text, u"Please, check a host");
  View.Item(1)->SetChecked(true);
  EXPECT_TRUE(Form.CheckListItemsChecked(&View, u"Please, check a host"));
}

TEST_F(VFormListViews, SelectionHelpers) {
  TListView View;
  Fill(View, 1, {{u"a"}, {u"b"}}, false);
  View.setSelectionMode(QAbstractItemView::ExtendedSelection);
  TVForm::SelectAllListItems(&View);
  EXPECT_EQ(View.selectionModel()->selectedRows().size(), 2);
  TVForm::UnSelectAllListItems(&View);
  EXPECT_TRUE(View.selectionModel()->selectedRows().isEmpty());

  int32_t Remembered = -1;
  View.SetSelected(View.Item(1));
  Form.ListViewSelectItem(&View, Remembered, nullptr, true);
  EXPECT_EQ(Remembered, 1);
  View.SetSelected(nullptr);
  Form.ListViewSelectItem(&View, Remembered, nullptr, false);
  EXPECT_EQ(Remembered, -1);
}

}  // namespace
}  // namespace ostrel::test
