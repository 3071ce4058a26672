#pragma once
// Follows one run of a long job and shows it in controls of a window: bar, percentage,
// elapsed time, three counters, status, and Start / Break / Close buttons that follow the run.
// It does no work itself: the owner starts the work from OnStart, reports through the
// counters, watches Terminated and calls EndProgress when the work has ended.
#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>

#include "rtl/Object.h"
#include "rtl/Types.h"
#include "ui/Controls.h"

namespace ostrel {

using TProgressFlags = uint32_t;
constexpr TProgressFlags pfPBHidden = 1u << 0;  // bar and labels hidden while idle
constexpr TProgressFlags pfBBHidden = 1u << 1;  // Break button hidden while idle
constexpr TProgressFlags pfSBHide = 1u << 2;    // Start button hidden while running

using TBeforeStartEvent = std::function<void(TObject* Sender, bool& Allow)>;

extern const char16_t* const SWaitingForRestart;  // "Waiting for restart..."
extern const char16_t* const SProgressStopped;    // "Stopped."

// Hours (no leading zeros), minutes and seconds of a span of milliseconds: 27:00:00.
String FormatElapsedTime(int64_t MSecs);

// A QObject as well, so that it can be handed to handlers that take a window's sender.
class TProgress : public QObject, public TObject {
 public:
  TProgress();
  ~TProgress() override;

  void StartProgress();
  void EndProgress();
  void IncProgress(int64_t AInc) { FPosition += AInc; }
  void IncProcessed(int64_t AInc) { FProcessed += AInc; }
  void IncProcessedGood(int64_t AInc) { FProcessedGood += AInc; }
  void IncProcessedBad(int64_t AInc) { FProcessedBad += AInc; }

  TDateTime StartTime() const { return FStartTime; }
  TDateTime EndTime() const { return FEndTime; }
  int64_t Elapsed() const;
  int64_t Percent() const;

  int64_t UpdatePeriod() const { return FUpdatePeriod; }
  void SetUpdatePeriod(int64_t Value) { FUpdatePeriod = Value; }
  int64_t Min() const { return FMin; }
  void SetMin(int64_t Value);
  int64_t Max() const { return FMax; }
  void SetMax(int64_t Value);
  int64_t Position() const { return FPosition; }
  void SetPosition(int64_t Value) { FPosition = Value; }
  const String& Status() const { return FStatus; }
  void SetStatus(const String& Value) { FStatus = Value; }
  int64_t Processed() const { return FProcessed; }
  void SetProcessed(int64_t Value) { FProcessed = Value; }
  int64_t ProcessedGood() const { return FProcessedGood; }
  void SetProcessedGood(int64_t Value) { FProcessedGood = Value; }
  int64_t ProcessedBad() const { return FProcessedBad; }
  void SetProcessedBad(int64_t Value) { FProcessedBad = Value; }
  bool Terminated() const { return FTerminated; }
  void SetTerminated(bool Value);
  int32_t RestartSeconds() const { return FRestartSeconds; }
  void SetRestartSeconds(int32_t Value) { FRestartSeconds = Value; }
  TProgressFlags Flags() const { return FFlags; }
  void SetFlags(TProgressFlags Value);
  bool RestartPending() const;

