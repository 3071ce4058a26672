#pragma once
// A report list view over QTreeView and a model of ours. In item mode it holds its items;
// in owner-data mode it holds only a count and asks OnData for each row it shows.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QTreeView>

#include "rtl/StringList.h"
#include "rtl/Types.h"

namespace ostrel {

class TListView;
class TListViewModel;

class TListItem {
 public:
  TListItem(TListView* Owner, int32_t Index) : FOwner(Owner), FIndex(Index) {}

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  TStringList* SubItems() { return &FSubItems; }
  const TStringList* SubItems() const { return &FSubItems; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  Pointer Data() const { return FData; }
  void SetData(Pointer Value) { FData = Value; }
  int32_t Index() const { return FIndex; }
  TListView* ListView() const { return FOwner; }
  // Repaints the item's row after its caption or sub-items changed.
  void Update();

 private:
  friend class TListView;
  TListView* FOwner;
  int32_t FIndex;
  String FCaption;
  TStringList FSubItems;
  bool FChecked = false;
  Pointer FData = nullptr;
};

class TListView : public QTreeView {
 public:
  using TLVOwnerDataEvent = std::function<void(TListView* Sender, TListItem* Item)>;

  explicit TListView(QWidget* Parent = nullptr);
  ~TListView() override;

  // Columns
  int32_t ColumnCount() const { return static_cast<int32_t>(FColumns.size()); }
  void AddColumn(const String& Caption, int32_t Width = 100);
  void ClearColumns();
  const String& ColumnCaption(int32_t Index) const { return FColumns.at(static_cast<size_t>(Index)); }

  // Items (item mode)
  int32_t ItemCount() const;
  TListItem* Item(int32_t Index) const;
  TListItem* AddItem();
  TListItem* InsertItem(int32_t Index);
  void DeleteItem(int32_t Index);
  void ClearItems();
  void BeginUpdate();
  void EndUpdate();

  // Owner-data mode: rows are filled on demand by OnData.
  bool OwnerData() const { return FOwnerData; }
  void SetOwnerData(bool Value);
  void SetItemCount(int32_t Value);  // owner-data mode
  TLVOwnerDataEvent OnData;

  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool Value);

  // The selected item (the current row), or nil.
  TListItem* Selected() const;
  void SetSelected(TListItem* Item);

 private:
  friend class TListItem;
  friend class TListViewModel;
  void ItemChanged(int32_t Index);
  void Renumber(int32_t From);
  // The item shown at Row: the stored one, or in owner-data mode a temporary one filled by OnData.
  const TListItem* RowItem(int32_t Row) const;

  std::vector<String> FColumns;
  std::vector<std::unique_ptr<TListItem>> FItems;
  bool FOwnerData = false;
  int32_t FOwnerDataCount = 0;
  bool FCheckboxes = false;
  int32_t FUpdateCount = 0;
  TListViewModel* FModel;
  mutable std::unique_ptr<TListItem> FDataItem;  // owner-data mode: the row last asked for
};

}  // namespace ostrel
