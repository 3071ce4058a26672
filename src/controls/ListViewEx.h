#pragma once
// A report list view that keeps the buttons and actions around it in step with its
// selection, turns keys and double clicks into their commands, shows item and checked
// counts, asks its owner to sort and to move dragged items, lets an owner-data view toggle
// check marks left of the caption, and paints one column of percentages as bars.
// It does none of the work: the owner adds, edits, sorts, moves and checks.
#include <cstdint>
#include <functional>
#include <vector>

#include <QStyledItemDelegate>

#include "rtl/Strings.h"
#include "rtl/Types.h"
#include "ui/Controls.h"
#include "ui/ListView.h"

namespace ostrel {

class TIntList;
class TListViewEx;

using TItemCheckedEvent = std::function<void(QObject* Sender, TListItem* Item, int32_t& CheckedCount)>;
using TSortByColumnEvent = std::function<void(QObject* Sender, int32_t Column, bool Desc)>;
using TMoveSelectedEvent = std::function<void(QObject* Sender, int32_t ToIndex)>;
using TListViewNotifyEvent = std::function<void(TListViewEx* Sender)>;

// What a drag of list items carries: the view it started in and the item index then.
struct TDragListItem {
  TListViewEx* DragListView = nullptr;
  int32_t DragItemIndex = -1;
};
// The drag format of list items.
extern const char* const DragListItemMimeType;

// Reads a progress cell's text ("45.5%", "x 45.5 %"): the number after the last space up to
// the final "%", in the user's number format. False unless it ends with "%" and lies in 0..100.
bool ProgressCellValue(const String& Text, double& Percent);

class TListViewEx : public TListView {
 public:
  explicit TListViewEx(QWidget* AOwner = nullptr);
  ~TListViewEx() override;

  // Once the window's designed content is in place: a view given an OnData handler goes
  // into owner-data mode.
  virtual void Loaded();

  virtual void UpdateButtons();
  void InvalidateListView(int32_t AItemsCount, int32_t ACheckedCount);
  void AddColumns(TStrings* ColumnNames, TIntList* ColumnWidths);
  void ClearColumns();
  virtual void SelectAll();
  virtual void UnSelectAll();

  bool EditEnabled() const;
  bool EditItemEnabled() const;
  bool CheckEnabled() const;
  bool CheckItemEnabled() const;
  bool MoveEnabled() const;
  bool MoveItemEnabled() const;
  bool SortEnabled() const { return EditEnabled(); }

  TListViewNotifyEvent OnSelected;
  TItemCheckedEvent OnItemChecked;
  TListViewNotifyEvent OnInvalidated;
  TSortByColumnEvent OnSortByColumn;
  TMoveSelectedEvent OnMoveSelected;

  TButton* AddButton = nullptr;
  TButton* EditButton = nullptr;
  TButton* DeleteButton = nullptr;
  TButton* CopyButton = nullptr;
  TButton* FindReplaceButton = nullptr;
  TButton* ViewButton = nullptr;
  TButton* ClearCheckButton = nullptr;
  TButton* DeleteAllButton = nullptr;
  TButton* CheckAllButton = nullptr;
  TButton* UnCheckAllButton = nullptr;
  TButton* CheckSelectedButton = nullptr;
  TButton* UnCheckSelectedButton = nullptr;
  TButton* MoveUpButton = nullptr;
  TButton* MoveDownButton = nullptr;
  TAction* AddAction = nullptr;
  TAction* EditAction = nullptr;
  TAction* DeleteAction = nullptr;
  TAction* CopyAction = nullptr;
  TAction* FindReplaceAction = nullptr;
  TAction* ViewAction = nullptr;
  TAction* ClearCheckAction = nullptr;
  TAction* DeleteAllAction = nullptr;
  TAction* CheckAllAction = nullptr;
  TAction* UnCheckAllAction = nullptr;
  TAction* CheckSelectedAction = nullptr;
  TAction* UnCheckSelectedAction = nullptr;
  TAction* MoveUpAction = nullptr;
  TAction* MoveDownAction = nullptr;
  // Further actions that count as Add actions; the actions are not owned.
  std::vector<TAction*>& AddActionList() { return FAddActionList; }

  TLabel* CountLabel = nullptr;
  String CountFormat = u"%d";
  TLabel* CheckedCountLabel = nullptr;
  String CheckedCountFormat = u"%d checked.";

  int32_t SortedByColumn() const { return FSortedByColumn; }
  void SetSortedByColumn(int32_t Value) { FSortedByColumn = Value; }
  int32_t ProgressColumn() const { return FProgressColumn; }
  void SetProgressColumn(int32_t Value);

 protected:
  virtual void DoItemChecked(TListItem* Item, int32_t& CheckedCount);
  virtual void DoInvalidated();
  virtual void DoSortByColumn(int32_t Column, bool Desc);
  virtual void DoMoveSelected(int32_t ToIndex);

  void HandleChange(TListItem* Item);
  void HandleSelectItem();
  void HandleColumnClick(int32_t Column);
  void HandleDblClick();

  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void startDrag(Qt::DropActions SupportedActions) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void OnSelectionChanged();
  int32_t SelectedIndex() const;
  // Where the style draws the check box of the row: presses there check or uncheck the item.
  QRect CheckMarkRect(int32_t Row) const;
  // The item index a drag of this view dropped at Pos carries, or -1 when it is refused.
  int32_t DropTarget(const QMimeData* Data, const QPoint& Pos) const;
  void SetAllSelected(bool Value);
  static bool ClickIfEnabled(TButton* Button);
  static bool ExecuteIfEnabled(TAction* Action);

  int32_t FSelectedItemIndex = -1;
  std::vector<TAction*> FAddActionList;
  int32_t FSortedByColumn = -1;
  int32_t FProgressColumn = -1;
  bool FNotifySelection = true;
};

// Paints cells of the progress column as bars with the percentage centred over them.
class TProgressCellDelegate : public QStyledItemDelegate {
 public:
  explicit TProgressCellDelegate(TListViewEx* View);
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

 private:
  TListViewEx* FView;
};

// Paints a bar filled to Fraction (0..1) with Text centred over it.
void DrawProgressCell(QPainter* Painter, const QRect& Rect, double Fraction, const QString& Text, const QFont& Font);

}  // namespace ostrel
