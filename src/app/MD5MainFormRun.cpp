// The run command: checks, then a worker thread over copies and files, with progress in the
// status line, Stop, and the end of the run handled back on the window's thread.
#include <QCloseEvent>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <thread>

#include "app/MD5MainFormRun.h"
#include "app/SourceEncodings.h"
#include "app/TableSourcePage.h"
#include "digest/DigestRegistry.h"
#include "digest/PasswordFormat.h"
#include "digest/SecretBytes.h"
#include "engine/TableChoices.h"
#include "engine/TableRunReport.h"
#include "rtl/DateUtils.h"
#include "rtl/FileIdentity.h"
#include "rtl/FileStream.h"
#include "rtl/Unicode.h"
#include "rtl/Files.h"
#include "rtl/NameBytes.h"
#include "rtl/Random.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"
#include "ui/Application.h"
#include "ui/Guard.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

// A source file's input that is not valid in its encoding was digested as U+FFFD: said after
// the run.
String ReplacedLinesNote(int64_t Lines, const String& EncodingName) {
  return (Lines == 1 ? String(u"1 line held") : IntToStr(Lines) + u" lines held") + u" bytes that are not " +
         EncodingName + u" (hashed as U+FFFD).";
}

}  // namespace

// A run still going stops, and its worker is joined, while every control is still there.
TMD5MainForm::~TMD5MainForm() { FRun.reset(); }

// The run command; while a run goes on, the same button stops it.
void TMD5MainForm::Button1Click(QObject*) {
  if (IsRunning()) {
    StopRun();
    return;
  }
  Randomize();
  String SourceFileName;
  String ResultFileName;
  int32_t SaltLength = 0;
  // What the last run reported goes before this run's checks can warn.
  FileCompletedLabel->hide();
  ResultMemoChange(ResultMemo);
  ClearRunStatus();
  if (!CheckRunInput(SourceFileName, ResultFileName, SaltLength)) return;

  FRun = PrepareRun(SourceFileName, ResultFileName, SaltLength);
  if (TProgress* P = Progress()) {
    P->SetMin(0);
    P->SetMax(FRun->SourceSize > 0 ? FRun->SourceSize : FRun->SourceLineCount);
    P->StartProgress();
  } else {
    UpdateControlsState(true);
    ProgressStart(this);
  }
  // A start the tracker refused leaves nothing running.
  if (FRun != nullptr && !FRun->Worker.joinable() && !FRun->Ending) FRun.reset();
}

std::unique_ptr<TMD5MainForm::TRun> TMD5MainForm::PrepareRun(const String& SourceFileName,
                                                             const String& ResultFileName, int32_t SaltLength) {
  auto Run = std::make_unique<TRun>();
  Run->Serial = ++FRunSerial;
  Run->ResultFileName = ResultFileName;
  if (TableSource()) {
    Run->TableFileName = SourceFileName;
    PrepareTableRun(*Run, ResultFileName);
    return Run;
  }
  Run->Append = CheckBox3->isChecked();
  if (SourceFileName.empty()) {
    // The worker reads a copy: the list on screen belongs to this thread.
    auto* Lines = new TStringList();
    Lines->Assign(*SourceLines());
    Run->SourceLineCount = Lines->Count();
    Run->Reader = std::make_unique<TLineReader>(Lines, /*OwnsLines*/ true);
  } else {
    Run->Reader = std::make_unique<TLineReader>(SourceFileName, RunBufferSize);
    if (const int32_t CodePage = SourceEncodingCodePage(FromQString(SourceEncodingComboBox->currentText()));
        CodePage != 0 && CodePage != 65001) {
      Run->SourceEncoding = std::make_unique<TMBCSEncoding>(CodePage);
      Run->Reader->SetUnmarkedEncoding(Run->SourceEncoding.get());
    }
    Run->SourceSize = Run->Reader->StreamSize();
    Run->Mode.Threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  }
  if (ResultFileName.empty()) {
    Run->ResultList = std::make_unique<TStringList>();
    Run->Writer = std::make_unique<TLineWriter>(Run->ResultList.get(), false, nullptr, false);
  } else {
    Run->Writer = std::make_unique<TLineWriter>(ResultFileName, Run->Append, String(), nullptr, RunBufferSize);
    Run->Writer->SetWriteBOM(OutFileFormatComboBox->currentIndex() == 1);
    if (OutFileEndingsComboBox->currentIndex() == 1) Run->Writer->SetLineBreak(u"\n");
  }

  Run->Options = ChosenHashOptions(SaltLength);
  const THashListOptions& Options = Run->Options;
  Run->HashName = FromQString(ComboBox3->itemText(Options.HashType));
  if (Options.HmacKey) Run->HashName = u"HMAC-" + Run->HashName;
  if (const TPasswordFormatInfo* Format = ChosenPasswordFormat()) {
    Run->HashName = Format->Title;
    // Slow lines: a list is hashed on every core too.
    Run->Mode.Threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  }
  return Run;
}

