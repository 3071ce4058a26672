// The run on its worker thread: progress in the status line, Stop, and closing during a run.
#include "app/MainFormFixture.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QLocale>
#include <QTest>

namespace ostrel::test {
namespace {

class MainFormWorker : public MainForm {
 protected:
  // A source file long enough that a run is still going when the test acts on it.
  void WriteLongSource() {
    std::string Text;
    Text.reserve(LongSourceLines * 12);
    for (int i = 0; i < LongSourceLines; ++i) Text += "l" + std::to_string(i) + "\n";
    WriteBytes(Dir / "in.txt", Text);
    // A long salt, digested but not written: every core takes seconds over the file, so that
    // a run is still going when a test stops it.
    Form->Edit1->setText(QString(2000, QLatin1Char('s')));
    Form->ComboBox1->setCurrentIndex(1);
    Form->SourcePageControl->setCurrentWidget(Form->SrcFileTabSheet);
    Form->SourceFileEdit->setText(ToQString(PathOf("in.txt")));
  }

  // The long source to out.txt, which holds "old bytes", chosen in the dialog (no question).
  void StartLongRunOverOldBytes() {
    WriteLongSource();
    WriteBytes(Dir / "out.txt", "old bytes\n");
    ChooseFileDestination("out.txt");
    Boxes.FileAnswers.push_back(PathOf("out.txt"));
    Form->ResultBrowseButton->click();
    StartAndWaitForLines();
  }

  QWidget* Status(const char* Name) const { return Form->StatusPanel->findChild<QWidget*>(QLatin1String(Name)); }

  static constexpr int LongSourceLines = 3000000;
};

TEST_F(MainFormWorker, StatusControlsAreBoundAndAFileRunReportsProgressAndCompletion) {
  TProgress* P = Form->Progress();
  EXPECT_EQ(P->StatusLabel(), Status("StatusLabel"));
  EXPECT_EQ(P->ProgressBar(), Status("TotalProgressBar"));
  EXPECT_EQ(P->ProgressLabel(), Status("ProgressLabel"));
  EXPECT_EQ(P->ProcessedLabel(), Status("ProcessedLabel"));
  EXPECT_EQ(P->ElapsedLabel(), Status("ElapsedLabel"));

  WriteBytes(Dir / "in.txt", "abc\n\nx\n");
  Form->SourcePageControl->setCurrentWidget(Form->SrcFileTabSheet);
  Form->SourceFileEdit->setText(ToQString(PathOf("in.txt")));
  ChooseFileDestination("out.txt");
  Form->OutFileEndingsComboBox->setCurrentIndex(0);  // CR LF
  Generate();
  EXPECT_TRUE(Boxes.Messages.empty());
  EXPECT_EQ(std::filesystem::file_size(Dir / "out.txt"), 3u * 34u);
  EXPECT_EQ(Text(Status("StatusLabel")), u"Completed. 3 HASH values generated.");
  EXPECT_EQ(Text(Status("ProcessedLabel")), u"3");
  EXPECT_EQ(Text(Status("ProgressLabel")), u"100 %");  // the whole file was read
  EXPECT_EQ(Text(Form->FileCompletedLabel), u"Completed. 3 HASH values generated.");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"in.txt", "out.txt"}));

  // A new run clears the last run's status, also when it ends at a warning.
  const char* const Counters[] = {"ProcessedTitleLabel", "ProcessedLabel", "RateLabel", "ElapsedTitleLabel",
                                  "ElapsedLabel"};
  for (const char* Name : Counters) EXPECT_FALSE(Status(Name)->isHidden()) << Name;
  Form->ResultFileEdit->clear();
  Form->Button1->click();
  EXPECT_EQ(Text(Status("StatusLabel")), u"");
  for (const char* Name : Counters) EXPECT_TRUE(Status(Name)->isHidden()) << Name << ": the last run's";
  EXPECT_EQ(Text(Status("RateLabel")), u"");

  // The next run that starts shows its own.
  ChooseFileDestination("out.txt");
  Generate();
  for (const char* Name : Counters) EXPECT_FALSE(Status(Name)->isHidden()) << Name;
  EXPECT_EQ(Text(Status("ProcessedLabel")), u"3");
}

