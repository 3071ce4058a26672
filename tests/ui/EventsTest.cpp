// Handlers fire as the original platform fires them, inside the exception guard.
#include <gtest/gtest.h>

#include "rtl/SysUtils.h"
#include "ui/Events.h"
#include "ui/TestDialogService.h"

namespace ostrel::test {
namespace {

TEST(Events, CheckBoxAndRadioButtonFireOnStateChangesByCode) {
  QWidget Window;
  auto* Check = new TCheckBox(&Window);
  auto* RadioA = new TRadioButton(&Window);
  auto* RadioB = new TRadioButton(&Window);
  int CheckClicks = 0, AClicks = 0, BClicks = 0;
  SetOnClick(Check, [&](QObject*) { ++CheckClicks; });
  SetOnClick(RadioA, [&](QObject*) { ++AClicks; });
  SetOnClick(RadioB, [&](QObject*) { ++BClicks; });
  Check->setChecked(true);
  // Setting the state the box already has is no change, so these three calls give two clicks: one
  // for on, none for the repeat, one for off.
  Check->setChecked(true);
  Check->setChecked(false);
  EXPECT_EQ(CheckClicks, 2);
  RadioA->setChecked(true);
  RadioB->setChecked(true);  // unchecks A: no click for A
  EXPECT_EQ(AClicks, 1);
  EXPECT_EQ(BClicks, 1);
}

TEST(Events, ComboBoxFiresOnAUsersChoiceOnly) {
  QWidget Window;
  auto* Combo = new TComboBox(&Window);
  Combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
  int Clicks = 0;
  SetOnClick(Combo, [&](QObject*) { ++Clicks; });
  // Choosing an index by code leaves the handler silent. Qt sends activated only for a user's
  // choice, so the test emits it by hand to stand for one.
  Combo->setCurrentIndex(1);
  EXPECT_EQ(Clicks, 0);
  emit Combo->activated(0);
  EXPECT_EQ(Clicks, 1);
  ASSERT_TRUE(GetOnClick(Combo));
  // No handler was ever set on the window, so the getter yields an empty one that tests as false.
  EXPECT_FALSE(GetOnClick(&Window));
}

TEST(Events, AnEscapingExceptionBecomesAnErrorBox) {
  // Must exist before the clicks: its constructor installs it as the dialog service, so the error
  // boxes land in Messages and no window opens.
  TRecordingDialogService Boxes;
  TButton Button;
  SetOnClick(&Button, [](QObject*) { throw EConvertError(u"'x' is not a valid integer value"); });
  Button.click();
  Button.click();  // the program goes on
  ASSERT_EQ(Boxes.Messages.size(), 2u);
  EXPECT_EQ(Boxes.Messages[0].Text, u"'x' is not a valid integer value");
  EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtError);
}

}  // namespace
}  // namespace ostrel::test