THashListOptions TMD5MainForm::ChosenHashOptions(int32_t SaltLength) const {
  const int HashIndex = ComboBox3->currentIndex();
  THashListOptions Options;
  Options.HashType = static_cast<uint8_t>(HashIndex >= 1 && HashIndex < static_cast<int>(RegisteredDigests().size())
                                              ? HashIndex
                                              : 0);
  if (HmacKeyEdit->isEnabled() && !HmacKeyEdit->text().isEmpty()) {
    const QByteArray Key = HmacKeyEdit->text().toUtf8();
    Options.HmacKey = std::make_shared<const TSecretBytes>(Key.constData(), static_cast<size_t>(Key.size()));
  }
  Options.Salt = FromQString(Edit1->text());
  Options.SaltType = ComboBox1->currentIndex();
  Options.RandomSalt = RadioButton2->isChecked();
  Options.SaltLength = SaltLength;
  Options.LowerCase = CheckBox1->isChecked();
  Options.OutSource = CheckBox2->isChecked();
  Options.Delimiter = FromQString(Edit3->text());
  Options.Normalise = {TrimCheckBox->isChecked(), LowerTextCheckBox->isChecked(), NfcCheckBox->isChecked()};
  if (const TPasswordFormatInfo* Format = ChosenPasswordFormat()) {
    // Its own salt for every line, inside its string; none of the salt controls applies.
    Options.PasswordFormat = PasswordFormatIndex(Format);
    if (Format->Cost.Exists()) Options.Password.Cost = CostSpinBox->value();
    Options.Salt.clear();
    Options.SaltType = 0;
    Options.RandomSalt = false;
    Options.LowerCase = false;
  }
  return Options;
}

THashListOptions TMD5MainForm::TableHashOptions() const {
  THashListOptions Options = ChosenHashOptions(0);
  // Without a salt the salt's choices do not matter, a random one included.
  if (Options.SaltType == 0) Options.RandomSalt = false;
  Options.Encoding = SrcTableTabSheet->Encoding();
  const std::vector<uint8_t> Digests = SrcTableTabSheet->Digests(Options.HashType);
  if (Digests.size() > 1) Options.HashTypes = Digests;
  return Options;
}

bool TMD5MainForm::CheckTableRunInput(const String& TableFileName, const String& ResultFileName) {
  if (const String Problem = TableHashProblem(TableHashOptions()); !Problem.empty()) {
    ShowWarningBox(Problem, u"Warning");
    return false;
  }
  // A platform chosen whose rules could not be read would hash by other rules.
  if (SrcTableTabSheet->TableProfileComboBox->currentIndex() > 0 && SrcTableTabSheet->Profile() == nullptr) {
    ShowWarningBox(u"The platform's profile could not be read: " + FromQString(SrcTableTabSheet->TableProfileComboBox->currentText()),
                   u"Warning");
    return false;
  }
  if (SrcTableTabSheet->ChosenColumns().empty()) {
    ShowWarningBox(u"Please, tick the columns to hash", u"Warning");
    return false;
  }
  // Reading what is being replaced would lose it.
  if (!ResultFileName.empty() && SameRegularFile(IdentityOfPath(TableFileName), IdentityOfPath(ResultFileName))) {
    ShowWarningBox(Format(u"The table file is the HASH list file (\"%s\"): choose another HASH list file.", ResultFileName),
                   u"Warning");
    return false;
  }
  return true;
}

