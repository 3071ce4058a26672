// The progress tracker: its states, buttons, texts and timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QEvent>
#include <QTest>

#include "ProgressTestSupport.h"
#include "progress/Progress.h"
#include "rtl/DateUtils.h"
#include "ui/QtString.h"

namespace ostrel::test {
namespace {

// A tracker bound to a full set of controls, with a clock the test moves and a record of
// the events in the order they fired.
class ProgressTracker : public testing::Test {
 protected:
  void SetUp() override {
    // The tracker reads the time through this function, so elapsed time and update periods move
    // only when a test moves ClockNow.
    P.Clock = [this] { return ClockNow; };
    P.SetUpdatePeriod(0);
    P.SetProgressBar(&Bar);
    P.SetProgressLabel(&Percent);
    P.SetElapsedLabel(&ElapsedL);
    P.SetStatusLabel(&StatusL);
    P.SetProcessedLabel(&ProcessedL);
    P.SetBreakButton(&Break);
    P.SetStartButton(&Start);
    P.SetCloseButton(&Close);
    P.BeforeStart = [this](TObject*, bool& Allow) {
      Events.push_back("BeforeStart");
      // Lets a test refuse the start by clearing AllowStart.
      Allow = AllowStart;
    };
    P.OnStart = [this](TObject*) { Events.push_back("Start"); };
    P.OnStop = [this](TObject*) { Events.push_back("Stop"); };
    P.AfterStop = [this](TObject*) { Events.push_back("AfterStop"); };
    P.OnTerminate = [this](TObject*) { Events.push_back("Terminate"); };
    P.OnBreakClicked = [this](TObject*) { Events.push_back("BreakClicked"); };
  }
  // Goes through whole milliseconds, so that a step of 5000 lands exactly five seconds later.
  void Advance(int64_t MSecs) { ClockNow = MillisecondsToDateTime(DateTimeToMilliseconds(ClockNow) + MSecs); }
  // Display at once: with a period of 0 every tick displays.
  void Tick() { P.TimerTick(nullptr); }
  std::string Text(const TLabel& L) { return L.text().toStdString(); }
  // The order is start, break, close, as in the expected lists below.
  std::vector<bool> Buttons() { return {Start.isEnabled(), Break.isEnabled(), Close.isEnabled()}; }

  // The controls are children of Window but also members. Declared after it, they are destroyed
  // first and leave their parent, which would otherwise try to delete them. P comes after the
  // controls and goes before them.
  QWidget Window;
  TProgressBar Bar{&Window};
  TLabel Percent{&Window}, ElapsedL{&Window}, StatusL{&Window}, ProcessedL{&Window}, GoodL{&Window};
  TButton Break{&Window}, Start{&Window}, Close{&Window};
  TProgress P;
  TDateTime ClockNow = EncodeDateTime(2024, 1, 2, 3, 4, 5, 0);
  bool AllowStart = true;
  std::vector<std::string> Events;
};

TEST_F(ProgressTracker, PercentageIsTruncatedAndNotClamped) {
  struct TCase {
    int64_t Min, Max, Position;
    const char* Label;
    int Bar;  // the bar stays within its range
  };
  const TCase Cases[] = {
      {0, 100, 50, "50 %", 50}, {0, 3, 2, "66 %", 66},     {7, 7, 7, "0 %", 0},
      {0, 10, 15, "150 %", 100}, {10, 20, 5, "-50 %", 0},
  };
  P.StartProgress();
  for (const TCase& C : Cases) {
    P.SetMax(1000);
    P.SetMin(-1000);
    P.SetPosition(C.Position);
    P.SetMin(C.Min);
    P.SetMax(C.Max);
    P.SetPosition(C.Position);
    Tick();
    EXPECT_EQ(Text(Percent), C.Label) << C.Min << ".." << C.Max << " at " << C.Position;
    EXPECT_EQ(Bar.value(), C.Bar) << C.Label;
  }
  P.SetMin(0);
  P.SetMax(100);
  P.SetPosition(40);
  P.IncProgress(2);
  Tick();
  EXPECT_EQ(Bar.value(), 42);
}

TEST_F(ProgressTracker, RangeLimitsPullThePositionAlong) {
  P.SetPosition(40);
  P.SetMax(10);
  EXPECT_EQ(P.Position(), 10);
  P.SetMin(20);
  EXPECT_EQ(P.Position(), 20);
  EXPECT_EQ(P.Min(), 20);
}

TEST_F(ProgressTracker, ElapsedTimeTexts) {
  EXPECT_EQ(FormatElapsedTime(5000), u"0:00:05");
  EXPECT_EQ(FormatElapsedTime(3723999), u"1:02:03");
  EXPECT_EQ(FormatElapsedTime(97200000), u"27:00:00");

  EXPECT_EQ(P.Elapsed(), 0);
  P.StartProgress();
  Advance(5000);
  Tick();
  EXPECT_EQ(Text(ElapsedL), "0:00:05");
  EXPECT_EQ(P.Elapsed(), 5);
  P.EndProgress();
  Advance(60000);
  Tick();
  EXPECT_EQ(P.Elapsed(), 5);
  EXPECT_EQ(Text(ElapsedL), "0:00:05");  // keeps the last value after the run
}

TEST_F(ProgressTracker, BindingResetsTheBarAndDisablesBreak) {
  TProgressBar Other;
  Other.setRange(5, 50);
  Other.setValue(30);
  TButton OtherBreak;
  P.SetProgressBar(&Other);
  P.SetBreakButton(&OtherBreak);
  EXPECT_EQ(Other.minimum(), 0);
  EXPECT_EQ(Other.maximum(), 100);
  EXPECT_EQ(Other.value(), 0);
  EXPECT_FALSE(OtherBreak.isEnabled());
}

TEST_F(ProgressTracker, RunBreakAndEndThroughTheButtons) {
  P.IncProcessed(9);
  Start.click();
  EXPECT_EQ(Events, (std::vector<std::string>{"BeforeStart", "Start"}));
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(P.Terminated());
  EXPECT_EQ(P.Processed(), 0);

  P.IncProcessed(3);
  Tick();
  EXPECT_EQ(Text(ProcessedL), "3");

  Events.clear();
  Break.click();
  EXPECT_EQ(Events, (std::vector<std::string>{"BreakClicked", "Terminate"}));
  EXPECT_TRUE(P.Terminated());
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));  // stopping: wait for the owner