// A run that starts empties the log; one that stops at its checks leaves it. A run into the
// result list reports its count in the status line too.
TEST_F(MainFormWorker, AStartedRunClearsTheLogAndAListRunReportsItsCount) {
  auto* LogMemo = new TMemo(Form);
  Form->Log()->SetLogMemo(LogMemo);
  LogMemo->setPlainText(QStringLiteral("earlier run"));
  Form->Button1->click();  // an empty source list: a warning
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(LogMemo->toPlainText(), QStringLiteral("earlier run"));

  SetSource(u"abc\r\nx\r\n");
  Generate();
  EXPECT_EQ(LogMemo->toPlainText(), QString());
  EXPECT_EQ(Text(Status("StatusLabel")), u"Completed. 2 HASH values generated.");
  EXPECT_EQ(Form->ResultLines()->Count(), 2);
}

TEST_F(MainFormWorker, StopLeavesAFileDestinationAsItWasAndRestoresTheControls) {
  StartLongRunOverOldBytes();

  // While it runs: Generate is Stop, what would change the run is disabled.
  EXPECT_EQ(Form->Button1->text(), QStringLiteral("&Stop"));
  EXPECT_TRUE(Form->Button1->isEnabled());
  EXPECT_TRUE(Form->Button4->isEnabled());
  for (QWidget* W : std::initializer_list<QWidget*>{Form->SourcePageControl, Form->ResultPageControl, Form->ComboBox3,
                                                    Form->ComboBox1, Form->Edit1, Form->Edit2, Form->CheckBox1,
                                                    Form->CheckBox2, Form->CheckBox3, Form->RadioButton2,
                                                    Form->TrimCheckBox, Form->LowerTextCheckBox, Form->NfcCheckBox})
    EXPECT_FALSE(W->isEnabled()) << W->objectName().toStdString();

  Form->Button1->click();  // Stop: ended before the click returns
  EXPECT_FALSE(Form->IsRunning());
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "old bytes\n");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"in.txt", "out.txt"}));
  EXPECT_EQ(Text(Status("StatusLabel")), u"Stopped. " + PathOf("out.txt") + u" was left unchanged.");
  EXPECT_TRUE(Form->FileCompletedLabel->isHidden());
  EXPECT_TRUE(Boxes.Messages.empty());

  EXPECT_EQ(Form->Button1->text(), QStringLiteral("&Generate >>"));
  for (QWidget* W : std::initializer_list<QWidget*>{Form->SourcePageControl, Form->ResultPageControl, Form->ComboBox3,
                                                    Form->Edit1, Form->Button7, Form->CheckBox3, Form->NfcCheckBox})
    EXPECT_TRUE(W->isEnabled()) << W->objectName().toStdString();
}

TEST_F(MainFormWorker, StopLeavesTheResultListAsItWas) {
  Form->show();
  QApplication::setActiveWindow(Form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
  WriteLongSource();
  Form->ResultLines()->SetText(u"keep\r\n");
  StartAndWaitForLines();
  // Stop's accelerator is its own while the run disables the control that shares it.
  // A pressed accelerator clicks through the event loop, as the button's press is drawn.
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(WaitForRun());
  EXPECT_EQ(Result(), u"keep\r\n");
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of HASH (1):");
  EXPECT_EQ(Text(Status("StatusLabel")), u"Stopped.");
}

TEST_F(MainFormWorker, ClosingTheWindowStopsTheRunFirst) {
  StartLongRunOverOldBytes();
  Form->close();
  EXPECT_FALSE(Form->IsRunning());
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "old bytes\n");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"in.txt", "out.txt"}));

  // Destroyed in the middle of a run, the window stops it and still saves its settings.
  StartAndWaitForLines();
  Application->DestroyForms();
  Form = nullptr;
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "old bytes\n");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"in.txt", "out.txt"}));
  EXPECT_NE(ReadBytes(SettingsFile()).find("in.txt"), std::string::npos);
}


