// The extended list view: buttons and actions kept in step, keys, header clicks, the
// check-mark zone, dragging, counts and progress cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include "collections/IntList.h"
#include "controls/ListViewEx.h"
#include "rtl/StringList.h"
#include "rtl/Unicode.h"
#include "ui/Events.h"
#include "ui/QtString.h"

namespace ostrel::test {
namespace {

// Drives a shown list view with synthetic key, mouse and drop events and with direct calls, then
// checks which buttons, actions, labels and handlers reacted. The fixture fills the view with
// three columns and six rows, item0 to item5. Its buttons and actions mean nothing to the view
// until a test assigns them, so a test can compare the view before and after a control is linked.
// Events go through sendEvent, which returns only after delivery, so results are read straight
// away. Some tests build further views of their own, and the last one checks the progress-cell
// functions without using the view.
class ListViewEx : public testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* C : {u"Name", u"Value", u"Size"}) View.AddColumn(C);
    for (int i = 0; i < 6; ++i) View.AddItem()->SetCaption(u"item" + IntToStr(i));
    View.resize(400, 300);
    View.show();
    // Hooked after the rows are added, so calls made while filling the view are not counted. Tests
    // still compare with a reading taken just before the step they check.
    View.OnSelected = [this](TListViewEx*) { ++Selections; };
  }
  // Sends a key to the view; answers whether the view consumed it.
  bool Key(int KeyCode, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString& Text = QString()) {
    // A key event starts out accepted and a widget must ignore it to refuse it, so false means
    // that the view let the key go.
    QKeyEvent Event(QEvent::KeyPress, KeyCode, Mods, Text);
    QApplication::sendEvent(&View, &Event);
    return Event.isAccepted();
  }
  QPoint RowPoint(int Row, int X = -1) {
    // visualRect answers in viewport coordinates, which is why presses and drops built from this
    // point are sent to the viewport and not to the view itself. A negative X stands for the
    // middle of the first column.
    const QRect R = View.visualRect(View.model()->index(Row, 0));
    return {X < 0 ? R.center().x() : X, R.center().y()};
  }
  void Press(const QPoint& Pos) {
    QMouseEvent Event(QEvent::MouseButtonPress, Pos, View.viewport()->mapToGlobal(Pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View.viewport(), &Event);
  }
  bool Drop(TListViewEx* From, const QPoint& Pos) {
    QMimeData Data;
    // The payload is the raw bytes of the struct, pointer included, so it has meaning only inside
    // this process and while From is alive.
    TDragListItem Drag{From, 0};
    Data.setData(QString::fromLatin1(DragListItemMimeType),
                 QByteArray(reinterpret_cast<const char*>(&Drag), sizeof Drag));
    // A drop goes to the widget that accepted the drag's entry.
    QDragEnterEvent Enter(Pos, Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View.viewport(), &Enter);
    QDropEvent Event(Pos, Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View.viewport(), &Event);
    return Enter.isAccepted() && Event.isAccepted();
  }

  TListViewEx View;
  int Selections = 0;
  TButton Add, Edit, Delete, View_, MoveUp;
  TAction EditAction{nullptr}, DeleteAction{nullptr}, ViewAction{nullptr}, AddAction{nullptr};
};

TEST_F(ListViewEx, EnabledQueriesFollowTheWindowsSwitches) {
  EXPECT_TRUE(View.EditEnabled());  // nothing to read from: editing is possible
  EXPECT_TRUE(View.CheckEnabled());
  EXPECT_FALSE(View.MoveEnabled());  // no move control at all

  View.DeleteAllAction = &DeleteAction;
  // This disabled action is the only linked control the query can read here, so it alone turns
  // editing off. Once the enabled Add button is linked it outranks the action, and editing is on
  // again.
  DeleteAction.setEnabled(false);
  EXPECT_FALSE(View.EditEnabled());
  View.AddButton = &Add;  // the Add button comes first in the chain
  EXPECT_TRUE(View.EditEnabled());

  View.EditButton = &Edit;
  View.MoveUpButton = &MoveUp;
  View.SetSelected(View.Item(1));
  EXPECT_TRUE(View.EditItemEnabled());
  EXPECT_TRUE(View.MoveItemEnabled());
  EXPECT_TRUE(Edit.isEnabled());

  Add.setEnabled(false);
  // Changing Add does not by itself count as a refresh here: the test calls UpdateButtons so that
  // Edit and MoveUp take over the new state before they are checked.
  View.UpdateButtons();
  EXPECT_FALSE(View.EditEnabled());
  EXPECT_FALSE(View.CheckEnabled());
  EXPECT_FALSE(View.SortEnabled());
  EXPECT_FALSE(View.MoveEnabled());
  EXPECT_FALSE(Edit.isEnabled());
  EXPECT_FALSE(MoveUp.isEnabled());
}

