#include "progress/Progress.h"

#include <algorithm>
#include <array>

#include <QPointer>

#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "ui/Application.h"
#include "ui/Events.h"
#include "ui/Guard.h"
#include "ui/QtString.h"

namespace ostrel {

const char16_t* const SWaitingForRestart = u"Waiting for restart...";
const char16_t* const SProgressStopped = u"Stopped.";

String FormatElapsedTime(int64_t MSecs) {
  const int64_t Secs = MSecs / 1000;
  return Format(u"%d:%.2d:%.2d", Secs / 3600, (Secs / 60) % 60, Secs % 60);
}

TProgress::TProgress() : Clock(&Now), FTimer(std::make_unique<TTimer>()), FRestartTimer(std::make_unique<TTimer>()) {
  QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), Guarded([this](auto&&...) { TimerTick(FTimer.get()); }));
  FTimer->setInterval(100);
  FTimer->start();
  QObject::connect(FRestartTimer.get(), &QTimer::timeout, FRestartTimer.get(),
                   Guarded([this](auto&&...) { RestartTimerTick(FRestartTimer.get()); }));
}

TProgress::~TProgress() {
  FRestartTimer.reset();
  FTimer.reset();
}

int64_t TProgress::MSecsSince(TDateTime Time) const {
  return DateTimeToMilliseconds(Clock()) - DateTimeToMilliseconds(Time);
}

int64_t TProgress::Elapsed() const {
  if (FStartTime == 0) return 0;
  const TDateTime Until = FEndTime != 0 ? FEndTime : Clock();
  return (DateTimeToMilliseconds(Until) - DateTimeToMilliseconds(FStartTime)) / 1000;
}

int64_t TProgress::Percent() const {
  const int64_t Range = FMax - FMin;
  return Range <= 0 ? 0 : (FPosition - FMin) * 100 / Range;
}

void TProgress::SetMin(int64_t Value) {
  if (FPosition < Value) FPosition = Value;
  FMin = Value;
}

void TProgress::SetMax(int64_t Value) {
  if (Value < FPosition) FPosition = Value;
  FMax = Value;
}

bool TProgress::RestartPending() const { return FRestartTimer->isActive(); }

void TProgress::SetFlags(TProgressFlags Value) {
  FFlags = Value;
  FPBHidden = (Value & pfPBHidden) != 0;
  FBBHidden = (Value & pfBBHidden) != 0;
  FSBHide = (Value & pfSBHide) != 0;
  ShowProgressControls(false);
}

void TProgress::SetLabel(TLabel*& Field, TLabel* Value) {
  Field = Value;
  ShowProgressControls(false);
}

void TProgress::SetProgressBar(TProgressBar* Value) {
  if (Value != nullptr) {
    Value->setRange(0, 100);
    Value->setValue(0);
  }
  FProgressBar = Value;
  ShowProgressControls(false);
}

void TProgress::SetProgressLabel(TLabel* Value) {
  if (Value != nullptr) Value->setText(ToQString(IntToStr(Percent()) + u" %"));
  SetLabel(FProgressLabel, Value);
}

void TProgress::SetStatusLabel(TLabel* Value) {
  if (Value != nullptr) Value->setText(ToQString(FStatus));
  SetLabel(FStatusLabel, Value);
}

// The button's click handler becomes Handler; the button may outlive the tracker.
void TProgress::BindClick(TButton* Button, void (TProgress::*Handler)(QObject*)) {
  QObject::disconnect(Button, &QPushButton::clicked, nullptr, nullptr);
  QPointer<TProgress> Self(this);
  SetOnClick(Button, [Self, Handler](QObject* Sender) {
    if (Self) (Self.data()->*Handler)(Sender);
  });
}

void TProgress::SetBreakButton(TButton* Value) {
  if (Value != nullptr) {
    BindClick(Value, &TProgress::BreakButtonClick);
    Value->setEnabled(false);
  }
  FBreakButton = Value;
  ShowProgressControls(false);
}

void TProgress::SetStartButton(TButton* Value) {
  if (Value != nullptr) BindClick(Value, &TProgress::StartButtonClick);
  FStartButton = Value;
  ShowProgressControls(false);
}

void TProgress::SetCloseButton(TButton* Value) {
  if (Value != nullptr) BindClick(Value, &TProgress::CloseButtonClick);
  FCloseButton = Value;
  ShowProgressControls(false);
}

