#include "controls/ListViewEx.h"

#include <cstring>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "collections/IntList.h"
#include "rtl/SysUtils.h"
#include "ui/Guard.h"
#include "ui/QtString.h"

namespace ostrel {

const char* const DragListItemMimeType = "application/x-ostrel-list-item";

namespace {

// Brings Enabled into a button or an action, when set.
template <typename T>
void SetEnabled(T* Control, bool Enabled) {
  if (Control != nullptr) Control->setEnabled(Enabled);
}

QByteArray EncodeDrag(const TDragListItem& Drag) {
  return QByteArray(reinterpret_cast<const char*>(&Drag), sizeof Drag);
}

bool DecodeDrag(const QMimeData* Data, TDragListItem& Drag) {
  if (Data == nullptr || !Data->hasFormat(QString::fromLatin1(DragListItemMimeType))) return false;
  const QByteArray Bytes = Data->data(QString::fromLatin1(DragListItemMimeType));
  if (Bytes.size() != static_cast<qsizetype>(sizeof Drag)) return false;
  std::memcpy(&Drag, Bytes.constData(), sizeof Drag);
  return true;
}

}  // namespace

bool ProgressCellValue(const String& Text, double& Percent) {
  if (Text.empty() || Text.back() != u'%') return false;
  const size_t Space = Text.find_last_of(u' ', Text.size() - 1);
  const size_t Start = Space == String::npos ? 0 : Space + 1;
  if (Start >= Text.size() - 1) return false;
  bool Ok = false;
  const double Value = QLocale().toDouble(ToQString(StringView(Text).substr(Start, Text.size() - 1 - Start)), &Ok);
  if (!Ok || !(Value >= 0 && Value <= 100)) return false;
  Percent = Value;
  return true;
}

TListViewEx::TListViewEx(QWidget* AOwner) : TListView(AOwner) {
  setItemDelegate(new TProgressCellDelegate(this));
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          Guarded([this](const QItemSelection&, const QItemSelection&) { OnSelectionChanged(); }));
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded([this](const QModelIndex&, const QModelIndex&) { OnSelectionChanged(); }));
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, Guarded([this](int Section) { HandleColumnClick(Section); }));
}

TListViewEx::~TListViewEx() = default;

void TListViewEx::Loaded() {
  if (OnData && !OwnerData()) SetOwnerData(true);
}

void TListViewEx::SetProgressColumn(int32_t Value) {
  FProgressColumn = Value;
  viewport()->update();
}

int32_t TListViewEx::SelectedIndex() const {
  const TListItem* Item = Selected();
  return Item != nullptr ? Item->Index() : -1;
}

bool TListViewEx::EditEnabled() const {
  if (AddButton != nullptr) return AddButton->isEnabled();
  if (AddAction != nullptr) return AddAction->isEnabled();
  if (!FAddActionList.empty() && FAddActionList.front() != nullptr) return FAddActionList.front()->isEnabled();
  if (DeleteAllButton != nullptr) return DeleteAllButton->isEnabled();
  if (DeleteAllAction != nullptr) return DeleteAllAction->isEnabled();
  return true;
}

bool TListViewEx::CheckEnabled() const {
  if (CheckAllButton != nullptr) return CheckAllButton->isEnabled();
  if (CheckAllAction != nullptr) return CheckAllAction->isEnabled();
  if (UnCheckAllButton != nullptr) return UnCheckAllButton->isEnabled();
  if (UnCheckAllAction != nullptr) return UnCheckAllAction->isEnabled();
  return EditEnabled();
}

bool TListViewEx::MoveEnabled() const {
  if (MoveUpButton == nullptr && MoveUpAction == nullptr && MoveDownButton == nullptr && MoveDownAction == nullptr)
    return false;
  return EditEnabled();
}

bool TListViewEx::EditItemEnabled() const { return Selected() != nullptr && EditEnabled(); }
bool TListViewEx::CheckItemEnabled() const { return Selected() != nullptr && CheckEnabled(); }
bool TListViewEx::MoveItemEnabled() const { return Selected() != nullptr && MoveEnabled(); }

