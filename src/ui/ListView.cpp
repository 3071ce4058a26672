/*
 * Shows rows in a Qt view through a private model that keeps no rows itself and asks the view for
 * its counts, captions and check states. Changes travel the other way: the view's methods alter
 * their own data and tell the model, which signals Qt. While FUpdateCount is above zero, signals
 * for single items are held back, and the last EndUpdate resets the model instead. In owner-data
 * mode a row exists only as one temporary item, which the next read replaces.
 */
#include "ui/ListView.h"

#include "rtl/SysUtils.h"
#include "ui/QtString.h"

namespace ostrel {

class TListViewModel : public QAbstractTableModel {
 public:
  // The view becomes the model's QObject parent and so deletes it.
  explicit TListViewModel(TListView* View) : QAbstractTableModel(View), FView(View) {}

  // The list is flat: a valid parent is itself a row, and rows have no children.
  int rowCount(const QModelIndex& Parent) const override {
    return Parent.isValid() ? 0 : FView->ItemCount();
  }
  // At least one column is reported, so captions still show before a column is added.
  int columnCount(const QModelIndex& Parent) const override {
    return Parent.isValid() ? 0 : std::max(1, FView->ColumnCount());
  }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!Index.isValid()) return {};
    const TListItem* Item = FView->RowItem(Index.row());
    if (Item == nullptr) return {};
    if (Role == Qt::DisplayRole) {
      if (Index.column() == 0) return ToQString(Item->Caption());
      // Column 0 is the caption, so column 2 reads sub-item 1; a row with fewer sub-items shows an
      // empty cell.
      const int32_t Sub = Index.column() - 1;
      return Sub < Item->SubItems()->Count() ? ToQString(Item->SubItems()->GetRef(Sub)) : QString();
    }
    if (Role == Qt::CheckStateRole && Index.column() == 0 && FView->Checkboxes())
      return Item->Checked() ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override {
    // A tick on an owner-data row is refused, since it would land in a temporary item and be lost.
    if (Role != Qt::CheckStateRole || Index.column() != 0 || FView->OwnerData()) return false;
    // SetChecked leads to dataChanged through ItemChanged, so no signal is sent here.
    FView->Item(Index.row())->SetChecked(Value.toInt() == Qt::Checked);
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& Index) const override {
    Qt::ItemFlags F = QAbstractTableModel::flags(Index);
    if (Index.column() == 0 && FView->Checkboxes()) F |= Qt::ItemIsUserCheckable;
    return F;
  }
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section < FView->ColumnCount())
      return ToQString(FView->ColumnCaption(Section));
    return {};
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::beginRemoveRows;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::endRemoveRows;
  void RowChanged(int Row) { emit dataChanged(index(Row, 0), index(Row, columnCount({}) - 1)); }

 private:
  TListView* FView;
};

void TListItem::SetCaption(const String& Value) {
  FCaption = Value;
  Update();
}

void TListItem::SetChecked(bool Value) {
  FChecked = Value;
  Update();
}

void TListItem::Update() {
  if (FOwner != nullptr) FOwner->ItemChanged(FIndex);
}

TListView::TListView(QWidget* Parent) : QTreeView(Parent), FModel(new TListViewModel(this)) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setModel(FModel);
}

TListView::~TListView() = default;

void TListView::AddColumn(const String& Caption, int32_t Width) {
  FColumns.push_back(Caption);
  FModel->Reset();
  // The width comes after the reset, when the header knows the new column.
  setColumnWidth(ColumnCount() - 1, Width);
}

void TListView::ClearColumns() {
  FColumns.clear();
  FModel->Reset();
}

int32_t TListView::ItemCount() const {
  return FOwnerData ? FOwnerDataCount : static_cast<int32_t>(FItems.size());
}