TEST_F(ListViewEx, ItemButtonsAndActionsFollowTheSelection) {
  View.EditButton = &Edit;
  View.DeleteButton = &Delete;
  View.EditAction = &EditAction;
  View.MoveUpButton = &MoveUp;
  View.SetSelected(View.Item(0));
  EXPECT_TRUE(Edit.isEnabled() && Delete.isEnabled() && EditAction.isEnabled() && MoveUp.isEnabled());
  const int Before = Selections;
  View.SetSelected(nullptr);
  EXPECT_FALSE(Edit.isEnabled() || Delete.isEnabled() || EditAction.isEnabled() || MoveUp.isEnabled());
  // Only an increase is required, because the number of notifications for one deselection is not
  // part of what this test fixes.
  EXPECT_GT(Selections, Before);
}

TEST_F(ListViewEx, KeysRunTheirButtonsAndActions) {
  int Edits = 0, Views = 0, Deletes = 0, Adds = 0;
  SetOnClick(&Edit, [&](QObject*) { ++Edits; });
  QObject::connect(&ViewAction, &QAction::triggered, [&] { ++Views; });
  QObject::connect(&DeleteAction, &QAction::triggered, [&] { ++Deletes; });
  QObject::connect(&AddAction, &QAction::triggered, [&] { ++Adds; });

  EXPECT_TRUE(Key(Qt::Key_Return));  // nothing to run, still consumed
  View.ViewAction = &ViewAction;
  View.EditButton = &Edit;
  View.DeleteAction = &DeleteAction;
  View.SetSelected(View.Item(0));
  EXPECT_TRUE(Key(Qt::Key_Return));
  EXPECT_EQ(Edits, 1);
  // Both an edit button and a view action are linked, and the button goes first: the Return above
  // raised only Edits. With the button disabled, Enter falls through to the action, and Views
  // reaching exactly 1 also shows that the earlier key did not run it.
  Edit.setEnabled(false);
  Key(Qt::Key_Enter);
  EXPECT_EQ(Views, 1);
  EXPECT_TRUE(Key(Qt::Key_Delete));
  EXPECT_EQ(Deletes, 1);

  // Without an Add button or action, the first further Add action runs.
  View.AddActionList().push_back(&AddAction);
  EXPECT_TRUE(Key(Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+")));
  EXPECT_EQ(Adds, 1);
}

TEST_F(ListViewEx, CtrlAOnlySelectsAllWithOneNotification) {
  // Selecting several rows needs a multiple-selection mode; in single selection the expected six
  // rows could not be reached.
  View.setSelectionMode(QAbstractItemView::ExtendedSelection);
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(View.selectionModel()->selectedRows().isEmpty());
  const int Before = Selections;
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(View.selectionModel()->selectedRows().size(), 6);
  // Six rows change at once but the handler runs once, so a costly OnSelected is not repeated per
  // row. Clearing them adds one more call, giving Before + 2.
  EXPECT_EQ(Selections, Before + 1);
  View.UnSelectAll();
  EXPECT_TRUE(View.selectionModel()->selectedRows().isEmpty());
  EXPECT_EQ(Selections, Before + 2);
}

TEST_F(ListViewEx, HeaderClicksAskForAlternatingSortOrders) {
  std::vector<std::pair<int, bool>> Sorts;
  emit View.header()->sectionClicked(2);  // no handler: nothing changes
  EXPECT_EQ(View.SortedByColumn(), -1);
  int Invalidated = 0;
  View.OnInvalidated = [&](TListViewEx*) { ++Invalidated; };
  View.OnSortByColumn = [&](QObject* Sender, int32_t Column, bool Desc) {
    EXPECT_EQ(Sender, &View);
    Sorts.emplace_back(Column, Desc);
  };
  // A first click on a column sorts ascending and a repeat flips the order, so column 2 gives
  // false, true, false, and moving to column 1 starts at false again. Had the earlier click
  // without a handler been remembered, the first pair would be {2, true}.
  for (int Column : {2, 2, 2, 1}) emit View.header()->sectionClicked(Column);
  EXPECT_EQ(Sorts, (std::vector<std::pair<int, bool>>{{2, false}, {2, true}, {2, false}, {1, false}}));
  EXPECT_EQ(Invalidated, 4);
}

TEST_F(ListViewEx, InvalidateSetsTheOwnerDataCountAndLabels) {
  TListViewEx Virtual;
  Virtual.AddColumn(u"Name");
  Virtual.OnData = [](TListView*, TListItem* Item) { Item->SetCaption(u"row" + IntToStr(Item->Index())); };
  // The data handler is in place before Loaded is called. The assertion after it stops the test if
  // the view is not in owner-data mode, since the counts below rest on that.
  Virtual.Loaded();
  ASSERT_TRUE(Virtual.OwnerData());
  TLabel Count, Checked;
  Checked.setText(QStringLiteral("before"));
  Virtual.CountLabel = &Count;
  Virtual.CheckedCountLabel = &Checked;
  // A checked count of -1 means that the number is not known: the item count and its label are
  // set, while the checked label keeps its old text.
  Virtual.InvalidateListView(120, -1);
  EXPECT_EQ(Virtual.ItemCount(), 120);
  EXPECT_EQ(Count.text(), QStringLiteral("120"));
  EXPECT_EQ(Checked.text(), QStringLiteral("before"));
  Virtual.InvalidateListView(120, 7);
  EXPECT_EQ(Checked.text(), QStringLiteral("7 checked."));
  // No item was ever added, so the caption of the last of the 120 rows can only come from the
  // OnData handler.
  EXPECT_EQ(Virtual.Item(119)->Caption(), u"row119");
}

// Where the style draws the row's check box, computed as the style's painting does.
QRect DrawnCheckBox(TListViewEx& View, int Row) {
  // initStyleOption is protected in the delegate; the using-declaration makes it callable from
  // here.
  struct TOptionOf : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
  };
  const QModelIndex First = View.model()->index(Row, 0);
  QStyleOptionViewItem Option;
  // initFrom also sets the rectangle, to that of the whole widget, so the row's own rectangle must
  // be assigned after it.
  Option.initFrom(View.viewport());
  Option.rect = View.visualRect(First);
  Option.widget = &View;
  TOptionOf().initStyleOption(&Option, First);
  EXPECT_TRUE(Option.features & QStyleOptionViewItem::HasCheckIndicator);
  return View.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, &View);
}