TEST_F(MainFormWorker, EscStopsARunAndClosingAsksFirst) {
  Form->show();
  QApplication::setActiveWindow(Form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
  StartLongRunOverOldBytes();
  // No keeps the window and the run.
  Boxes.MessageAnswer = false;
  EXPECT_FALSE(Form->close());
  EXPECT_TRUE(Form->IsRunning());
  EXPECT_TRUE(Form->isVisible());
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_TRUE(Boxes.Messages[0].YesNo);
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
  EXPECT_FALSE(Form->IsRunning());
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "old bytes\n");
  // Without a run, Esc and closing ask nothing.
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Boxes.Messages.size(), 1u);
}

TEST_F(MainFormWorker, AStoppedAppendSaysTheFileWasRestored) {
  WriteLongSource();
  WriteBytes(Dir / "out.txt", "old bytes\n");
  ChooseFileDestination("out.txt");
  Form->CheckBox3->setChecked(true);
  StartAndWaitForLines();
  Form->Button1->click();
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "old bytes\n");
  EXPECT_EQ(Text(Status("StatusLabel")), u"Stopped. " + PathOf("out.txt") + u" was restored to its old length.");
}

// Counts in the status line are grouped as the locale writes them; the designed completion
// text beside the file's name keeps its plain digits.
TEST_F(MainFormWorker, StatusLineCountsAreGroupedByTheLocale) {
  struct TLocaleGuard {
    QLocale Old;
    ~TLocaleGuard() { QLocale::setDefault(Old); }
  } Guard;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  SetSource(NumberedLines(1234));
  ChooseFileDestination("out.txt");
  Boxes.FileAnswers.push_back(PathOf("out.txt"));
  Form->ResultBrowseButton->click();
  Generate();
  EXPECT_EQ(Text(Status("StatusLabel")), u"Completed. 1,234 HASH values generated.");
  EXPECT_EQ(Text(Status("ProcessedLabel")), u"1,234");
  EXPECT_EQ(Text(Form->FileCompletedLabel), u"Completed. 1234 HASH values generated.");

  // "Save to file..." says how many lines went where.
  Form->ResultPageControl->setCurrentWidget(Form->OutListTabSheet);
  Generate();
  Boxes.FileAnswers.push_back(PathOf("saved.txt"));
  Form->Button3->click();
  EXPECT_EQ(Text(Status("StatusLabel")), u"Saved 1,234 lines to " + PathOf("saved.txt") + u".");
  const std::string Saved = ReadBytes(Dir / "saved.txt");
  EXPECT_EQ(std::count(Saved.begin(), Saved.end(), '\n'), 1233);
  Form->ResultLines()->SetText(u"one\r\n");
  Boxes.FileAnswers.push_back(PathOf("one.txt"));
  Form->Button3->click();
  EXPECT_EQ(Text(Status("StatusLabel")), u"Saved 1 line to " + PathOf("one.txt") + u".");
  EXPECT_TRUE(Boxes.Messages.empty());
}

// At 1 % the bar shows its fill: the status line's bar is wide enough for the style to draw
// a percent.
TEST_F(MainFormWorker, TheProgressBarShowsItsFillFromOnePercent) {
  auto* Bar = qobject_cast<TProgressBar*>(Status("TotalProgressBar"));
  ASSERT_NE(Bar, nullptr);
  Form->show();
  Bar->show();
  QApplication::processEvents();
  Form->layout()->activate();
  const QColor Fill = Bar->palette().color(QPalette::Highlight);
  for (int Percent : {1, 5, 9}) {
    Bar->setValue(Percent);
    const QImage Image = Bar->grab().toImage();
    int Filled = 0;
    for (int X = 0; X < Image.width(); ++X) {
      const QColor Pixel = Image.pixelColor(X, Image.height() / 2);
      if (std::abs(Pixel.hsvHue() - Fill.hsvHue()) < 20 && Pixel.hsvSaturation() > 60) ++Filled;
    }
    EXPECT_GT(Filled, 0) << Percent << " % of " << Bar->width() << " pixels";
  }
}

}  // namespace
}  // namespace ostrel::test
