// Message boxes, input checks and the login check of the window base class.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "forms/VForm.h"
#include "rtl/AccountCheck.h"
#include "rtl/StringList.h"
#include "ui/TestDialogService.h"

namespace ostrel::test {
namespace {

// Checks which boxes a window raises, with which texts, titles and kinds, and how its login check
// treats the answers. A recording service stands in for the user: a test sets the answer first,
// calls the window and then reads what was asked. The caption set in SetUp matters because it
// becomes the title of any box that is given none. The login test also swaps the account check for
// its own function and puts the former one back at the end.
class VFormDialogs : public testing::Test {
 protected:
  void SetUp() override { Form.SetCaption(u"DIZI Duza Dorezoduz"); }
  TVForm Form;
  TRecordingDialogService Boxes;
};

TEST_F(VFormDialogs, BoxesTakeTheCaptionAsDefaultTitleAndTheRightKind) {
  // The answer has to be in place before the call, because Confirm returns it directly.
  Boxes.MessageAnswer = false;
  EXPECT_FALSE(Form.Confirm(u"Go on?"));
  Boxes.MessageAnswer = true;
  // This overload takes its own title and a format text with arguments: 3 put into "%d files?"
  // gives "3 files?".
  EXPECT_TRUE(Form.Confirm(u"T", u"%d files?", {3}));
  Form.ErrorMessage(u"E%s", std::vector<FormatArg>{u"1"});
  Form.SysWarning(u"S", u"W");
  ASSERT_EQ(Boxes.Messages.size(), 4u);
  EXPECT_EQ(Boxes.Messages[0].Title, u"DIZI Duza Dorezoduz");
  EXPECT_TRUE(Boxes.Messages[0].YesNo);
  EXPECT_EQ(Boxes.Messages[1].Title, u"T");
  EXPECT_EQ(Boxes.Messages[1].Text, u"3 files?");
  EXPECT_EQ(Boxes.Messages[2].Text, u"E1");
  EXPECT_EQ(Boxes.Messages[2].Type, TMsgDlgType::mtError);
  EXPECT_FALSE(Boxes.Messages[2].YesNo);
  EXPECT_TRUE(Boxes.Messages[3].SystemModal);
  EXPECT_EQ(Boxes.Messages[3].Type, TMsgDlgType::mtWarning);
}

TEST_F(VFormDialogs, ChecksWarnWithTheirExactTexts) {
  // The name is only composed and nothing is created, so the check has to fail.
  const String Missing = (std::filesystem::temp_directory_path() / "ostrel-no-such-file").u16string();
  // Two lines without text, against a list with no lines at all. The last argument of
  // CheckListNotEmpty decides whether such empty lines are enough.
  TStringList TwoEmpty;
  TwoEmpty.Add(u"");
  TwoEmpty.Add(u"");
  TStringList Empty;
  // Each case pairs a call with its result and the exact warning. The hex case " $50" passes
  // because it reads as 5 * 16 = 80, which lies between 1 and 65535, and the leading blank does no
  // harm.
  struct TCase {
    const char* Name;
    std::function<bool()> Check;
    bool Expected;
    const char16_t* Warning;  // nil: no box
  } const Cases[] = {
      {"blank is not empty", [&] { return Form.CheckNotEmpty(u" ", u"Name"); }, true, nullptr},
      {"empty", [&] { return Form.CheckNotEmpty(u"", u"Name"); }, false, u"Please, enter Name"},
      {"no file name", [&] { return Form.CheckFileExists(u"", u"Source"); }, false, u"Please, enter Source"},
      {"missing file", [&] { return Form.CheckFileExists(Missing, u"Source"); }, false, nullptr},
      {"port too low", [&] { return Form.CheckStrToInt(u"0", u"Port", 1, 65535); }, false,
       u"Please, enter Port (>= 1, <= 65535)"},
      {"port too high", [&] { return Form.CheckStrToInt(u"70000", u"Port", 1, 65535); }, false,
       u"Please, enter Port (>= 1, <= 65535)"},
      {"port hex", [&] { return Form.CheckStrToInt(u" $50", u"Port", 1, 65535); }, true, nullptr},
      {"count not a number", [&] { return Form.CheckStrToInt(u"ten", u"Count", 0); }, false,
       u"Please, enter Count (>= 0)"},
      {"empty integer", [&] { return Form.CheckStrToInt(u"", u"N"); }, false, u"Please, enter N"},
      {"empty lines count", [&] { return Form.CheckListNotEmpty(&TwoEmpty, u"Hosts", false); }, true, nullptr},
      {"empty lines rejected", [&] { return Form.CheckListNotEmpty(&TwoEmpty, u"Hosts", true); }, false,
       u"Please, enter Hosts"},
      {"empty list", [&] { return Form.CheckListNotEmpty(&Empty, u"Hosts", false); }, false, u"Please, enter Hosts"},
      {"expr without warning", [&] { return Form.CheckExpr(false, u""); }, false, nullptr},
      {"expr with warning", [&] { return Form.CheckExpr(false, u"Too late"); }, false, u"Too late"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // All cases share one window and one recorder, so boxes from the case before must not be
    // counted again.
    Boxes.Messages.clear();
    EXPECT_EQ(C.Check(), C.Expected);
    // Wrapping the name in std::string compares the text and not two pointers. The missing file
    // enters neither branch: it does raise a box, but its text holds a path known only at run
    // time, so it is checked after the loop.
    if (C.Warning == nullptr && std::string(C.Name) != "missing file") {
      EXPECT_TRUE(Boxes.Messages.empty());
    } else if (C.Warning != nullptr) {
      ASSERT_EQ(Boxes.Messages.size(), 1u);
      EXPECT_EQ(Boxes.Messages[0].Text, C.Warning);
      EXPECT_EQ(Boxes.Messages[0].Title, u"DIZI Duza Dorezoduz");
      EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtWarning);
    }
  }
  Boxes.Messages.clear();
  Form.CheckFileExists(Missing, u"Source");
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Text, u"Source file not found: " + Missing);
}

// The login check: the account check is a seam; these tests run in order in one process,
// and the verified state, once reached, holds for the process.
TEST_F(VFormDialogs, CredentialsAreCheckedOnceAndNeverKept) {
  std::vector<std::pair<String, String>> Checked;  // domain, account
  String LastPassword;
  // Installs a check that accepts only the password "right" and notes who was asked about. The
  // function it replaces is returned and kept for the end.
  auto Previous = SetAccountCheck([&](const String& Domain, const String& Account, const String& Password) {
    Checked.emplace_back(Domain, Account);
    LastPassword = Password;
    return Password == u"right";
  });

  // Cancelled: no warning.
  EXPECT_FALSE(Form.CheckUserCredentials(u"Protected"));
  EXPECT_TRUE(Boxes.Messages.empty());
  // No answer has been set, which counts as cancelling. The prompt is still recorded, and that
  // makes its texts available here.
  ASSERT_EQ(Boxes.CredentialPrompts.size(), 1u);
  EXPECT_EQ(Boxes.CredentialPrompts[0].Caption, u"Protected");
  EXPECT_EQ(Boxes.CredentialPrompts[0].Message,
            u"This content is protected.\r\nTo view it please enter your login and password below:");

  // Wrong password: the warning; the domain is split off.
  Boxes.CredentialsAnswer = std::make_pair(String(u"OFFICE\\user1"), String(u"wrong"));
  EXPECT_FALSE(Form.CheckUserCredentials(u"Protected"));
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Text, u"Invalid login or password.");
  ASSERT_EQ(Checked.size(), 1u);
  EXPECT_EQ(Checked[0], std::make_pair(String(u"OFFICE"), String(u"user1")));
  EXPECT_FALSE(CredentialsVerified());

  // Right: verified for the process; later calls, from any window, ask nobody.
  Boxes.CredentialsAnswer = std::make_pair(String(u"user1"), String(u"right"));
  EXPECT_TRUE(Form.CheckUserCredentials(u"Protected"));
  // Without a backslash the domain is passed on empty and the whole login is the account.
  EXPECT_EQ(Checked.back(), std::make_pair(String(), String(u"user1")));
  EXPECT_TRUE(CredentialsVerified());
  TVForm Other;
  EXPECT_TRUE(Other.CheckUserCredentials(u"Again"));
  // Three prompts: cancelled, wrong and right. Only the last two reached the account check, hence
  // 2 below, and the second window added to neither number.
  EXPECT_EQ(Boxes.CredentialPrompts.size(), 3u);
  EXPECT_EQ(Checked.size(), 2u);
  // The installed function refers to local variables of this test, so it must not stay in place
  // after they are gone.
  SetAccountCheck(Previous);
}

}  // namespace
}  // namespace ostrel::test