TEST_F(ListViewEx, PressOnTheDrawnCheckBoxReportsTheItem) {
  View.SetCheckboxes(true);
  TLabel Checked;
  View.CheckedCountLabel = &Checked;
  std::vector<int32_t> Pressed;
  int32_t Answer = 3;
  View.OnItemChecked = [&](QObject* Sender, TListItem* Item, int32_t& Count) {
    EXPECT_EQ(Sender, &View);
    Pressed.push_back(Item->Index());
    Count = Answer;
  };
  const QRect Box = DrawnCheckBox(View, 2);
  ASSERT_FALSE(Box.isEmpty());
  // The centre and two opposite corners stand for the whole box. A QRect's bottomRight is its last
  // pixel inside, so all three points must hit.
  for (const QPoint& At : {Box.center(), Box.topLeft(), Box.bottomRight()}) {
    SCOPED_TRACE(At.x());
    Pressed.clear();
    Press(At);
    EXPECT_EQ(Pressed, std::vector<int32_t>{2});
  }
  EXPECT_EQ(Checked.text(), QStringLiteral("3 checked."));

  // A negative count from the handler leaves the label alone, although the press itself is still
  // reported.
  Answer = -1;
  Checked.setText(QStringLiteral("kept"));
  Pressed.clear();
  Press(DrawnCheckBox(View, 3).center());
  EXPECT_EQ(Checked.text(), QStringLiteral("kept"));
  Press(QPoint(DrawnCheckBox(View, 3).right() + 30, RowPoint(3).y()));  // on the caption
  // Still one entry: the press 30 pixels to the right of the box did not reach the handler.
  EXPECT_EQ(Pressed, std::vector<int32_t>{3});

  TButton CheckAll;
  CheckAll.setEnabled(false);
  // A disabled check-all button switches checking off, so the same press that worked before now
  // adds nothing.
  View.CheckAllButton = &CheckAll;
  Press(DrawnCheckBox(View, 3).center());
  EXPECT_EQ(Pressed.size(), 1u);
}

