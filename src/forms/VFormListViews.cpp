// List view helpers of the window base class: rows kept as name=value entries, and the
// item, check, selection and deletion services of windows that edit lists.
#include <algorithm>

#include <QItemSelectionModel>

#include "forms/VForm.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

// Stores list view rows as name=value text, reads them back, and edits, checks, selects and
// deletes items. SaveListView and LoadListView build their keys with the same RowName and
// CheckedName and pass values through EncodeValue and DecodeValue, so each pair must change
// together. Stored rows count from 1, while the view counts from 0. Methods that add, rewrite or
// delete items do so inside InUpdate, and those that act on the selection find it through
// SelectedRows.
const char16_t* const SConfirmDelete = u"Delete \"%s\".\"\r\n\r\nAre you sure?";
const char16_t* const SAlreadyExists = u"%s \"%s\" already exists.";

// Rows selected, in ascending order.
std::vector<int32_t> SelectedRows(TListView* ListView) {
  std::vector<int32_t> Rows;
  for (const QModelIndex& Index : ListView->selectionModel()->selectedRows(0)) Rows.push_back(Index.row());
  // The selection model promises no order, yet FirstSelected takes the front and DeleteSelected
  // walks from the back.
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

// The first selected item, or nil.
TListItem* FirstSelected(TListView* ListView) {
  const std::vector<int32_t> Rows = SelectedRows(ListView);
  if (!Rows.empty()) return ListView->Item(Rows.front());
  // Reached when the selection model reports no full row; the view's own selected item, which may
  // be null, is used then.
  return ListView->Selected();
}

void SelectRow(TListView* ListView, int32_t Row, bool Selected) {
  const QModelIndex Index = ListView->model()->index(Row, 0);
  // Adds or removes this row alone and leaves the selection of the others as it was.
  ListView->selectionModel()->select(Index, (Selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                QItemSelectionModel::Rows);
}

void InvalidateRow(TListView* ListView, int32_t Row) {
  // The check lets callers pass -1 for no row, or an index that a deletion has left past the end.
  if (Row >= 0 && Row < ListView->ItemCount())
    ListView->viewport()->update(ListView->visualRect(ListView->model()->index(Row, 0)));
}

// Runs Proc inside the items' update bracket, ending it also when an error passes.
template <typename F>
void InUpdate(TListView* ListView, F Proc) {
  ListView->BeginUpdate();
  try {
    Proc();
  } catch (...) {
    ListView->EndUpdate();
    throw;
  }
  ListView->EndUpdate();
}

// For the name Users, the caption of the first row is kept as "Users[1][0]", its second column as
// "Users[1][1]" and its check mark as "UsersChecked[1]".
String RowName(const String& AName, int32_t Row, int32_t Column) {
  return AName + u"[" + IntToStr(Row) + u"][" + IntToStr(Column) + u"]";
}

String CheckedName(const String& AName, int32_t Row) { return AName + u"Checked[" + IntToStr(Row) + u"]"; }

}  // namespace

// Keeps a value on one line of the string list. The backslash is doubled as well: without that,
// "C:\new" would come back from DecodeValue with a line break in place of "\n".
String TVForm::EncodeValue(const String& AValue) {
  String Result;
  Result.reserve(AValue.size());
  for (Char C : AValue) {
    switch (C) {
      case u'\t': Result += u"\\t"; break;
      case u'\n': Result += u"\\n"; break;
      case u'\r': Result += u"\\r"; break;
      case u'\\': Result += u"\\\\"; break;
      default: Result += C;
    }
  }
  return Result;
}

String TVForm::DecodeValue(const String& AValue) {
  String Result;
  Result.reserve(AValue.size());
  for (size_t i = 0; i < AValue.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept.
    if (AValue[i] != u'\\' || i + 1 == AValue.size()) {
      Result += AValue[i];
      continue;
    }
    const Char Next = AValue[++i];
    // Any other escaped character stands for itself, which also turns a doubled backslash back
    // into one.
    Result += Next == u'n' ? u'\n' : Next == u'r' ? u'\r' : Next == u't' ? u'\t' : Next;
  }
  return Result;
}

void TVForm::SaveListView(TListView* ListView, TStringList* lst, const String& AName) {
  const int32_t Rows = ListView->ItemCount();
  for (int32_t Row = 1; Row <= Rows; ++Row) {
    TListItem* Item = ListView->Item(Row - 1);
    lst->SetValues(RowName(AName, Row, 0), EncodeValue(Item->Caption()));
    for (int32_t j = 1; j < ListView->ColumnCount(); ++j) {
      // Column j lives in subitem j - 1, so a row with fewer subitems ends here and its remaining
      // columns are not written.
      if (Item->SubItems()->Count() < j) break;
      lst->SetValues(RowName(AName, Row, j), EncodeValue(Item->SubItems()->Get(j - 1)));
    }
    if (ListView->Checkboxes()) lst->SetValues(CheckedName(AName, Row), Item->Checked() ? u"1" : u"0");
  }
  // The count tells LoadListView where to stop: if five rows were stored earlier and three now,
  // the entries left for rows 4 and 5 are not read.
  lst->SetValues(AName + u"N", IntToStr(Rows));
}

// Rows are added after those already in the view, which is not cleared first.
void TVForm::LoadListView(TListView* ListView, TStringList* lst, const String& AName) {
  InUpdate(ListView, [&] {
    int32_t Rows = 0;
    // A missing or unreadable count loads no rows.
    if (!TryStrToInt(lst->Values(AName + u"N"), Rows)) Rows = 0;
    for (int32_t Row = 1; Row <= Rows; ++Row) {
      const String Caption = DecodeValue(lst->Values(RowName(AName, Row, 0)));
      // A row without a caption is skipped, so later rows can land at a lower index than they were
      // saved from.
      if (Caption.empty()) continue;
      TListItem* Item = ListView->AddItem();
      Item->SetCaption(Caption);
      for (int32_t j = 1; j < ListView->ColumnCount(); ++j)
        Item->SubItems()->Add(DecodeValue(lst->Values(RowName(AName, Row, j))));
      // Only "1" checks the item; a missing entry leaves it unchecked.
      if (ListView->Checkboxes()) Item->SetChecked(lst->Values(CheckedName(AName, Row)) == u"1");
    }
  });
}

// Adds one row and selects it. Columns without a value get an empty text, values beyond the last
// column are ignored, and an empty AValues adds nothing and returns null.
TListItem* TVForm::AddListItem(TListView* ListView, const std::vector<String>& AValues) {
  if (AValues.empty()) return nullptr;
  TListItem* Item = nullptr;
  InUpdate(ListView, [&] {
    Item = ListView->AddItem();
    Item->SetCaption(AValues[0]);
    for (int32_t j = 1; j < ListView->ColumnCount(); ++j)
      Item->SubItems()->Add(static_cast<size_t>(j) < AValues.size() ? AValues[static_cast<size_t>(j)] : String());
  });
  ListView->SetSelected(Item);
  return Item;
}

// Rewrites only the first selected row, however many are selected.
void TVForm::UpdateSelected(TListView* ListView, const std::vector<String>& AValues) {
  TListItem* Item = FirstSelected(ListView);
  if (AValues.empty() || Item == nullptr) return;
  InUpdate(ListView, [&] {
    Item->SetCaption(AValues[0]);
    TStringList* Sub = Item->SubItems();
    for (int32_t j = 1; j < ListView->ColumnCount(); ++j) {
      if (static_cast<size_t>(j) < AValues.size()) {
        // Subitem j - 1 exists only when the count is at least j; otherwise it has to be appended.
        // With three columns, values {a, b} and one subitem, that subitem becomes b and an empty
        // one is added for the last column.
        if (Sub->Count() >= j)
          Sub->Put(j - 1, AValues[static_cast<size_t>(j)]);
        else
          Sub->Add(AValues[static_cast<size_t>(j)]);
      } else if (Sub->Count() < j) {
        Sub->Add(String());
      }
    }
  });
}

// Returns the index of the first match, or -1 when there is none.
int32_t TVForm::FindListItem(TListView* ListView, const String& ACaption, bool Insensitive) {
  for (int32_t i = 0; i < ListView->ItemCount(); ++i) {
    const String& Caption = ListView->Item(i)->Caption();
    if (Insensitive ? CompareText(Caption, ACaption) == 0 : Caption == ACaption) return i;
  }
  return -1;
}

bool TVForm::DeleteSelected(TListView* ListView, const String& AConfirmTitle) {
  TListItem* Item = FirstSelected(ListView);
  if (Item == nullptr) return false;
  if (!Confirm(AConfirmTitle, SConfirmDelete, std::vector<FormatArg>{Item->Caption()})) return false;
  // Read before the deletion, because the item is gone afterwards and its place decides what is
  // selected next.
  const int32_t Index = Item->Index();
  std::vector<int32_t> Rows = SelectedRows(ListView);
  if (Rows.empty()) Rows.push_back(Index);
  InUpdate(ListView, [&] {
    // Deletes from the highest row down so that the remaining indexes stay valid. With rows 1 and
    // 3, removing 1 first would make 3 point at the former row 4.
    for (auto It = Rows.rbegin(); It != Rows.rend(); ++It) ListView->DeleteItem(*It);
  });
  // Selects the row that moved into the first deleted place, else the one before it, else nothing.
  // Deleting rows 1 and 3 of five selects the former row 2; deleting the last of five selects
  // index 3.
  if (Index < ListView->ItemCount())
    ListView->SetSelected(ListView->Item(Index));
  else if (Index > 0 && Index - 1 < ListView->ItemCount())
    ListView->SetSelected(ListView->Item(Index - 1));
  else
    ListView->SetSelected(nullptr);
  return true;
}

void TVForm::FillCheckedListView(TListView* ListView, TStringList* ACheckedItems, TStringList* AAllItems) {
  InUpdate(ListView, [&] {
    ListView->ClearItems();
    for (int32_t i = 0; i < AAllItems->Count(); ++i) {
      TListItem* Item = ListView->AddItem();
      Item->SetCaption(AAllItems->Get(i));
      // Items are matched by text, so an entry of ACheckedItems that is absent from AAllItems has
      // no effect.
      Item->SetChecked(ACheckedItems->IndexOf(AAllItems->Get(i)) >= 0);
    }
  });
}

void TVForm::GetAllListItems(TListView* ListView, TStringList* AAllItems) {
  AAllItems->Clear();
  for (int32_t i = 0; i < ListView->ItemCount(); ++i) AAllItems->Add(ListView->Item(i)->Caption());
}

void TVForm::GetCheckedListItems(TListView* ListView, TStringList* ACheckedItems) {
  ACheckedItems->Clear();
  for (int32_t i = 0; i < ListView->ItemCount(); ++i)
    if (ListView->Item(i)->Checked()) ACheckedItems->Add(ListView->Item(i)->Caption());
}

void TVForm::DeleteAllListItems(TListView* ListView) {
  InUpdate(ListView, [&] {
    for (int32_t i = ListView->ItemCount() - 1; i >= 0; --i) ListView->DeleteItem(i);
  });
}

void TVForm::DeleteCheckedListItems(TListView* ListView) {
  InUpdate(ListView, [&] {
    // Going backwards, a deletion shifts only rows that have already been looked at.
    for (int32_t i = ListView->ItemCount() - 1; i >= 0; --i)
      if (ListView->Item(i)->Checked()) ListView->DeleteItem(i);
  });
}

void TVForm::CheckAllListItems(TListView* ListView) {
  for (int32_t i = 0; i < ListView->ItemCount(); ++i) ListView->Item(i)->SetChecked(true);
}

void TVForm::UnCheckAllListItems(TListView* ListView) {
  for (int32_t i = 0; i < ListView->ItemCount(); ++i) ListView->Item(i)->SetChecked(false);
}

void TVForm::SelectAllListItems(TListView* ListView) {
  for (int32_t i = 0; i < ListView->ItemCount(); ++i) SelectRow(ListView, i, true);
}

void TVForm::UnSelectAllListItems(TListView* ListView) {
  for (int32_t i = 0; i < ListView->ItemCount(); ++i) SelectRow(ListView, i, false);
}

int32_t TVForm::CheckedCount(TListView* ListView) {
  int32_t Count = 0;
  for (int32_t i = 0; i < ListView->ItemCount(); ++i)
    if (ListView->Item(i)->Checked()) ++Count;
  return Count;
}

int32_t TVForm::CheckedCount(TCheckListBox* ListBox) {
  int32_t Count = 0;
  for (int i = 0; i < ListBox->count(); ++i)
    if (ListBox->item(i)->checkState() == Qt::Checked) ++Count;
  return Count;
}

// ItemIndex is the row being edited, which may keep its own caption. With -1, as for a new item,
// any match is refused.
bool TVForm::CheckListItemNotExists(TListView* ListView, int32_t ItemIndex, const String& ACaption, bool Insensitive,
                                    const String& AName) {
  const int32_t Found = FindListItem(ListView, ACaption, Insensitive);
  if (Found < 0 || Found == ItemIndex) return true;
  Warning(SAlreadyExists, std::vector<FormatArg>{AName, ACaption});
  return false;
}

bool TVForm::CheckListItemsChecked(TListView* ListView, const String& AWarning) {
  if (CheckedCount(ListView) > 0) return true;
  // An empty AWarning makes the check fail without a box.
  if (!AWarning.empty()) Warning(AWarning);
  return false;
}

// Ignores the item and state passed in and asks the view for its current selection.
// SelectedItemIndex is the caller's memory of the last selected row, -1 for none; when it changes,
// the row that lost the selection is repainted.
void TVForm::ListViewSelectItem(TListView* ListView, int32_t& SelectedItemIndex, TListItem*, bool) {
  const TListItem* Current = ListView->Selected();
  const int32_t Index = Current != nullptr ? Current->Index() : -1;
  if (Index == SelectedItemIndex) return;
  InvalidateRow(ListView, SelectedItemIndex);
  SelectedItemIndex = Index;
}

void TVForm::ListViewChange(QObject* Sender, TListItem* Item, int32_t) {
  // The cast gives null for a null sender or one that is not a list view, and the event is then
  // ignored.
  auto* ListView = dynamic_cast<TListView*>(Sender);
  if (Item != nullptr && ListView != nullptr) InvalidateRow(ListView, Item->Index());
}

}  // namespace ostrel
