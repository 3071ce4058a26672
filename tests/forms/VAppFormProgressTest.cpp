// The application window's tracker and log: bound to controls by name, and the tracker's
// events routed to the window.
#include <gtest/gtest.h>

#include "forms/VAppForm.h"
#include "ui/Application.h"
#include "ui/TestDialogService.h"

namespace ostrel::test {
namespace {

// Settings go nowhere (no file name); the window records what the tracker asked of it.
class TTrackedForm : public TVAppForm {
 public:
  // Builds the controls that the window is expected to find by object name. The base constructor
  // has already run by now, so the binding the tests look at must take place later than that.
  TTrackedForm() {
    auto Add = [this](QWidget* W, const char* Name) {
      W->setParent(this);
      W->setObjectName(QString::fromLatin1(Name));
    };
    // Leaves every control pointer null, for the test of a window with nothing to bind.
    if (!WithControls) return;
    auto* Group = new QWidget(this);  // bound also when placed deeper in the window
    Memo = new TMemo(Group);
    Memo->setObjectName(QStringLiteral("logMEMO"));
    // Matches logMEMO when case is ignored but is a label, so a lookup by name alone could pick
    // the wrong control.
    Add(WrongKind = new TLabel, "LogMemo");
    Add(Threads = new TListViewEx, "ThreadsListView");
    Add(Plain = new TListView, "threadslistview");  // not the extended kind
    Add(Bar = new TProgressBar, "TotalProgressBar");
    Add(Start = new TButton, "STARTBUTTON");
    Add(Break = new TButton, "BreakButton");
    Add(Status = new TLabel, "StatusLabel");
    Add(Designed = new TListViewEx, "HostsListView");
    // The handler does nothing; its mere presence is what must switch the view to owner data.
    Designed->OnData = [](TListView*, TListItem*) {};
  }
  void GetSettingsFileName(bool, String& FileName) override { FileName.clear(); }
  void LoadAppSettings(TAppSettings*, const String&) override {}
  void SaveAppSettings(TAppSettings*, const String&) override {}
  void SaveSettings() override { ++Saves; }
  void UpdateControlsState(bool Running) override { States.push_back(Running); }
  bool ApplySettings() override { return Apply; }
  void ProgressStart(QObject* Sender) override { StartSender = Sender; }

  const String& StopStatus() const { return FOnStopStatus; }

