// The application window's progress tracker and log: created with the window, bound to the
// controls its designer placed under the agreed names, freed with it.
#include "forms/VAppForm.h"

#include <QMetaObject>

namespace ostrel {

// Creates the tracker and the log, hands them the child controls whose object name and type match
// a rule, then routes the tracker's events to the window's virtual handlers. A start passes
// through ProgressBeforeStart, which can refuse it, and a stop ends in ProgressAfterStop, which
// shows the text held in FOnStopStatus. That member is the state the handlers share: it is reset
// to SStopped before each start and becomes STerminated once a termination leaves no active
// threads.
const char16_t* const SStopped = u"Stopped.";
const char16_t* const STerminated = u"Terminated.";

namespace {

struct TBindRule {
  const char* Name;
  // Binds Control when it is of the rule's kind; false when it is not.
  std::function<bool(QObject* Control)> Bind;
};

// The returned function keeps a reference to Field, not a copy, so it must not outlive the window
// that owns the field. A control of another type leaves Field and the tracker untouched.
template <typename T>
std::function<bool(QObject*)> BindTo(T*& Field, std::function<void(T*)> Hand) {
  return [&Field, Hand = std::move(Hand)](QObject* Control) {
    auto* Typed = dynamic_cast<T*>(Control);
    if (Typed == nullptr) return false;
    Field = Typed;
    Hand(Typed);
    return true;
  };
}

}  // namespace

void TVAppForm::CreateProgressAndLog() {
  FProgress = std::make_unique<TProgress>();
  FProgress->SetUpdatePeriod(1000);
  FLog = std::make_unique<TLog>();
  FLog->SetUpdatePeriod(1000);
  FLog->SetUpdateCount(1000);
  FLog->SetMaxLogLines(500);

  TProgress* P = FProgress.get();
  TLog* L = FLog.get();
  const TBindRule Rules[] = {
      {"LogMemo", BindTo<TMemo>(FLogMemo, [L](TMemo* C) { L->SetLogMemo(C); })},
      {"ThreadsListView", BindTo<TListViewEx>(FThreadsListView, [L](TListViewEx* C) { L->SetThreadsView(C); })},
      {"TotalProgressBar", BindTo<TProgressBar>(FTotalProgressBar, [P](TProgressBar* C) { P->SetProgressBar(C); })},
      {"BreakButton", BindTo<TButton>(FBreakButton, [P](TButton* C) { P->SetBreakButton(C); })},
      {"StartButton", BindTo<TButton>(FStartButton, [P](TButton* C) { P->SetStartButton(C); })},
      {"CloseButton", BindTo<TButton>(FCloseButton, [P](TButton* C) { P->SetCloseButton(C); })},
      {"ProgressLabel", BindTo<TLabel>(FProgressLabel, [P](TLabel* C) { P->SetProgressLabel(C); })},
      {"ElapsedLabel", BindTo<TLabel>(FElapsedLabel, [P](TLabel* C) { P->SetElapsedLabel(C); })},
      {"ElapsedTitleLabel", BindTo<TLabel>(FElapsedTitleLabel, [P](TLabel* C) { P->SetElapsedTitleLabel(C); })},
      {"ProcessedLabel", BindTo<TLabel>(FProcessedLabel, [P](TLabel* C) { P->SetProcessedLabel(C); })},
      {"ProcessedTitleLabel", BindTo<TLabel>(FProcessedTitleLabel, [P](TLabel* C) { P->SetProcessedTitleLabel(C); })},
      {"ProcessedGoodLabel", BindTo<TLabel>(FProcessedGoodLabel, [P](TLabel* C) { P->SetProcessedGoodLabel(C); })},
      {"ProcessedGoodTitleLabel",
       BindTo<TLabel>(FProcessedGoodTitleLabel, [P](TLabel* C) { P->SetProcessedGoodTitleLabel(C); })},
      {"ProcessedBadLabel", BindTo<TLabel>(FProcessedBadLabel, [P](TLabel* C) { P->SetProcessedBadLabel(C); })},
      {"ProcessedBadTitleLabel",
       BindTo<TLabel>(FProcessedBadTitleLabel, [P](TLabel* C) { P->SetProcessedBadTitleLabel(C); })},
      {"StatusLabel", BindTo<TLabel>(FStatusLabel, [P](TLabel* C) { P->SetStatusLabel(C); })},
  };
  // The search goes through all nesting levels, so controls on pages and panels are found too. A
  // name with no matching control leaves its field null.
  for (QObject* Component : findChildren<QObject*>()) {
    const QString Name = Component->objectName();
    if (Name.isEmpty()) continue;
    // Case is ignored, so "startbutton" fits the StartButton rule. Bind runs only after the name
    // has matched.
    for (const TBindRule& Rule : Rules)
      if (Name.compare(QLatin1String(Rule.Name), Qt::CaseInsensitive) == 0 && Rule.Bind(Component)) break;
  }

  P->BeforeStart = [this](TObject* Sender, bool& Allow) { ProgressBeforeStart(Sender, Allow); };
  P->AfterStop = [this](TObject* Sender) { ProgressAfterStop(Sender); };
  // ProgressStart takes a QObject, so it gets the tracker itself instead of the event's TObject
  // sender.
  P->OnStart = [this](TObject*) { ProgressStart(FProgress.get()); };
  P->OnTerminate = [this](TObject* Sender) { ProgressTerminate(Sender); };
  P->OnDisplay = [this](TObject* Sender) { ProgressDisplay(Sender); };
}

// Runs from both DoDestroy and the destructor; the second call finds empty pointers and does
// nothing.
void TVAppForm::FreeProgressAndLog() {
  FLog.reset();
  FProgress.reset();
}

void TVAppForm::ProgressBeforeStart(TObject*, bool& Allow) {
  FOnStopStatus = SStopped;
  Allow = ApplySettings();
  // A refused start leaves the saved settings, the controls and the old log as they were.
  if (!Allow) return;
  SaveSettings();
  UpdateControlsState(true);
  FLog->ClearLog();
}

void TVAppForm::ProgressAfterStop(TObject*) {
  UpdateControlsState(false);
  FProgress->SetStatus(FOnStopStatus);
}

void TVAppForm::ProgressTerminate(TObject*) {
  // While the log still counts active threads the progress goes on; the call that finds none ends
  // it.
  if (FLog->ActiveThreads() != 0) return;
  FProgress->EndProgress();
  FOnStopStatus = STerminated;
}

void TVAppForm::ProgressDisplay(TObject*) {}

}  // namespace ostrel