  TProgressBar* ProgressBar() const { return FProgressBar; }
  void SetProgressBar(TProgressBar* Value);
  TLabel* ProgressLabel() const { return FProgressLabel; }
  void SetProgressLabel(TLabel* Value);
  TLabel* ElapsedLabel() const { return FElapsedLabel; }
  void SetElapsedLabel(TLabel* Value) { SetLabel(FElapsedLabel, Value); }
  TLabel* ElapsedTitleLabel() const { return FElapsedTitleLabel; }
  void SetElapsedTitleLabel(TLabel* Value) { SetLabel(FElapsedTitleLabel, Value); }
  TLabel* ProcessedLabel() const { return FProcessedLabel; }
  void SetProcessedLabel(TLabel* Value) { SetLabel(FProcessedLabel, Value); }
  TLabel* ProcessedTitleLabel() const { return FProcessedTitleLabel; }
  void SetProcessedTitleLabel(TLabel* Value) { SetLabel(FProcessedTitleLabel, Value); }
  TLabel* ProcessedGoodLabel() const { return FProcessedGoodLabel; }
  void SetProcessedGoodLabel(TLabel* Value) { SetLabel(FProcessedGoodLabel, Value); }
  TLabel* ProcessedGoodTitleLabel() const { return FProcessedGoodTitleLabel; }
  void SetProcessedGoodTitleLabel(TLabel* Value) { SetLabel(FProcessedGoodTitleLabel, Value); }
  TLabel* ProcessedBadLabel() const { return FProcessedBadLabel; }
  void SetProcessedBadLabel(TLabel* Value) { SetLabel(FProcessedBadLabel, Value); }
  TLabel* ProcessedBadTitleLabel() const { return FProcessedBadTitleLabel; }
  void SetProcessedBadTitleLabel(TLabel* Value) { SetLabel(FProcessedBadTitleLabel, Value); }
  TLabel* StatusLabel() const { return FStatusLabel; }
  void SetStatusLabel(TLabel* Value);
  TButton* BreakButton() const { return FBreakButton; }
  void SetBreakButton(TButton* Value);
  TButton* StartButton() const { return FStartButton; }
  void SetStartButton(TButton* Value);
  TButton* CloseButton() const { return FCloseButton; }
  void SetCloseButton(TButton* Value);

  TBeforeStartEvent BeforeStart;
  TNotifyEvent AfterStop;
  TNotifyEvent OnStart;
  TNotifyEvent OnStop;
  TNotifyEvent OnTerminate;
  TNotifyEvent OnBreakClicked;
  TNotifyEvent OnDisplay;

  // The clock the tracker reads; tests put a fixed one in place.
  std::function<TDateTime()> Clock;

  virtual void TimerTick(QObject* Sender);
  virtual void RestartTimerTick(QObject* Sender);
  virtual void BreakButtonClick(QObject* Sender);
  virtual void StartButtonClick(QObject* Sender);
  virtual void CloseButtonClick(QObject* Sender);

 protected:
  virtual void DoBeforeStart(bool& Allow);
  virtual void DoStart();
  virtual void DoStop();
  virtual void DoAfterStop();
  virtual void DoTerminate();
  virtual void DoBreakClicked();
  virtual void Display();
  virtual void ShowProgressControls(bool Running);

 private:
  void SetLabel(TLabel*& Field, TLabel* Value);
  void BindClick(TButton* Button, void (TProgress::*Handler)(QObject*));
  int64_t MSecsSince(TDateTime Time) const;

  std::unique_ptr<TTimer> FTimer;
  std::unique_ptr<TTimer> FRestartTimer;
  TProgressBar* FProgressBar = nullptr;
  // The ten labels, in this order: shown and hidden together.
  TLabel* FProgressLabel = nullptr;
  TLabel* FElapsedLabel = nullptr;
  TLabel* FElapsedTitleLabel = nullptr;
  TLabel* FProcessedLabel = nullptr;
  TLabel* FProcessedTitleLabel = nullptr;
  TLabel* FProcessedGoodLabel = nullptr;
  TLabel* FProcessedGoodTitleLabel = nullptr;
  TLabel* FProcessedBadLabel = nullptr;
  TLabel* FProcessedBadTitleLabel = nullptr;
  TLabel* FStatusLabel = nullptr;
  TButton* FBreakButton = nullptr;
  TButton* FStartButton = nullptr;
  TButton* FCloseButton = nullptr;
  TProgressFlags FFlags = 0;
  bool FPBHidden = false;
  bool FBBHidden = false;
  bool FSBHide = false;
  TDateTime FStartTime = 0;
  TDateTime FEndTime = 0;
  int64_t FUpdatePeriod = 500;
  TDateTime FUpTime = 0;
  int64_t FPosition = 0;
  int64_t FMin = 0;
  int64_t FMax = 100;
  String FStatus;
  int64_t FProcessed = 0;
  int64_t FProcessedGood = 0;
  int64_t FProcessedBad = 0;
  bool FTerminated = true;
  int32_t FRestartSeconds = 0;
};

}  // namespace ostrel
