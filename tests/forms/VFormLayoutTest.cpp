// Layout helpers, paths and the caption text of the window base class.
#include <gtest/gtest.h>

#include "forms/VForm.h"
#include "rtl/Files.h"
#include "rtl/ParamStr.h"

namespace ostrel::test {
namespace {

class VFormLayout : public testing::Test {
 protected:
  void SetUp() override {
    for (int32_t i = 0; i <= ParamCount(); ++i) Args.push_back(ParamStr(i));
  }
  void TearDown() override {
    TVForm::SetScreenPixelsPerInch(0);
    SetCommandLine(Args);
  }
  std::vector<String> Args;
  QWidget Window;
};

TEST_F(VFormLayout, ControlWidthFollowsItsLabel) {
  struct TCase {
    int32_t Ppi;
    int LabelTop, CheckTop;
  };
  // Edit at top 40: the label moves to 42 or 41 and a check box beside it to 41 or 42;
  // on other screens only the horizontal layout changes.
  for (const TCase C : {TCase{96, 42, 41}, TCase{120, 41, 42}, TCase{144, 10, 10}}) {
    TVForm::SetScreenPixelsPerInch(C.Ppi);
    TLabel Label(&Window);
    TEdit Edit(&Window);
    TCheckBox Check(&Window);
    Label.setGeometry(20, 10, 80, 15);  // right edge at 100
    Edit.setGeometry(150, 40, 150, 21);  // right edge at 300
    Check.setGeometry(310, 10, 50, 17);
    TVForm::SetControlWidth(&Edit, &Label, &Check);
    EXPECT_EQ(Edit.x(), 108);
    EXPECT_EQ(Edit.x() + Edit.width(), 300);
    EXPECT_EQ(Label.y(), C.LabelTop) << C.Ppi;
    EXPECT_EQ(Check.y(), C.CheckTop) << C.Ppi;
  }
}

TEST_F(VFormLayout, ControlPosPlacesControlAndButton) {
  TVForm::SetScreenPixelsPerInch(96);
  TLabel Caption(&Window), Value(&Window);
  TButton Button(&Window);
  Caption.setGeometry(10, 30, 50, 15);
  Value.setGeometry(0, 5, 70, 15);
  Button.setGeometry(0, 0, 75, 25);
  TVForm::SetControlPos(&Value, &Caption, 4, &Button);
  EXPECT_EQ(Value.x(), 10 + 50 + 4 + 8);
  EXPECT_EQ(Value.y(), 30);  // same class as the label: same top
  EXPECT_EQ(Button.x(), Value.x() + 70 + 8);
  EXPECT_EQ(Button.y(), 0);  // neither is an edit: no vertical correction

  // A label placed after an edit is lined up with the edit.
  TEdit Edit(&Window);
  TLabel Unit(&Window);
  Edit.setGeometry(10, 60, 100, 21);
  Unit.setGeometry(0, 0, 30, 15);
  TVForm::SetControlPos(&Unit, &Edit);
  EXPECT_EQ(Unit.x(), 118);
  EXPECT_EQ(Unit.y(), 62);
}

TEST_F(VFormLayout, BuildFilePathJoinsWithTheNativeDelimiter) {
  EXPECT_EQ(TVForm::BuildFilePath(u"", u"a.txt"), u"a.txt");
  EXPECT_EQ(TVForm::BuildFilePath(u"dir", u"a.txt"), String(u"dir") + PathDelim + u"a.txt");
  const String Trailing = String(u"dir") + PathDelim;
  EXPECT_EQ(TVForm::BuildFilePath(Trailing, u"a.txt"), Trailing + PathDelim + u"a.txt");
}

TEST_F(VFormLayout, AppTitleVersionTakesTheLabelFromTheCommandLine) {
  SetCommandLine(std::vector<String>{u"ostrel", u"-x", u"-applabel", u"Beta", u"-applabel", u"Second"});
  EXPECT_EQ(TVForm::FormatAppTitleVersion(u"Tool", u"1.2", false), u"Tool 1.2 Beta");
  EXPECT_EQ(TVForm::FormatAppTitleVersion(u"Tool", u"1.2", true), u"Tool 1.2");
  SetCommandLine(std::vector<String>{u"ostrel", u"-APPLABEL", u"x", u"-applabel"});
  EXPECT_EQ(TVForm::FormatAppTitleVersion(u"Tool", u"1.2", false), u"Tool 1.2");
}

}  // namespace
}  // namespace ostrel::test