void TMD5MainForm::PrepareTableRun(TRun& Run, const String& ResultFileName) {
  Run.Options = TableHashOptions();
  if (const TTableProfile* Profile = SrcTableTabSheet->Profile()) Run.Profile = std::make_unique<TTableProfile>(*Profile);
  Run.Table = std::make_unique<TTableOptions>(MakeTableOptions(Run.Options, SrcTableTabSheet->Choices(), Run.Profile.get()));
  Run.TableInput = std::make_unique<TFileStream>(Run.TableFileName, fmOpenRead | fmShareDenyWrite);
  Run.SourceSize = Run.TableInput->Size();
  Run.Mode.Threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  Run.HashName = u"table rows";
  // The table's bytes as they are: its own byte-order mark and row ends, none added.
  if (ResultFileName.empty()) {
    Run.TableListBytes = std::make_unique<TMemoryStream>();
    Run.Writer = std::make_unique<TLineWriter>(Run.TableListBytes.get(), false, nullptr, RunBufferSize, false);
  } else {
    Run.Writer = std::make_unique<TLineWriter>(ResultFileName, false, String(), nullptr, RunBufferSize);
  }
}

String TMD5MainForm::EndTableRun(TRun& Run, bool Completed) {
  if (!Completed) return String();
  const TTableRunResult& Result = Run.TableResult;
  const TTableColumnCounts Total = TableCountsTotal(Result);
  FTableReport = DisplayName(Run.TableFileName) + u"\n" + GroupedCount(Result.Rows) + (Result.Rows == 1 ? u" row" : u" rows") +
                 u" hashed into " + (Run.ResultFileName.empty() ? String(u"the HASH list") : DisplayName(Run.ResultFileName)) +
                 u".\n\n" + Utf8Decode(TableCountsText(Result));
  if (Run.ResultFileName.empty()) {
    std::string_view Bytes(reinterpret_cast<const char*>(Run.TableListBytes->Memory()),
                           static_cast<size_t>(Run.TableListBytes->Size()));
    if (Bytes.substr(0, 3) == "\xEF\xBB\xBF") Bytes.remove_prefix(3);
    Run.ResultList = std::make_unique<TStringList>();
    Run.ResultList->SetText(Utf8Decode(Bytes));
  }
  return u"Completed. " + GroupedCount(Result.Rows) + (Result.Rows == 1 ? u" row: " : u" rows: ") +
         GroupedCount(Total.Hashed) + u" hashed, " + GroupedCount(Total.Empty) + u" empty, " + GroupedCount(Total.Invalid) +
         u" invalid, " + GroupedCount(Total.Digests) + (Total.Digests == 1 ? u" already a digest." : u" already digests.");
}

void TMD5MainForm::ProgressBeforeStart(TObject*, bool& Allow) {
  FOnStopStatus = SStopped;
  Allow = ApplySettings();
  if (!Allow) return;
  // A few redraws a second while the run goes on.
  if (TProgress* P = Progress()) P->SetUpdatePeriod(250);
  UpdateControlsState(true);
  if (TLog* L = Log()) L->ClearLog();
}

void TMD5MainForm::ProgressStart(QObject*) {
  if (FRun == nullptr || FRun->Worker.joinable() || FRun->Ending) return;
  TRun* Run = FRun.get();
  const uint64_t Serial = Run->Serial;
  Run->Worker = std::thread([this, Run, Serial] {
    try {
      if (Run->Table) {
        Run->TableResult = RunTable(*Run->Table, *Run->TableInput, *Run->Writer, &Run->State, Run->Mode.Threads);
        Run->Completed = Run->TableResult.Completed;
      } else {
        Run->Completed = ostrel::GenerateHashList(Run->Options, TEncoding::UTF8(), Run->Reader.get(), Run->Writer.get(),
                                                  &Run->State, Run->Mode);
      }
    } catch (...) {
      Run->Error = std::current_exception();
    }
    // Handled on the window's thread; dropped if the window is gone by then (it joins
    // this thread before it goes, so the window is alive while this is posted).
    QMetaObject::invokeMethod(
        this,
        [Handler = Guarded([this, Serial] {
           if (FRun != nullptr && FRun->Serial == Serial) EndRun(true);
         })] { Handler(); },
        Qt::QueuedConnection);
  });
  FRunPollTimer->start();
}