  Events.clear();
  P.EndProgress();
  EXPECT_EQ(Events, (std::vector<std::string>{"Stop", "AfterStop"}));
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, false, true}));
}

TEST_F(ProgressTracker, OwnerEndingTheRunDoesNotFireTerminate) {
  P.StartProgress();
  Events.clear();
  P.EndProgress();
  EXPECT_EQ(Events, (std::vector<std::string>{"Stop", "AfterStop"}));
}

TEST_F(ProgressTracker, RefusedStartChangesNothing) {
  AllowStart = false;
  P.IncProcessed(4);
  Start.setEnabled(true);
  Close.setEnabled(true);
  P.StartProgress();
  EXPECT_EQ(Events, (std::vector<std::string>{"BeforeStart"}));
  EXPECT_EQ(P.Processed(), 4);
  EXPECT_EQ(P.StartTime(), 0);
  EXPECT_TRUE(P.Terminated());
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, false, true}));
}

TEST_F(ProgressTracker, BreakWhileIdleOnlyReportsTheClick) {
  P.BreakButtonClick(&Break);
  EXPECT_EQ(Events, (std::vector<std::string>{"BreakClicked"}));
}

TEST_F(ProgressTracker, FlagsShowAndHideControlsByState) {
  P.SetFlags(pfPBHidden | pfSBHide | pfBBHidden);
  for (QWidget* W : std::vector<QWidget*>{&Bar, &Percent, &ElapsedL, &StatusL, &ProcessedL, &Break})
    EXPECT_TRUE(W->isHidden());
  EXPECT_FALSE(Start.isHidden());
  EXPECT_FALSE(GoodL.isHidden());  // not bound: left alone

  P.StartProgress();
  for (QWidget* W : std::vector<QWidget*>{&Bar, &Percent, &ElapsedL, &StatusL, &ProcessedL, &Break})
    EXPECT_FALSE(W->isHidden());
  EXPECT_TRUE(Start.isHidden());

  P.EndProgress();
  EXPECT_FALSE(Start.isHidden());
  EXPECT_TRUE(StatusL.isHidden());
  EXPECT_TRUE(Break.isHidden());
}

TEST_F(ProgressTracker, RestartAfterWaitingAndBreakDuringTheWait) {
  P.Clock = &Now;  // the restart timer runs on real time
  P.SetRestartSeconds(1);
  P.StartProgress();
  Events.clear();
  P.EndProgress();
  EXPECT_EQ(Events, (std::vector<std::string>{"Stop", "Terminate"}));
  EXPECT_EQ(P.Status(), u"Waiting for restart...");
  EXPECT_TRUE(Break.isEnabled());
  EXPECT_TRUE(P.RestartPending());

  ASSERT_TRUE(RunEventsUntil([this] { return !P.Terminated(); }));
  EXPECT_EQ(Events.back(), "Start");

  P.EndProgress();
  ASSERT_TRUE(P.RestartPending());
  Events.clear();
  Break.click();
  EXPECT_EQ(Events, (std::vector<std::string>{"BreakClicked", "Terminate"}));
  EXPECT_EQ(P.Status(), u"Stopped.");
  EXPECT_FALSE(P.RestartPending());
  EXPECT_EQ(P.RestartSeconds(), 0);
  EXPECT_FALSE(Break.isEnabled());
}

TEST_F(ProgressTracker, UpdateTimerDisplaysThroughTheEventLoop) {
  P.StartProgress();
  P.SetStatus(u"working");
  P.IncProcessed(7);
  ASSERT_TRUE(RunEventsUntil([this] { return Text(ProcessedL) == "7"; }));
  EXPECT_EQ(Text(StatusL), "working");

  // A long period holds the display back until it has passed.
  P.SetUpdatePeriod(3600 * 1000);
  // The test clock stands still, so these ticks fall inside the period.
  P.IncProcessed(1);
  Tick();
  EXPECT_EQ(Text(ProcessedL), "7");
  Advance(3600 * 1000);
  Tick();
  EXPECT_EQ(Text(ProcessedL), "8");
}

// Every percent reaches the screen, also a step smaller than the style's chunk on a bar as
// narrow as the status line's.
TEST_F(ProgressTracker, EveryPercentRepaintsTheBar) {
  struct TPaints : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* Event) override {
      if (Event->type() == QEvent::Paint) ++Count;
      return false;
    }
  } Paints;
  Bar.setTextVisible(false);
  // Apart from the labels, whose new texts would repaint it with them.
  Window.resize(400, 300);
  Bar.setGeometry(QRect(QPoint(0, 200), Bar.sizeHint()));
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  P.SetMin(0);
  P.SetMax(100);
  P.StartProgress();
  QCoreApplication::processEvents();
  Bar.installEventFilter(&Paints);
  for (int Percent = 1; Percent <= 9; ++Percent) {
    const int Before = Paints.Count;
    P.SetPosition(Percent);
    Tick();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar.value(), Percent);
    EXPECT_GT(Paints.Count, Before) << Percent << " %";
  }
}

}  // namespace
}  // namespace ostrel::test
