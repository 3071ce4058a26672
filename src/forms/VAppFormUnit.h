#pragma once
// The base class of an application's main window: its settings are loaded after creation
// and saved at destruction; every page control opens on its first page when shown.
#include <functional>

#include "forms/VFormUnit.h"
#include "rtl/Types.h"
#include "settings/uAppSettings.h"

namespace ostrel {

class TVAppForm : public TVForm {
 public:
  using TLoadAppSettings = std::function<void(TAppSettings* AppSettings, const String& FileName)>;
  using TSaveAppSettings = std::function<void(TAppSettings* AppSettings, const String& FileName)>;
  using TApplySettings = std::function<bool()>;

  explicit TVAppForm(QWidget* AOwner = nullptr);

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

  bool LoadingSettings() const { return FLoadingSettings; }
  TDateTime CreateTime() const { return FCreateTime; }

 protected:
  void DoShow() override;

  TDateTime FCreateTime = 0;
  TLoadAppSettings FLoadAppSettings;
  TSaveAppSettings FSaveAppSettings;
  TApplySettings FApplySettings;

 private:
  bool FLoadingSettings = false;
  // A settings file that could not be read; kept under a ".bad" name before the next save.
  String FUnreadableSettingsFile;
};

// The text shown when the settings file cannot be read.
extern const char16_t* const SSettingsUnreadable;

}  // namespace ostrel
