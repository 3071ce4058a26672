#pragma once
// The base class of an application's main window: its settings are loaded after creation
// and saved at destruction; every page control opens on its first page when shown. It owns a
// progress tracker and a log, bound to the controls that carry the agreed names.
#include <functional>
#include <memory>

#include "controls/ListViewEx.h"
#include "forms/VForm.h"
#include "progress/Log.h"
#include "progress/Progress.h"
#include "rtl/Types.h"
#include "settings/AppSettings.h"

namespace ostrel {

class TVAppForm : public TVForm {
 public:
  using TLoadAppSettings = std::function<void(TAppSettings* AppSettings, const String& FileName)>;
  using TSaveAppSettings = std::function<void(TAppSettings* AppSettings, const String& FileName)>;
  using TApplySettings = std::function<bool()>;

  explicit TVAppForm(QWidget* AOwner = nullptr);
  ~TVAppForm() override;

  void DoCreate() override;
  void DoDestroy() override;

  virtual void GetSettingsFileName(bool ForLoad, String& FileName) = 0;
  virtual void LoadAppSettings(TAppSettings* AppSettings, const String& FileName) = 0;
  virtual void SaveAppSettings(TAppSettings* AppSettings, const String& FileName) = 0;
  virtual void UpdateControlsState(bool Running) = 0;
  virtual bool ApplySettings() = 0;
  virtual void ProgressStart(QObject* Sender) = 0;
  virtual void LoadSettings();
  virtual void SaveSettings();

  // The tracker's handlers.
  virtual void ProgressBeforeStart(TObject* Sender, bool& Allow);
  virtual void ProgressAfterStop(TObject* Sender);
  virtual void ProgressTerminate(TObject* Sender);
  virtual void ProgressDisplay(TObject* Sender);

  bool LoadingSettings() const { return FLoadingSettings; }
  TDateTime CreateTime() const { return FCreateTime; }
  TProgress* Progress() const { return FProgress.get(); }
  TLog* Log() const { return FLog.get(); }

 protected:
  void DoShow() override;
  // Creates the tracker and the log and binds them to the window's named controls.
  void CreateProgressAndLog();
  void FreeProgressAndLog();

  TMemo* FLogMemo = nullptr;
  TListViewEx* FThreadsListView = nullptr;
  TProgressBar* FTotalProgressBar = nullptr;
  TButton* FBreakButton = nullptr;
  TButton* FStartButton = nullptr;
  TButton* FCloseButton = nullptr;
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
  std::unique_ptr<TProgress> FProgress;
  std::unique_ptr<TLog> FLog;
  String FOnStopStatus;

  TDateTime FCreateTime = 0;
  TLoadAppSettings FLoadAppSettings;
  TSaveAppSettings FSaveAppSettings;
  TApplySettings FApplySettings;

 private:
  // Notes a damaged settings file, chooses the name it will be kept as and tells the user.
  void ErrorWithoutOwner(const String& Text);
  void KeepDamagedSettingsFile(const String& FileName, const String& MessageFormat, const String& Reason);

  bool FLoadingSettings = false;
  // A settings file that could not be read, or only in part: it is renamed to
  // FDamagedSettingsKeptAs before the next save; while that fails, nothing is saved.
  String FDamagedSettingsFile;
  String FDamagedSettingsKeptAs;
  bool FToldSettingsNotSaved = false;
  // A settings file that is not a regular file, named in a message already.
  String FUnusableSettingsFile;
};

// Shown at start when the settings file cannot be read at all, when it was read in part, when
// its folder cannot hold the kept copy, and when it could not be kept aside at saving.
extern const char16_t* const SSettingsUnreadable;
extern const char16_t* const SSettingsDamaged;
extern const char16_t* const SSettingsNotKept;
extern const char16_t* const SSettingsNotSaved;
extern const char16_t* const SSettingsNotAFile;
extern const char16_t* const SStopped;     // "Stopped."
extern const char16_t* const STerminated;  // "Terminated."

}  // namespace ostrel
