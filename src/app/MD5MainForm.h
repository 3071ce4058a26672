#pragma once
// The main window: the source list or file, every option of a run, the result list or
// file, and the commands that act on them.
#include <memory>
#include <set>

#include <QPointer>

#include "engine/HashListOptions.h"
#include "forms/VAppForm.h"
#include "rtl/Types.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"
#include "ui/Controls.h"
#include "ui/FileDialogs.h"
#include "ui/MemoStrings.h"

class QCloseEvent;
class QScrollArea;
class QShortcut;
class QTimer;

namespace ostrel {

struct TPasswordFormatInfo;
class TTableSourcePage;

// The application's title, the caption's first part.
extern const char16_t* const SAppTitle;
// The maker's product page.
extern const char16_t* const SProductPageUrl;
// The application's icon, built into the program as a Qt resource.
extern const char16_t* const SAppIconResource;

class TMD5MainForm : public TVAppForm {
 public:
  explicit TMD5MainForm(QWidget* AOwner = nullptr);
  ~TMD5MainForm() override;

  // Controls, in their designed order.
  TLabel* SourceListLabel;
  TMemo* SourceMemo;
  TButton* Button1;
  TLabel* Label14;
  TLabel* Label15;
  TButton* Button4;
  TMemo* ResultMemo;
  TLabel* ResultListLabel;
  TComboBox* ComboBox1;
  TEdit* Edit1;
  TCheckBox* CheckBox1;
  TCheckBox* CheckBox2;
  TSaveDialog* ResultSaveDialog;
  TButton* Button3;
  TLabel* Label18;
  TComboBox* ComboBox2;
  TButton* Button5;
  TOpenDialog* SourceOpenDialog;
  TButton* Button6;
  TButton* Button7;
  TLabel* Label5;
  TEdit* Edit2;
  TRadioButton* RadioButton1;
  TRadioButton* RadioButton2;
  TPageControl* SourcePageControl;
  TTabSheet* SrcListTabSheet;
  TTabSheet* SrcFileTabSheet;
  TPageControl* ResultPageControl;
  TTabSheet* OutListTabSheet;
  TTabSheet* OutFileTabSheet;
  TLabel* Label4;
  TEdit* Edit3;
  TLabel* Label7;
  TButton* SourceBrowseButton;
  TButton* SourceExploreButton;
  TEdit* SourceFileEdit;
  TLabel* Label6;
  TButton* ResultBrowseButton;
  TButton* ResultExploreButton;
  TEdit* ResultFileEdit;
  TButton* Button2;
  TCheckBox* CheckBox3;
  TLabel* FileCompletedLabel;
  TLabel* Label1;
  TLabel* Label2;
  TComboBox* OutFileFormatComboBox;
  TComboBox* OutFileEndingsComboBox;
  TLabel* Label3;
  TLabel* Label8;
  TComboBox* ComboBox3;
  // What is done to each line before it is salted: trim, lower-case, compose (NFC).
  // HMAC key for the run; shown as dots, never stored or logged. Off for a digest without HMAC.
  TLabel* HmacKeyLabel;
  TEdit* HmacKeyEdit;
  // The cost of a password-storage format (bcrypt's log2 rounds, SHA-crypt's rounds, PBKDF2's
  // iterations, Argon2's passes), in the format's range; off for a digest and for a format
  // without one. Argon2's memory and lanes keep their defaults here.
  TLabel* CostLabel;
  TUpDown* CostSpinBox;
  TLabel* NormaliseLabel;
  TCheckBox* TrimCheckBox;
  TCheckBox* LowerTextCheckBox;
  TCheckBox* NfcCheckBox;
  // Names the salt layout box.
  TLabel* SaltTypeLabel;
  // The code page of a source file without a byte-order mark; "Automatic" reads it as UTF-8.
  TLabel* SourceEncodingLabel;
  TComboBox* SourceEncodingComboBox;
  // Holds the options column; it scrolls where the window is lower than the options.
  QScrollArea* OptionsScrollArea = nullptr;
  // The third source page: a table's columns hashed as a platform asks.
  TTableSourcePage* SrcTableTabSheet;
  // The status line along the bottom: the run's progress and its outcome.
  QWidget* StatusPanel;
  // In the status line after a table run, while the Table page is shown: the run's counts per
  // column.
  TButton* TableReportButton = nullptr;
  // In the status line beside the tracker's controls: lines per second of the run.
  TLabel* RateLabel = nullptr;