TListItem* TListView::Item(int32_t Index) const {
  // In owner-data mode this runs OnData, and the pointer lasts only until a row is next asked for.
  // A row out of range gives null here, not EListError.
  if (FOwnerData) return const_cast<TListItem*>(RowItem(Index));
  if (Index < 0 || static_cast<size_t>(Index) >= FItems.size())
    throw EListError(Format(SListIndexError, Index));
  return FItems[static_cast<size_t>(Index)].get();
}

const TListItem* TListView::RowItem(int32_t Row) const {
  if (!FOwnerData) return (Row >= 0 && static_cast<size_t>(Row) < FItems.size()) ? FItems[Row].get() : nullptr;
  if (Row < 0 || Row >= FOwnerDataCount) return nullptr;
  // The item gets no owner, so setters called in OnData do not signal a change of the very row
  // being read.
  FDataItem = std::make_unique<TListItem>(nullptr, Row);
  if (OnData) OnData(const_cast<TListView*>(this), FDataItem.get());
  return FDataItem.get();
}

TListItem* TListView::AddItem() { return InsertItem(static_cast<int32_t>(FItems.size())); }

TListItem* TListView::InsertItem(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) > FItems.size()) throw EListError(Format(SListIndexError, Index));
  // Qt must hear of an insertion before the vector changes and again afterwards, so the begin and
  // end calls enclose the change.
  if (FUpdateCount == 0) FModel->beginInsertRows({}, Index, Index);
  FItems.insert(FItems.begin() + Index, std::make_unique<TListItem>(this, Index));
  // The new item already has its index; only those behind it moved up by one.
  Renumber(Index + 1);
  if (FUpdateCount == 0) FModel->endInsertRows();
  return FItems[static_cast<size_t>(Index)].get();
}

void TListView::DeleteItem(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FItems.size()) throw EListError(Format(SListIndexError, Index));
  if (FUpdateCount == 0) FModel->beginRemoveRows({}, Index, Index);
  FItems.erase(FItems.begin() + Index);
  // With five items, deleting item 2 turns the old 3 and 4 into 2 and 3.
  Renumber(Index);
  if (FUpdateCount == 0) FModel->endRemoveRows();
}

void TListView::ClearItems() {
  FItems.clear();
  FOwnerDataCount = 0;
  if (FUpdateCount == 0) FModel->Reset();
}

void TListView::BeginUpdate() { ++FUpdateCount; }

void TListView::EndUpdate() {
  // Updates nest: only the call that brings the count back to zero resets the model.
  if (--FUpdateCount == 0) FModel->Reset();
}

// Drops the stored items and the count, even when Value is the mode already set.
void TListView::SetOwnerData(bool Value) {
  FOwnerData = Value;
  FItems.clear();
  FOwnerDataCount = 0;
  FModel->Reset();
}

void TListView::SetItemCount(int32_t Value) {
  FOwnerDataCount = std::max(0, Value);
  FModel->Reset();
}

void TListView::SetCheckboxes(bool Value) {
  FCheckboxes = Value;
  FModel->Reset();
}

TListItem* TListView::Selected() const {
  const QModelIndex Current = currentIndex();
  // Clearing the selection leaves Qt's current index in place, so the current row counts only
  // while it is also selected.
  if (!Current.isValid() || !selectionModel()->isRowSelected(Current.row(), {})) return nullptr;
  return Item(Current.row());
}

void TListView::SetSelected(TListItem* Item) {
  if (Item == nullptr) {
    clearSelection();
    return;
  }
  setCurrentIndex(FModel->index(Item->Index(), 0));
}

void TListView::ItemChanged(int32_t Index) {
  if (FUpdateCount == 0 && Index >= 0 && Index < ItemCount()) FModel->RowChanged(Index);
}

void TListView::Renumber(int32_t From) {
  for (size_t i = static_cast<size_t>(From); i < FItems.size(); ++i) FItems[i]->FIndex = static_cast<int32_t>(i);
}

}  // namespace ostrel