TEST_F(ListViewEx, DropsMoveTheSelectionOnlyWithinTheView) {
  std::vector<int32_t> Moves;
  View.OnMoveSelected = [&](QObject* Sender, int32_t ToIndex) {
    EXPECT_EQ(Sender, &View);
    Moves.push_back(ToIndex);
  };
  EXPECT_FALSE(Drop(&View, RowPoint(4)));  // no move control: moving is off
  View.MoveUpButton = &MoveUp;
  EXPECT_TRUE(Drop(&View, RowPoint(4)));
  TListViewEx Other;
  EXPECT_FALSE(Drop(&Other, RowPoint(4)));
  EXPECT_FALSE(Drop(&View, QPoint(10, View.viewport()->height() - 2)));  // below the last row
  // The single entry is the accepted drop on row 4; the three refused drops must not have called
  // the handler.
  EXPECT_EQ(Moves, std::vector<int32_t>{4});
}

TEST_F(ListViewEx, ColumnsAreAddedWithWidthsAndCleared) {
  TListViewEx Fresh;
  Fresh.ClearColumns();
  EXPECT_EQ(Fresh.ColumnCount(), 0);
  TStringList Names;
  Names.Add(u"A");
  Names.Add(u"B");
  Names.Add(u"C");
  TIntList Widths;
  // Widths pair with names by position, so B gets 50.
  for (int W : {100, 50, 200}) Widths.Add(W);
  Fresh.AddColumns(&Names, &Widths);
  ASSERT_EQ(Fresh.ColumnCount(), 3);
  EXPECT_EQ(Fresh.ColumnCaption(2), u"C");
  EXPECT_EQ(Fresh.columnWidth(0), 100);
  EXPECT_EQ(Fresh.columnWidth(1), 50);
  EXPECT_EQ(Fresh.columnWidth(2), 200);
  Fresh.ClearColumns();
  EXPECT_EQ(Fresh.ColumnCount(), 0);
}

TEST_F(ListViewEx, ProgressCellsAreReadAndPaintedAsBars) {
  struct TCase {
    const char16_t* Text;
    bool Ok;
    double Value;
  };
  for (const TCase C : {TCase{u"45.5%", true, 45.5}, TCase{u"at 100%", true, 100}, TCase{u"0%", true, 0},
                        TCase{u"120%", false, 0}, TCase{u"-5%", false, 0}, TCase{u"abc%", false, 0},
                        TCase{u"45", false, 0}, TCase{u"%", false, 0}}) {
    // Starting at -1 proves that a readable text really writes its value: with 0 as the start, the
    // "0%" case would pass even if nothing were written.
    double Value = -1;
    EXPECT_EQ(ProgressCellValue(C.Text, Value), C.Ok) << Utf8Encode(C.Text);
    if (C.Ok) {
      EXPECT_DOUBLE_EQ(Value, C.Value);
    }
  }

  // With a pixel of margin on each side the bar is 200 pixels wide, and 45.5 % of that is 91. The
  // edge falls near x = 92, between the samples at 88 and 95.
  QImage Image(202, 22, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter Painter(&Image);
    DrawProgressCell(&Painter, Image.rect(), 0.455, QStringLiteral("45.5%"), QFont());
  }
  EXPECT_EQ(QColor(Image.pixel(10, 11)), QColor(132, 193, 255));   // filled part
  EXPECT_EQ(QColor(Image.pixel(88, 3)), QColor(132, 193, 255));    // up to 45.5 % of the bar
  EXPECT_EQ(QColor(Image.pixel(95, 3)), QColor(235, 235, 235));
  EXPECT_EQ(QColor(Image.pixel(190, 11)), QColor(235, 235, 235));  // the rest
  EXPECT_EQ(QColor(Image.pixel(0, 0)), QColor(Qt::white));         // a pixel of margin
}

}  // namespace
}  // namespace ostrel::test