  // The memos' lines.
  TMemoStrings* SourceLines() const { return FSourceLines.get(); }
  TMemoStrings* ResultLines() const { return FResultLines.get(); }

  // Event handlers
  void FormCreate(QObject* Sender);
  void FormShow(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void Button3Click(QObject* Sender);
  void Button4Click(QObject* Sender);
  void Button5Click(QObject* Sender);
  void Button6Click(QObject* Sender);
  void Button7Click(QObject* Sender);
  void RadioButton1Click(QObject* Sender);
  void RadioButton2Click(QObject* Sender);
  void SourceBrowseButtonClick(QObject* Sender);
  void SourceExploreButtonClick(QObject* Sender);
  void ResultBrowseButtonClick(QObject* Sender);
  void ResultExploreButtonClick(QObject* Sender);
  void SourceMemoChange(QObject* Sender);
  void ResultMemoChange(QObject* Sender);
  void Label15Click(QObject* Sender);
  void TableReportButtonClick(QObject* Sender);

  // Helpers
  void GetSaveDelimiter(TComboBox* ComboBox, String& Delimiter);
  void LoadStringsFromFile(TStrings* Strings, const String& FileName);
  void SaveStringsToFile(TStrings* Strings, const String& FileName, const String& Delimiter);
  void UpdateSaltControls();
  // The key box is for digests that have an HMAC.
  void UpdateKeyControls();
  // The password-storage format the HASH Type box holds; nil for a digest.
  const TPasswordFormatInfo* ChosenPasswordFormat() const;
  // Cost follows the HASH Type: the format's range and default, off for the others; the
  // format's string is not lower-cased.
  void UpdateCostControls();
  // Whether the Table page is the source.
  bool TableSource() const;
  // The options of the middle column a table run and the Table page's preview take.
  THashListOptions TableHashOptions() const;
  // The options that do not apply to a table (Lower case HASH: the page's HASH text says;
  // the source string, its delimiter, Append, a random salt, a format's cost) are off while
  // the Table page is the source.
  void UpdateTableControls();
  void ShowFileInExplorer(const String& FileName);
  void ShowWarningBox(const String& Text, const String& Title);
  void GenerateRandomSalt(int32_t Count, bool LowerCase, String& Salt);

  // Settings
  void GetSettingsFileName(bool ForLoad, String& FileName) override;
  void LoadAppSettings(TAppSettings* AppSettings, const String& FileName) override;
  void SaveAppSettings(TAppSettings* AppSettings, const String& FileName) override;
  // While a run goes on: Generate becomes Stop and what would change the run is disabled.
  void UpdateControlsState(bool Running) override;
  bool ApplySettings() override;
  // Starts the prepared run on its worker thread.
  void ProgressStart(QObject* Sender) override;
  // A run starts without saving the settings first: they hold the source list, which may be
  // millions of lines; they are saved when the window goes.
  void ProgressBeforeStart(TObject* Sender, bool& Allow) override;
  // Adds the rate to what the tracker shows.
  void ProgressDisplay(TObject* Sender) override;
  void DoDestroy() override;
  void DoShow() override;

  // From the click on Generate until the run's end was handled on this thread.
  bool IsRunning() const { return FRun != nullptr; }
  // Ends a run: the worker stops after the lines in hand, the destination keeps what it had.
  // With ReportErrors, an error that ended the run meanwhile is raised.
  void StopRun(bool ReportErrors = true);

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  // The reader, writer, options and worker of the run going on.
  struct TRun;
  void CreateControls();
  // Mnemonic buddies and the Tab order.
  void SetKeyboardOrder();
  void ConnectEvents();
  // Files dropped on the source list load it; on a file-name box they name the file; every
  // other control refuses them.
  void EnableFileDrops();
  void SourceMemoDropFiles(TMemo* Memo, TStrings* Files, bool& AHandled);
  // The run's checks, before anything is touched: the file names (empty when the list is
  // the source or destination), Salt Length, a source list with lines, and consent to
  // replace an existing destination. False, after a warning or a "No", ends the run.
  bool CheckRunInput(String& SourceFileName, String& ResultFileName, int32_t& SaltLength);
  // Salt Length within 1..MaxSaltLength, else a warning naming the field and the range.
  bool CheckSaltLength(int32_t& SaltLength);
  // How the run reports lines the reader had to split, and lines that held bytes that are not
  // UTF-8: on the completion label for a file, on the result list's label for the list.
  void ReportRun(const String& ResultFileName, int32_t Count, int64_t SplitLines, int64_t ReplacedLines,
                 const String& EncodingName);
  // The digest options the middle column holds.
  THashListOptions ChosenHashOptions(int32_t SaltLength) const;
  // A table run's checks, after the file names': the options apply to a table, columns are
  // ticked, the table is not the destination.
  bool CheckTableRunInput(const String& TableFileName, const String& ResultFileName);
  // The table run's part of PrepareRun: its options, input and writer.
  void PrepareTableRun(TRun& Run, const String& ResultFileName);
  // The end of a table run, on this thread: the result list, the status and the report.
  String EndTableRun(TRun& Run, bool Completed);
  // Builds the run's reader and writer over copies or files, so that the worker touches no control.
  std::unique_ptr<TRun> PrepareRun(const String& SourceFileName, const String& ResultFileName, int32_t SaltLength);
  // Back on this thread once the worker ended: completes or drops the destination, reports,
  // and, with ReportErrors, raises what failed the run.
  void EndRun(bool ReportErrors);
  // Copies the worker's counters into the tracker.
  void PollRun();
  // The status line's controls, under the names the tracker binds.
  void CreateStatusControls();
  void ShowStatus(const String& Text);
  // Empties the status text and hides the last run's count, rate and time, as a new start does
  // before its checks.
  void ClearRunStatus();
  // The window's size, place and maximised state, in keys after the controls' ones. A place
  // on no screen there is now is not taken: the window stays centred on the primary screen.
  void LoadWindowPlacement(TAppSettings* AppSettings);
  void SaveWindowPlacement(TAppSettings* AppSettings);
  // The size the window opens with: the designed one, grown where the font or a digest in
  // the result list needs more, and no larger than Area.
  QSize DefaultSize(const QRect& Area);
  void PlaceCentred();
  // The link-like label in the palette's link colour, also after the palette changed.
  void ColourLink();
  bool event(QEvent* Event) override;

  // Destination names the user already agreed to replace: chosen in the save dialog, which
  // asked, or confirmed at a run.
  std::set<String> FApprovedResultFiles;
  // The digest the result list holds, named as the HASH Type box names it: the one of the
  // last run into the list.
  String FResultHashName = u"HASH";
  // The counts of the last table run, per column, as the report shows them.
  String FTableReport;
  // The format whose cost range the Cost box holds; nil for none.
  const TPasswordFormatInfo* FCostFormat = nullptr;

  std::unique_ptr<TMemoStrings> FSourceLines;
  std::unique_ptr<TMemoStrings> FResultLines;
  std::unique_ptr<TRun> FRun;
  // Numbers the runs, so that a worker's late notice of its end cannot end a later run.
  uint64_t FRunSerial = 0;
  QTimer* FRunPollTimer = nullptr;
  // Generate's caption while no run goes on.
  QString FGenerateCaption;
  QPointer<QWidget> FFocusBeforeRun;
  // Esc while a run goes on.
  QShortcut* FStopShortcut = nullptr;
  // The first showing puts the focus into the source list.
  bool FShownOnce = false;
};

// The caption of the main window: "<title> <version>", the version as the build wrote it
// (for example "1.0.0+gc780829"); the title alone without a version.
String FormatCaptionVersion(const String& Title, const String& Version);

// A count as the status line shows it: in digit groups as the user's locale writes them.
String GroupedCount(int64_t Count);

}  // namespace ostrel
