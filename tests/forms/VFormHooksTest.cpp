// Control hooks and file dropping onto registered controls.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "forms/VForm.h"
#include "ui/MemoStrings.h"
#include "ui/QtString.h"

namespace ostrel::test {
namespace {

// Drags the files onto the control and drops them, as the desktop does.
void DropFiles(QWidget* Target, const QStringList& Files) {
  QMimeData Data;
  QList<QUrl> Urls;
  for (const QString& F : Files) Urls << QUrl::fromLocalFile(F);
  Data.setUrls(Urls);
  QWidget* Receiver = Target;
  // Qt delivers drops on a scroll area to its viewport, not to the outer widget. Memos and list
  // views need this step, while a plain edit receives the events itself.
  if (auto* Area = qobject_cast<QAbstractScrollArea*>(Target)) Receiver = Area->viewport();
  // A drop has to follow an enter event on the same receiver. Both events hold just a pointer to
  // Data, which stays valid because sendEvent returns after the handling is done.
  QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Receiver, &Enter);
  QDropEvent Drop(QPointF(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Receiver, &Drop);
}

TEST(VFormHooks, NewestHookSeesAMessageFirstAndMayFinishIt) {
  auto Form = std::make_unique<TVForm>();
  auto* Edit = new TEdit(Form.get());
  std::vector<std::string> Seen;
  bool NewerFinishes = false;
  Form->SubClass(Edit, [&](TControl*, TWinProcHandler*, TMessage* M) {
    // Qt sends a control events of its own as well, so the hooks record just the user event and
    // the order in Seen stays predictable.
    if (M->type() == QEvent::User) Seen.push_back("older");
    return false;
  });
  Form->SubClass(Edit, [&](TControl*, TWinProcHandler*, TMessage* M) {
    if (M->type() == QEvent::User) Seen.push_back("newer");
    return NewerFinishes;
  });
  QEvent E(QEvent::User);
  QCoreApplication::sendEvent(Edit, &E);
  EXPECT_EQ(Seen, (std::vector<std::string>{"newer", "older"}));

  Seen.clear();
  // The newer hook now returns true, which ends the chain: the older one must not see the second
  // event, although it saw the first.
  NewerFinishes = true;
  QCoreApplication::sendEvent(Edit, &E);
  EXPECT_EQ(Seen, (std::vector<std::string>{"newer"}));
}

TEST(VFormHooks, DestroyedWindowCallsNoHookAnyMore) {
  TEdit Edit;  // outlives the window
  int Calls = 0;
  {
    TVForm Form;
    // The hook belongs to the form but sits on a control that the form does not own. Destroying
    // the form must therefore take the hook off the living edit.
    Form.SubClass(&Edit, [&](TControl*, TWinProcHandler*, TMessage* M) {
      if (M->type() == QEvent::User) ++Calls;
      return false;
    });
    QEvent E(QEvent::User);
    QCoreApplication::sendEvent(&Edit, &E);
  }
  QEvent E(QEvent::User);
  QCoreApplication::sendEvent(&Edit, &E);
  // The event inside the block counts once. The one sent after the form is gone must leave the
  // count at 1.
  EXPECT_EQ(Calls, 1);
}

class VFormDrop : public testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TVForm>();
    Memo = new TMemo(Form.get());
    Edit = new TEdit(Form.get());
    List = new TListView(Form.get());
  }
  std::unique_ptr<TVForm> Form;
  TMemo* Memo;
  TEdit* Edit;
  TListView* List;
};

TEST_F(VFormDrop, MemoGetsEveryNameAppendedOnce) {
  TMemoStrings Lines(Memo);
  Lines.SetText(u"existing\r\n");
  std::vector<String> Dropped;
  Form->OnFilesDropped = [&](TMemo*, TStrings* Files) {
    for (int32_t i = 0; i < Files->Count(); ++i) Dropped.push_back(Files->Get(i));
  };
  Form->EnableDroppingFile(Memo);
  Form->EnableDroppingFile(Memo);  // a second registration changes nothing
  Form->show();
  Form->hide();
  Form->show();  // shown again: still one drop hook
  DropFiles(Memo, {QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt"), QStringLiteral("/d/c.txt")});
  EXPECT_EQ(Lines.Text(), u"existing\r\n/d/a.txt\r\n/d/b.txt\r\n/d/c.txt\r\n");
  EXPECT_EQ(Dropped, (std::vector<String>{u"/d/a.txt", u"/d/b.txt", u"/d/c.txt"}));
}

TEST_F(VFormDrop, HandledMemoDropLeavesTheMemoAlone) {
  bool DroppedFired = false;
  Form->OnDropFiles = [](TMemo*, TStrings*, bool& Handled) { Handled = true; };
  Form->OnFilesDropped = [&](TMemo*, TStrings*) { DroppedFired = true; };
  Form->show();
  Form->EnableDroppingFile(Memo);  // registered while showing: hooked at once
  DropFiles(Memo, {QStringLiteral("/d/a.txt")});
  EXPECT_EQ(Memo->toPlainText(), QString());
  EXPECT_FALSE(DroppedFired);
}

TEST_F(VFormDrop, EditTakesEachNameInTurn) {
  int Before = 0, After = 0;
  Form->OnDropFile = [&](TEdit*, const String&, bool&) { ++Before; };
  Form->OnFileDropped = [&](TEdit*, const String&) { ++After; };
  Form->EnableDroppingFile(Edit);
  Form->show();
  DropFiles(Edit, {QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt")});
  EXPECT_EQ(Edit->text(), QStringLiteral("/d/b.txt"));
  EXPECT_EQ(Before, 2);
  EXPECT_EQ(After, 2);
}

TEST_F(VFormDrop, ListViewAddsAnItemPerUnhandledFile) {
  std::vector<String> Items;
  Form->OnDropFileItem = [](TCustomListView*, const String& Name, bool& Handled) { Handled = Name == u"/d/skip"; };
  Form->OnFileItemDropped = [&](TCustomListView*, const String& Name, TListItem* Item) {
    EXPECT_EQ(Item->Caption(), Name);
    Items.push_back(Name);
  };
  Form->EnableDroppingFile(List);
  Form->show();
  DropFiles(List, {QStringLiteral("/d/a"), QStringLiteral("/d/skip"), QStringLiteral("/d/b")});
  ASSERT_EQ(List->ItemCount(), 2);
  EXPECT_EQ(List->Item(1)->Caption(), u"/d/b");
  EXPECT_EQ(Items, (std::vector<String>{u"/d/a", u"/d/b"}));
}

TEST_F(VFormDrop, OwnerDataListViewOnlyAsks) {
  int Asked = 0, Added = 0;
  List->SetOwnerData(true);
  Form->OnDropFileItem = [&](TCustomListView*, const String&, bool&) { ++Asked; };
  Form->OnFileItemDropped = [&](TCustomListView*, const String&, TListItem*) { ++Added; };
  Form->EnableDroppingFile(List);
  Form->show();
  DropFiles(List, {QStringLiteral("/d/a")});
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(Added, 0);
  EXPECT_EQ(List->ItemCount(), 0);
}

TEST_F(VFormDrop, UnregisteredControlIgnoresDrops) {
  Form->show();
  DropFiles(Edit, {QStringLiteral("/d/a.txt")});
  EXPECT_EQ(Edit->text(), QString());
}

}  // namespace
}  // namespace ostrel::test