void TProgress::Display() {
  const int64_t P = Percent();
  // The bar ignores a value outside its range; a run beyond its end shows a full bar.
  if (FProgressBar != nullptr) {
    const int Value = static_cast<int>(std::clamp<int64_t>(P, FProgressBar->minimum(), FProgressBar->maximum()));
    // The bar repaints itself only once the value has moved by a chunk of the style (9 pixels
    // in Fusion); a bar about 100 pixels wide would show no fill below 10 %.
    if (Value != FProgressBar->value()) {
      FProgressBar->setValue(Value);
      FProgressBar->update();
    }
  }
  if (FStatusLabel != nullptr) FStatusLabel->setText(ToQString(FStatus));
  if (FProgressLabel != nullptr) FProgressLabel->setText(ToQString(IntToStr(P) + u" %"));
  if (FProcessedLabel != nullptr) FProcessedLabel->setText(ToQString(IntToStr(FProcessed)));
  if (FProcessedGoodLabel != nullptr) FProcessedGoodLabel->setText(ToQString(IntToStr(FProcessedGood)));
  if (FProcessedBadLabel != nullptr) FProcessedBadLabel->setText(ToQString(IntToStr(FProcessedBad)));
  if (FStartTime != 0 && FEndTime == 0 && FElapsedLabel != nullptr)
    FElapsedLabel->setText(ToQString(FormatElapsedTime(MSecsSince(FStartTime))));
  if (OnDisplay) OnDisplay(this);
  if (Application != nullptr) Application->ProcessMessages();
}

void TProgress::TimerTick(QObject*) {
  if (FUpdatePeriod != 0 && MSecsSince(FUpTime) < FUpdatePeriod) return;
  Display();
  FUpTime = Clock();
}

void TProgress::StartProgress() {
  bool Allow = true;
  DoBeforeStart(Allow);
  if (!Allow) return;
  ShowProgressControls(true);
  FStartTime = Clock();
  FEndTime = 0;
  FPosition = FMin;
  FStatus.clear();
  FProcessed = FProcessedGood = FProcessedBad = 0;
  SetTerminated(false);
  Display();
  DoStart();
}

void TProgress::EndProgress() {
  DoStop();
  if (FRestartSeconds < 1) FEndTime = Clock();
  SetTerminated(true);
  Display();
  ShowProgressControls(false);
  if (FRestartSeconds < 1) {
    DoAfterStop();
    return;
  }
  FStartTime = Clock();
  FStatus = SWaitingForRestart;
  FRestartTimer->setInterval(FRestartSeconds * 1000);
  FRestartTimer->start();
}

void TProgress::SetTerminated(bool Value) {
  if (Value != FTerminated) {
    FTerminated = Value;
    if (FBreakButton != nullptr) {
      if (!Value)
        FBreakButton->setEnabled(true);
      else if (FRestartSeconds == 0)
        FBreakButton->setEnabled(false);
    }
    if (Value && FEndTime == 0) {
      DoTerminate();
      return;
    }
  }
  if (FStartButton != nullptr) {
    if (!Value)
      FStartButton->setEnabled(false);
    else if (FRestartSeconds == 0)
      FStartButton->setEnabled(true);
  }
  if (FCloseButton != nullptr) FCloseButton->setEnabled(Value);
}

void TProgress::BreakButtonClick(QObject*) {
  FRestartSeconds = 0;
  DoBreakClicked();
  if (FRestartTimer->isActive()) {
    FRestartTimer->stop();
    FEndTime = 0;
    FStatus = SProgressStopped;
  } else if (FTerminated) {
    return;
  }
  FTerminated = true;
  if (FBreakButton != nullptr) FBreakButton->setEnabled(false);
  if (FEndTime == 0) DoTerminate();
}

void TProgress::StartButtonClick(QObject*) { StartProgress(); }

void TProgress::CloseButtonClick(QObject*) {
  if (Application != nullptr && Application->MainForm() != nullptr) Application->MainForm()->close();
}

void TProgress::RestartTimerTick(QObject*) {
  FRestartTimer->stop();
  if (FRestartSeconds > 0) StartProgress();
}

void TProgress::DoBeforeStart(bool& Allow) {
  if (BeforeStart) BeforeStart(this, Allow);
}
void TProgress::DoStart() {
  if (OnStart) OnStart(this);
}
void TProgress::DoStop() {
  if (OnStop) OnStop(this);
}
void TProgress::DoAfterStop() {
  if (AfterStop) AfterStop(this);
}
void TProgress::DoTerminate() {
  if (OnTerminate) OnTerminate(this);
}
void TProgress::DoBreakClicked() {
  if (OnBreakClicked) OnBreakClicked(this);
}

void TProgress::ShowProgressControls(bool Running) {
  const std::array<QWidget*, 11> Display = {FProgressBar,       FProgressLabel,          FElapsedLabel,
                                            FElapsedTitleLabel, FProcessedLabel,         FProcessedTitleLabel,
                                            FProcessedGoodLabel, FProcessedGoodTitleLabel, FProcessedBadLabel,
                                            FProcessedBadTitleLabel, FStatusLabel};
  // Only a change of visibility is written, so controls the window hid for its own reasons
  // are not touched by an option that is off.
  auto Show = [](QWidget* W, bool Visible) {
    if (W != nullptr && W->isHidden() == Visible) W->setVisible(Visible);
  };
  if (Running) {
    if (FPBHidden)
      for (QWidget* W : Display) Show(W, true);
    if (FBBHidden) Show(FBreakButton, true);
    if (FSBHide) Show(FStartButton, false);
  } else {
    if (FSBHide) Show(FStartButton, true);
    if (FPBHidden)
      for (QWidget* W : Display) Show(W, false);
    if (FBBHidden) Show(FBreakButton, false);
  }
}

}  // namespace ostrel
