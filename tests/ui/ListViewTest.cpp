// The report list view in item mode and in owner-data mode.
#include <gtest/gtest.h>

#include "rtl/SysUtils.h"
#include "ui/ListView.h"
#include "ui/QtString.h"

namespace ostrel::test {
namespace {

TEST(ListView, ItemModeShowsCaptionsSubItemsAndChecks) {
  TListView View;
  View.AddColumn(u"Name");
  View.AddColumn(u"Size");
  View.SetCheckboxes(true);
  TListItem* A = View.AddItem();
  A->SetCaption(u"a");
  A->SubItems()->Add(u"10");
  A->Update();
  TListItem* First = View.InsertItem(0);
  First->SetCaption(u"first");
  // The insert at row 0 pushed A from row 0 to row 1, which is why the model is read at row 1
  // below.
  EXPECT_EQ(A->Index(), 1);
  QAbstractItemModel* Model = View.model();
  ASSERT_EQ(Model->rowCount(), 2);
  // Column 0 is the caption, so column 1 is the first sub-item.
  EXPECT_EQ(Model->data(Model->index(1, 1)).toString(), QStringLiteral("10"));
  EXPECT_EQ(Model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
  // The check goes in through the model and must arrive in the item itself.
  Model->setData(Model->index(1, 0), Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(A->Checked());
  View.DeleteItem(0);
  EXPECT_EQ(A->Index(), 0);
  // One item is left after the delete, so index 1 is just past the end.
  EXPECT_THROW(View.Item(1), EListError);
}

TEST(ListView, OwnerDataModeAsksForEachRowShown) {
  TListView View;
  View.AddColumn(u"Row");
  View.SetOwnerData(true);
  std::vector<int32_t> Asked;
  View.OnData = [&](TListView*, TListItem* Item) {
    // The item's index tells the handler which row to fill in.
    Asked.push_back(Item->Index());
    Item->SetCaption(u"row " + IntToStr(Item->Index()));
  };
  View.SetItemCount(1000);
  QAbstractItemModel* Model = View.model();
  EXPECT_EQ(Model->rowCount(), 1000);
  EXPECT_EQ(Model->data(Model->index(999, 0)).toString(), QStringLiteral("row 999"));
  // Neither setting the count nor reading rowCount asks for a row; the single read of row 999 asks
  // exactly once.
  EXPECT_EQ(Asked, std::vector<int32_t>{999});
}

}  // namespace
}  // namespace ostrel::test