void TListViewEx::UpdateButtons() {
  const bool Edit = EditItemEnabled();
  const bool Check = CheckItemEnabled();
  const bool Move = MoveItemEnabled();
  for (TButton* B : {EditButton, DeleteButton, CopyButton, FindReplaceButton, ViewButton}) SetEnabled(B, Edit);
  for (TButton* B : {ClearCheckButton, CheckSelectedButton, UnCheckSelectedButton}) SetEnabled(B, Check);
  for (TButton* B : {MoveUpButton, MoveDownButton}) SetEnabled(B, Move);
  for (TAction* A : {EditAction, DeleteAction, CopyAction, FindReplaceAction, ViewAction}) SetEnabled(A, Edit);
  for (TAction* A : {ClearCheckAction, CheckSelectedAction, UnCheckSelectedAction}) SetEnabled(A, Check);
  for (TAction* A : {MoveUpAction, MoveDownAction}) SetEnabled(A, Move);
  if (OnSelected) OnSelected(this);
}

void TListViewEx::OnSelectionChanged() {
  if (!FNotifySelection) return;
  HandleChange(nullptr);
  HandleSelectItem();
}

void TListViewEx::HandleChange(TListItem* Item) {
  if (Item != nullptr) update(model()->index(Item->Index(), 0));
  const int32_t Current = SelectedIndex();
  if (Current == FSelectedItemIndex) return;
  if (FSelectedItemIndex >= 0 && FSelectedItemIndex < ItemCount()) viewport()->update(visualRect(model()->index(FSelectedItemIndex, 0)));
  FSelectedItemIndex = Current;
}

void TListViewEx::HandleSelectItem() { UpdateButtons(); }

void TListViewEx::HandleColumnClick(int32_t Column) {
  if (SortEnabled() && Column >= 0) DoSortByColumn(Column, Column == FSortedByColumn);
}

bool TListViewEx::ClickIfEnabled(TButton* Button) {
  if (Button == nullptr || !Button->isEnabled()) return false;
  Button->click();
  return true;
}

bool TListViewEx::ExecuteIfEnabled(TAction* Action) {
  if (Action == nullptr || !Action->isEnabled()) return false;
  Action->trigger();
  return true;
}

void TListViewEx::HandleDblClick() {
  if (!ClickIfEnabled(EditButton)) ExecuteIfEnabled(EditAction);
}

void TListViewEx::mouseDoubleClickEvent(QMouseEvent* Event) {
  TListView::mouseDoubleClickEvent(Event);
  Guarded([this] { HandleDblClick(); })();
}

void TListViewEx::keyPressEvent(QKeyEvent* Event) {
  if (state() == QAbstractItemView::EditingState) {
    TListView::keyPressEvent(Event);
    return;
  }
  const int Key = Event->key();
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    Guarded([this] {
      if (!ClickIfEnabled(EditButton) && !ExecuteIfEnabled(EditAction) && !ClickIfEnabled(ViewButton))
        ExecuteIfEnabled(ViewAction);
    })();
    Event->accept();
    return;
  }
  if (Key == Qt::Key_Delete) {
    Guarded([this] {
      if (!ClickIfEnabled(DeleteButton)) ExecuteIfEnabled(DeleteAction);
    })();
    Event->accept();
    return;
  }
  const Qt::KeyboardModifiers Mods = Event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (Key == Qt::Key_A && Mods == Qt::ControlModifier) {
    // Selected here with one notification; the view's own Ctrl+A would notify per item.
    Guarded([this] { SelectAll(); })();
    Event->ignore();
    return;
  }
  if (Event->text() == QStringLiteral("+")) {
    Guarded([this] {
      if (!ClickIfEnabled(AddButton) && !ExecuteIfEnabled(AddAction) && !FAddActionList.empty() &&
          FAddActionList.front() != nullptr)
        FAddActionList.front()->trigger();
    })();
    Event->accept();
    return;
  }
  TListView::keyPressEvent(Event);
}