void TMD5MainForm::StopRun(bool ReportErrors) {
  if (FRun == nullptr || FRun->Ending) return;
  FRun->State.StopRequested = true;
  EndRun(ReportErrors);
}

void TMD5MainForm::EndRun(bool ReportErrors) {
  if (FRun == nullptr || FRun->Ending) return;
  TRun& Run = *FRun;
  Run.Ending = true;
  FRunPollTimer->stop();
  const bool Started = Run.Worker.joinable();
  if (Started) Run.Worker.join();  // at most the batch of lines in hand after a Stop
  PollRun();

  std::exception_ptr Error = Run.Error;
  const int32_t Count = Run.Writer->LineIndex();
  const bool Table = Run.Table != nullptr;
  const int64_t SplitLines = Table ? 0 : Run.Reader->TruncatedLineCount();
  const int64_t ReplacedLines = Table ? 0 : Run.Reader->ReplacedLineCount();
  const String EncodingName = Table ? String() : Run.Reader->EncodingName();
  bool Completed = Started && Run.Completed && !Error;
  if (Completed) {
    // Closed here, not by the destructor, so that a failed write reaches the user; a file
    // is complete only once its writer closed.
    try {
      Run.Writer->Close();
      if (Run.Reader) Run.Reader->Close();
    } catch (...) {
      Error = std::current_exception();
      Completed = false;
    }
  }
  const String TableStatus = Table ? EndTableRun(Run, Completed) : String();
  const int64_t TableRows = Table ? Run.TableResult.Rows : 0;
  // A writer freed without Close leaves its file as it was.
  Run.Writer.reset();
  Run.Reader.reset();
  Run.TableInput.reset();
  if (Completed && Run.ResultFileName.empty()) {
    TStrings* Results = ResultLines();
    Results->BeginUpdate();
    if (!Run.Append) Results->Clear();
    FResultHashName = Run.HashName;
    Results->AddStrings(*Run.ResultList);
    Results->EndUpdate();
  }

  String Status = Completed ? u"Completed. " + GroupedCount(Count) + u" HASH values generated."
                  : Error   ? String(u"Failed.")
                            : String(SStopped);
  // A stopped run into a file says what became of the file: the writer put it back as it was.
  if (!Completed && !Error && !Run.ResultFileName.empty())
    Status += u" " + DisplayName(Run.ResultFileName) + (Run.Append ? u" was restored to its old length." : u" was left unchanged.");
  // Short: the status line shares its width with the counters.
  if (Completed && ReplacedLines > 0)
    Status = u"Completed. " + GroupedCount(Count) + u" HASH values generated; " + GroupedCount(ReplacedLines) +
             (ReplacedLines == 1 ? u" line was" : u" lines were") + u" not " + EncodingName + u".";
  if (!TableStatus.empty()) Status = TableStatus;
  FOnStopStatus = Status;
  if (TProgress* P = Progress()) {
    P->SetStatus(Status);
    P->EndProgress();
  } else {
    // A window made without its tracker (the offscreen picture) still shows the count.
    ShowStatus(Status);
    if (auto* Lines = StatusPanel->findChild<TLabel*>(QStringLiteral("ProcessedLabel")))
      Lines->setText(ToQString(GroupedCount(Count)));
    UpdateControlsState(false);
  }
  const String ResultFileName = Run.ResultFileName;
  FRun.reset();
  if (Completed && Table) {
    if (!ResultFileName.empty()) {
      // Rows of data, as the status line counts them: a header is not one.
      FileCompletedLabel->setText(
          ToQString(u"Completed. " + GroupedCount(TableRows) + (TableRows == 1 ? u" row written." : u" rows written.")));
      FileCompletedLabel->show();
    }
    UpdateTableControls();
  } else if (Completed) {
    ReportRun(ResultFileName, Count, SplitLines, ReplacedLines, EncodingName);
  }
  if (Error && ReportErrors) std::rethrow_exception(Error);
}