  // Static because it is read inside the constructor, and CreateForm is called without arguments.
  // It has to be set before the window is created.
  static inline bool WithControls = true;
  TMemo* Memo = nullptr;
  TLabel* WrongKind = nullptr;
  TListViewEx* Threads = nullptr;
  TListView* Plain = nullptr;
  TProgressBar* Bar = nullptr;
  TButton* Start = nullptr;
  TButton* Break = nullptr;
  TLabel* Status = nullptr;
  TListViewEx* Designed = nullptr;
  bool Apply = true;
  int Saves = 0;
  std::vector<bool> States;
  QObject* StartSender = nullptr;
};

class VAppFormProgress : public testing::Test {
 protected:
  void TearDown() override {
    // The windows go while Boxes still exists, as members are destroyed only after TearDown, so a
    // message raised during closing is still recorded.
    Application->DestroyForms();
    // A static outlives the test, so the next one would otherwise get a window without controls.
    TTrackedForm::WithControls = true;
  }
  TRecordingDialogService Boxes;
};

TEST_F(VAppFormProgress, WindowWithoutNamedControlsBindsNothing) {
  TTrackedForm::WithControls = false;
  auto* Form = Application->CreateForm<TTrackedForm>();
  ASSERT_NE(Form->Progress(), nullptr);
  ASSERT_NE(Form->Log(), nullptr);
  EXPECT_EQ(Form->Progress()->UpdatePeriod(), 1000);
  EXPECT_EQ(Form->Log()->UpdatePeriod(), 1000);
  EXPECT_EQ(Form->Log()->UpdateCount(), 1000);
  EXPECT_EQ(Form->Log()->MaxLogLines(), 500);
  EXPECT_EQ(Form->Progress()->StartButton(), nullptr);
  EXPECT_EQ(Form->Log()->LogMemo(), nullptr);
}

TEST_F(VAppFormProgress, ControlsAreBoundByNameInAnyCaseAndOfTheRightKind) {
  auto* Form = Application->CreateForm<TTrackedForm>();
  EXPECT_EQ(Form->Log()->LogMemo(), Form->Memo);
  EXPECT_EQ(Form->Log()->ThreadsView(), Form->Threads);
  EXPECT_TRUE(Form->Threads->OwnerData());
  EXPECT_TRUE(Form->Designed->OwnerData());  // a designed data handler means owner data
  EXPECT_FALSE(Form->Plain->OwnerData());
  EXPECT_EQ(Form->Progress()->ProgressBar(), Form->Bar);
  EXPECT_EQ(Form->Progress()->StartButton(), Form->Start);
  EXPECT_EQ(Form->Progress()->BreakButton(), Form->Break);
  EXPECT_EQ(Form->Progress()->StatusLabel(), Form->Status);
  // The constructor makes no control of that name, so this one stays null while its neighbours are
  // bound.
  EXPECT_EQ(Form->Progress()->CloseButton(), nullptr);
  // There is nothing to break off until a run has started.
  EXPECT_FALSE(Form->Break->isEnabled());
}

TEST_F(VAppFormProgress, RefusedSettingsKeepTheWindowIdle) {
  auto* Form = Application->CreateForm<TTrackedForm>();
  // Drops whatever creating the window reported, so that only calls caused by the click are left
  // to compare.
  Form->States.clear();
  Form->Memo->setPlainText(QStringLiteral("earlier run"));
  // ApplySettings now answers false, which must stop the start before anything is saved, the log
  // is cleared or ProgressStart is called.
  Form->Apply = false;
  Form->Start->click();
  EXPECT_TRUE(Form->Progress()->Terminated());
  EXPECT_EQ(Form->Saves, 0);
  EXPECT_TRUE(Form->States.empty());
  EXPECT_EQ(Form->Memo->toPlainText(), QStringLiteral("earlier run"));
  EXPECT_EQ(Form->StartSender, nullptr);
}

TEST_F(VAppFormProgress, TrackedRunStartsAndStopsTheWindow) {
  auto* Form = Application->CreateForm<TTrackedForm>();
  Form->States.clear();
  Form->Memo->setPlainText(QStringLiteral("earlier run"));
  // The accepted counterpart of the refused start: one save, one switch to running, an emptied log
  // and a call to ProgressStart.
  Form->Start->click();
  EXPECT_FALSE(Form->Progress()->Terminated());
  EXPECT_EQ(Form->Saves, 1);
  EXPECT_EQ(Form->States, std::vector<bool>{true});
  EXPECT_TRUE(Form->Memo->toPlainText().isEmpty());
  // The sender handed on is the tracker, not the button that was clicked.
  EXPECT_EQ(Form->StartSender, Form->Progress());
  // The text held ready for the end of this run. Once the run is over it shows up as the tracker's
  // status, and the window's own goes to "Terminated."
  EXPECT_EQ(Form->StopStatus(), u"Stopped.");

  // Break with no worker left ends the run at once.
  Form->Break->click();
  EXPECT_EQ(Form->States, (std::vector<bool>{true, false}));
  EXPECT_EQ(Form->Progress()->Status(), u"Stopped.");
  EXPECT_EQ(Form->StopStatus(), u"Terminated.");
  EXPECT_NE(Form->Progress()->EndTime(), 0);
}

TEST_F(VAppFormProgress, BreakWhileWorkersRunWaitsForThem) {
  auto* Form = Application->CreateForm<TTrackedForm>();
  Form->Start->click();
  // Announces a worker to the log without starting a thread; that is enough for the break to find
  // one still running.
  Form->Log()->OnThreadCreate(nullptr, u"worker", 1);
  // The start has already recorded its true, so without this the check for no further calls would
  // fail.
  Form->States.clear();
  Form->Break->click();
  EXPECT_TRUE(Form->Progress()->Terminated());
  // Zero means the run has not ended, although Terminated is already true: asking to stop and
  // having stopped are separate states.
  EXPECT_EQ(Form->Progress()->EndTime(), 0);  // the run goes on until the owner ends it
  EXPECT_TRUE(Form->States.empty());
  EXPECT_EQ(Form->StopStatus(), u"Stopped.");
}

}  // namespace
}  // namespace ostrel::test