void TListViewEx::mousePressEvent(QMouseEvent* Event) {
  if (CheckEnabled() && OnItemChecked) {
    const QPoint Pos = Event->position().toPoint();
    const QModelIndex Index = indexAt(Pos);
    if (Index.isValid()) {
      if (CheckMarkRect(Index.row()).contains(Pos)) {
        Guarded([this, &Index] {
          int32_t CheckedCount = -1;
          TListItem* Item = this->Item(Index.row());
          DoItemChecked(Item, CheckedCount);
          viewport()->update(visualRect(Index));
          if (CheckedCountLabel != nullptr && CheckedCount >= 0)
            CheckedCountLabel->setText(ToQString(Format(CheckedCountFormat, CheckedCount)));
        })();
      }
    }
  }
  TListView::mousePressEvent(Event);
}

namespace {

// Gives the view the option a styled delegate paints a cell with.
class TCellOptionReader : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::initStyleOption;
};

}  // namespace

QRect TListViewEx::CheckMarkRect(int32_t Row) const {
  const QModelIndex First = model()->index(Row, 0);
  if (!First.isValid()) return {};
  QStyleOptionViewItem Option;
  initViewItemOption(&Option);
  Option.rect = visualRect(First);
  Option.widget = this;
  TCellOptionReader().initStyleOption(&Option, First);
  // Where the box is drawn, also for an owner-data view that paints no box of its own.
  Option.features |= QStyleOptionViewItem::HasCheckIndicator;
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, this);
}

int32_t TListViewEx::DropTarget(const QMimeData* Data, const QPoint& Pos) const {
  TDragListItem Drag;
  if (!DecodeDrag(Data, Drag) || Drag.DragListView != this) return -1;
  const QModelIndex Index = indexAt(Pos);
  return Index.isValid() ? Index.row() : -1;
}

void TListViewEx::startDrag(Qt::DropActions) {
  const QModelIndex Current = currentIndex();
  if (!MoveEnabled() || !Current.isValid()) return;
  TDragListItem Drag{this, Current.row()};
  auto* Data = new QMimeData;
  Data->setData(QString::fromLatin1(DragListItemMimeType), EncodeDrag(Drag));
  auto* Dragging = new QDrag(this);
  Dragging->setMimeData(Data);
  Dragging->exec(Qt::MoveAction);
}