void TMD5MainForm::PollRun() {
  TProgress* P = Progress();
  if (FRun == nullptr || P == nullptr) return;
  const int64_t Lines = FRun->State.LinesDone.load(std::memory_order_relaxed);
  P->SetProcessed(Lines);
  P->SetPosition(FRun->SourceSize > 0 ? FRun->State.BytesRead.load(std::memory_order_relaxed) : Lines);
}

// Closing asks first while a run goes on; a run stopped so ends before the window and its
// settings go, and nobody is left to read its errors.
void TMD5MainForm::closeEvent(QCloseEvent* Event) {
  if (IsRunning() && !Confirm(u"A run is going on. Stop it and close the window?")) {
    Event->ignore();
    return;
  }
  StopRun(false);
  TVAppForm::closeEvent(Event);
}

void TMD5MainForm::DoDestroy() {
  StopRun(false);
  TVAppForm::DoDestroy();
}

bool TMD5MainForm::CheckRunInput(String& SourceFileName, String& ResultFileName, int32_t& SaltLength) {
  // The file name of a "File" page, which must not be empty when that page is chosen.
  const auto FileOfPage = [this](TPageControl* Pages, TTabSheet* FilePage, TEdit* Edit, const char16_t* Warning,
                                 String& FileName) {
    FileName.clear();
    if (Pages->currentWidget() != FilePage) return true;
    FileName = FromQString(Edit->text());
    if (!FileName.empty()) return true;
    ShowWarningBox(Warning, u"Warning");
    return false;
  };
  if (!FileOfPage(SourcePageControl, SrcFileTabSheet, SourceFileEdit, u"Please, enter String list file", SourceFileName))
    return false;
  if (TableSource() && !FileOfPage(SourcePageControl, SrcTableTabSheet, SrcTableTabSheet->TableFileEdit,
                                   u"Please, enter a table file", SourceFileName))
    return false;
  if (!FileOfPage(ResultPageControl, OutFileTabSheet, ResultFileEdit, u"Please, enter HASH list file", ResultFileName))
    return false;
  // Salt Length is read where a salt is used; without one its box is disabled and unused.
  if (Edit2->isEnabled() && !CheckSaltLength(SaltLength)) return false;
  if (SourceFileName.empty() && !CheckListNotEmpty(SourceLines(), u"String list", false)) return false;
  if (TableSource() && !CheckTableRunInput(SourceFileName, ResultFileName)) return false;
  // A table is never appended to: Append is off for it.
  if (!ResultFileName.empty() && (!CheckBox3->isChecked() || TableSource()) && FileExists(ResultFileName) &&
      FApprovedResultFiles.count(ResultFileName) == 0) {
    if (!ConfirmDefaultNo(Format(u"File \"%s\" already exists.\r\nDo you want to replace it?", ResultFileName)))
      return false;
    FApprovedResultFiles.insert(ResultFileName);
  }
  return true;
}

void TMD5MainForm::ReportRun(const String& ResultFileName, int32_t Count, int64_t SplitLines,
                             int64_t ReplacedLines, const String& EncodingName) {
  // The reader cuts lines at 65,535 characters; each part became a line of its own.
  String SplitNote;
  if (SplitLines == 1) SplitNote = u"1 line over 65,535 characters was split.";
  else if (SplitLines > 1) SplitNote = IntToStr(SplitLines) + u" lines over 65,535 characters were split.";
  if (ReplacedLines > 0)
    SplitNote += (SplitNote.empty() ? u"" : u"\n") + ReplacedLinesNote(ReplacedLines, EncodingName);

  if (!ResultFileName.empty()) {
    String Text = u"Completed. " + IntToStr(Count) + u" HASH values generated.";
    if (!SplitNote.empty()) Text += u"\n" + SplitNote;
    FileCompletedLabel->setText(ToQString(Text));
    FileCompletedLabel->show();
  } else if (!SplitNote.empty()) {
    ResultMemoChange(ResultMemo);
    ResultListLabel->setText(ResultListLabel->text() + QStringLiteral(" ") + ToQString(SplitNote));
  }
}

}  // namespace ostrel
