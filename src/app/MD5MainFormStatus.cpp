// The status line along the bottom of the window and the window's state while a run goes
// on. The status controls carry the names the progress tracker binds when the window is created.
#include <QHBoxLayout>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimer>

#include "app/MD5MainForm.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "ui/Events.h"
#include "ui/Guard.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

// How often the worker's counters are copied into the tracker, in milliseconds.
constexpr int RunPollInterval = 100;

const char16_t* const SGenerateRunningCaption = u"&Stop";

// The run's counters and time: shown from a run's start on, hidden when a new start begins.
const char* const SRunCounterNames[] = {"ProcessedTitleLabel", "ProcessedLabel", "RateLabel", "ElapsedTitleLabel",
                                        "ElapsedLabel"};

}  // namespace

void TMD5MainForm::CreateStatusControls() {
  auto* Layout = qobject_cast<QBoxLayout*>(StatusPanel->layout());
  if (Layout == nullptr) Layout = new QHBoxLayout(StatusPanel);
  const auto AddLabel = [this, Layout](const char* Name, const char16_t* Text) {
    auto* Label = new TLabel(ToQString(Text), StatusPanel);
    Label->setObjectName(QLatin1String(Name));
    Layout->addWidget(Label);
    return Label;
  };
  // A long outcome (a table run's counts) wraps rather than widening the window past the screen.
  TLabel* Status = AddLabel("StatusLabel", u"");
  Status->setWordWrap(true);
  Layout->setStretchFactor(Status, 1);
  TableReportButton = new TButton(QStringLiteral("Show repor&t..."), StatusPanel);
  TableReportButton->setObjectName(QStringLiteral("TableReportButton"));
  TableReportButton->setAutoDefault(true);
  TableReportButton->setToolTip(QStringLiteral("The last table run's counts for each column: hashed, empty, invalid, "
                                               "already a digest."));
  Layout->addWidget(TableReportButton);
  TableReportButton->hide();
  SetOnClick(TableReportButton, [this](QObject* S) { TableReportButtonClick(S); });
  // Counters and time, shown from a run's start on; they keep the run's values until the next
  // start.
  for (QWidget* W : {AddLabel("ProcessedTitleLabel", u"Lines:"), AddLabel("ProcessedLabel", u"0"),
                     RateLabel = AddLabel("RateLabel", u""), AddLabel("ElapsedTitleLabel", u"Elapsed:"),
                     AddLabel("ElapsedLabel", u"0:00:00")})
    W->hide();
  // Bar and percentage only while a run goes on.
  auto* Bar = new TProgressBar(StatusPanel);
  Bar->setObjectName(QStringLiteral("TotalProgressBar"));
  Bar->setTextVisible(false);
  // Two pixels or more a percent: the style draws a fill of less than that as none, so
  // that 1 % would show nothing on a bar of the usual width.
  QStyleOptionProgressBar BarOption;
  BarOption.initFrom(Bar);
  BarOption.rect = QRect(QPoint(), Bar->sizeHint());
  const int BarFrame =
      BarOption.rect.width() - Bar->style()->subElementRect(QStyle::SE_ProgressBarContents, &BarOption, Bar).width();
  Bar->setMinimumWidth(std::max(Bar->sizeHint().width(), 2 * 100 + 1 + std::max(BarFrame, 0)));
  Layout->addWidget(Bar);
  Bar->hide();
  // The line is as tall as the bar from the start, so the window does not shift when it shows.
  StatusPanel->setMinimumHeight(Bar->sizeHint().height());
  AddLabel("ProgressLabel", u"0 %")->hide();

  FRunPollTimer = new QTimer(this);
  FRunPollTimer->setInterval(RunPollInterval);
  QObject::connect(FRunPollTimer, &QTimer::timeout, this, Guarded([this](auto&&...) { PollRun(); }));
}

void TMD5MainForm::ShowStatus(const String& Text) {
  if (TProgress* P = Progress()) P->SetStatus(Text);
  if (auto* Label = StatusPanel->findChild<TLabel*>(QStringLiteral("StatusLabel"))) Label->setText(ToQString(Text));
}

void TMD5MainForm::ClearRunStatus() {
  ShowStatus(String());
  FTableReport.clear();
  TableReportButton->hide();
  RateLabel->clear();
  for (const char* Name : SRunCounterNames)
    if (auto* W = StatusPanel->findChild<QWidget*>(QLatin1String(Name))) W->hide();
}

void TMD5MainForm::UpdateControlsState(bool Running) {
  // Disabling the focused control loses the focus: Stop takes it while the run goes on, and
  // it goes back once the run ended.
  if (Running) FFocusBeforeRun = focusWidget();
  for (QWidget* W : std::initializer_list<QWidget*>{SourcePageControl, ResultPageControl, ComboBox3, ComboBox1,
                                                    RadioButton1, RadioButton2, Edit2, CheckBox1, CheckBox2, Edit3,
                                                    CheckBox3, TrimCheckBox, LowerTextCheckBox, NfcCheckBox,
                                                    HmacKeyLabel, HmacKeyEdit, CostSpinBox})
    W->setEnabled(!Running);
  FStopShortcut->setEnabled(Running);
  if (Running) {
    Edit1->setEnabled(false);
    Button7->setEnabled(false);
    FGenerateCaption = Button1->text();
    Button1->setText(ToQString(SGenerateRunningCaption));
    if (focusWidget() == nullptr || !focusWidget()->isEnabled()) Button1->setFocus();
  } else {
    UpdateSaltControls();
    UpdateKeyControls();
    UpdateCostControls();
    UpdateTableControls();
    if (!FGenerateCaption.isEmpty()) Button1->setText(FGenerateCaption);
    if (FFocusBeforeRun != nullptr && FFocusBeforeRun->isEnabled()) FFocusBeforeRun->setFocus();
  }
  for (const char* Name : {"TotalProgressBar", "ProgressLabel"})
    if (auto* W = StatusPanel->findChild<QWidget*>(QLatin1String(Name))) W->setVisible(Running);
  if (Running)
    for (const char* Name : SRunCounterNames)
      if (auto* W = StatusPanel->findChild<QWidget*>(QLatin1String(Name))) W->show();
}

void TMD5MainForm::ProgressDisplay(TObject* Sender) {
  TVAppForm::ProgressDisplay(Sender);
  TProgress* P = Progress();
  if (P == nullptr || P->StartTime() == 0) return;
  const TDateTime Until = P->EndTime() != 0 ? P->EndTime() : P->Clock();
  const int64_t MSecs = DateTimeToMilliseconds(Until) - DateTimeToMilliseconds(P->StartTime());
  RateLabel->setText(MSecs > 0 ? ToQString(GroupedCount(P->Processed() * 1000 / MSecs) + u" lines/s") : QString());
  // The tracker writes the count plain; the status line groups its digits.
  if (auto* Lines = StatusPanel->findChild<TLabel*>(QStringLiteral("ProcessedLabel")))
    Lines->setText(ToQString(GroupedCount(P->Processed())));
}

}  // namespace ostrel