void TListViewEx::dragEnterEvent(QDragEnterEvent* Event) {
  TDragListItem Drag;
  if (DecodeDrag(Event->mimeData(), Drag) && Drag.DragListView == this)
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TListViewEx::dragMoveEvent(QDragMoveEvent* Event) {
  if (DropTarget(Event->mimeData(), Event->position().toPoint()) >= 0)
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TListViewEx::dropEvent(QDropEvent* Event) {
  const int32_t Target = MoveEnabled() ? DropTarget(Event->mimeData(), Event->position().toPoint()) : -1;
  if (Target < 0) {
    Event->ignore();
    return;
  }
  Event->acceptProposedAction();
  Guarded([this, Target] { DoMoveSelected(Target); })();
}

void TListViewEx::DoItemChecked(TListItem* Item, int32_t& CheckedCount) {
  if (OnItemChecked) OnItemChecked(this, Item, CheckedCount);
}

void TListViewEx::DoInvalidated() {
  if (OnInvalidated) OnInvalidated(this);
}

void TListViewEx::DoSortByColumn(int32_t Column, bool Desc) {
  if (!OnSortByColumn) return;
  OnSortByColumn(this, Column, Desc);
  FSortedByColumn = FSortedByColumn == Column ? -1 : Column;
  viewport()->update();
  UpdateButtons();
  DoInvalidated();
}

void TListViewEx::DoMoveSelected(int32_t ToIndex) {
  if (OnMoveSelected) OnMoveSelected(this, ToIndex);
}

void TListViewEx::InvalidateListView(int32_t AItemsCount, int32_t ACheckedCount) {
  if (AItemsCount != -1 && AItemsCount != ItemCount() && OwnerData()) SetItemCount(AItemsCount);
  viewport()->update();
  UpdateButtons();
  // With -1 the count is left alone, and so is the label: it would show -1.
  if (CountLabel != nullptr && AItemsCount != -1) CountLabel->setText(ToQString(Format(CountFormat, AItemsCount)));
  if (CheckedCountLabel != nullptr && ACheckedCount >= 0)
    CheckedCountLabel->setText(ToQString(Format(CheckedCountFormat, ACheckedCount)));
  DoInvalidated();
}

void TListViewEx::AddColumns(TStrings* ColumnNames, TIntList* ColumnWidths) {
  BeginUpdate();
  try {
    for (int32_t i = 0; i < ColumnNames->Count(); ++i) {
      const bool HasWidth = ColumnWidths != nullptr && i < ColumnWidths->Count();
      AddColumn(ColumnNames->Get(i), HasWidth ? ColumnWidths->Items(i) : 100);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TListViewEx::ClearColumns() {
  if (ColumnCount() == 0) return;
  TListView::ClearColumns();
}

void TListViewEx::SetAllSelected(bool Value) {
  FNotifySelection = false;
  try {
    if (Value)
      selectAll();
    else
      clearSelection();
    viewport()->update();
    FSelectedItemIndex = SelectedIndex();
  } catch (...) {
    FNotifySelection = true;
    throw;
  }
  FNotifySelection = true;
  UpdateButtons();
}

void TListViewEx::SelectAll() { SetAllSelected(true); }
void TListViewEx::UnSelectAll() { SetAllSelected(false); }

TProgressCellDelegate::TProgressCellDelegate(TListViewEx* View) : QStyledItemDelegate(View), FView(View) {}

void TProgressCellDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                  const QModelIndex& Index) const {
  double Percent = 0;
  if (Index.column() != FView->ProgressColumn() || FView->ProgressColumn() < 1 ||
      !ProgressCellValue(FromQString(Index.data(Qt::DisplayRole).toString()), Percent)) {
    QStyledItemDelegate::paint(Painter, Option, Index);
    return;
  }
  DrawProgressCell(Painter, Option.rect, Percent / 100, Index.data(Qt::DisplayRole).toString(), Option.font);
}

void DrawProgressCell(QPainter* Painter, const QRect& Rect, double Fraction, const QString& Text, const QFont& Font) {
  Painter->save();
  QRect Bar = Rect.adjusted(1, 1, -1, -1);
  QRect TextRect = Bar;
  Painter->setPen(Qt::NoPen);
  Painter->setRenderHint(QPainter::Antialiasing, false);
  Painter->setBrush(QColor(235, 235, 235));
  Painter->drawRoundedRect(Bar, 1.5, 1.5);
  const int FillWidth = static_cast<int>(Fraction * Bar.width());
  if (FillWidth > 0) {
    QRect Fill(Bar.left(), Bar.top(), FillWidth, Bar.height());
    Painter->setBrush(QColor(132, 193, 255));
    Painter->drawRoundedRect(Fill, 1.5, 1.5);
    // A square right end, so the fill reads as a level rather than a pill.
    if (FillWidth > 3) Painter->fillRect(QRect(Fill.right() - 2, Fill.top(), 3, Fill.height()), QColor(132, 193, 255));
  }
  if (TextRect.height() > 8) TextRect.adjust(0, 1, 0, -1);
  QFont CellFont(Font);
  CellFont.setPixelSize(std::max(1, TextRect.height() - 2));
  Painter->setFont(CellFont);
  Painter->setPen(QPalette().color(QPalette::Disabled, QPalette::Text));
  const QString Shown = Painter->fontMetrics().elidedText(Text, Qt::ElideRight, TextRect.width());
  Painter->drawText(TextRect, Qt::AlignCenter | Qt::TextSingleLine, Shown);
  Painter->restore();
}

}  // namespace ostrel
