#include "forms/VAppFormUnit.h"

#include <memory>

#include <QApplication>
#include <QTabWidget>

#include "rtl/DateUtils.h"
#include "rtl/Files.h"
#include "ui/QtString.h"

namespace ostrel {

const char16_t* const SSettingsUnreadable =
    u"The settings file \"%s\" cannot be read; the program starts with its default settings "
    u"and keeps the file as \"%s\".\r\n\r\n%s";

TVAppForm::TVAppForm(QWidget* AOwner) : TVForm(AOwner) {}

// The tracker and the log hold pointers to controls of this window: they go first.
TVAppForm::~TVAppForm() { FreeProgressAndLog(); }

void TVAppForm::DoCreate() {
  FCreateTime = Now();
  FLoadAppSettings = [this](TAppSettings* S, const String& F) { LoadAppSettings(S, F); };
  FSaveAppSettings = [this](TAppSettings* S, const String& F) { SaveAppSettings(S, F); };
  FApplySettings = [this] { return ApplySettings(); };
  FLoadingSettings = false;
  CreateProgressAndLog();
  TVForm::DoCreate();
  LoadSettings();
  UpdateControlsState(false);
}

void TVAppForm::DoShow() {
  TVForm::DoShow();
  for (QLabel* Image : findChildren<QLabel*>()) {
    if (Image->objectName().compare(QStringLiteral("AppIconImage"), Qt::CaseInsensitive) == 0)
      Image->setPixmap(QApplication::windowIcon().pixmap(Image->size()));
  }
  // The window always opens on the first pages, whatever the settings chose.
  for (QTabWidget* Pages : findChildren<QTabWidget*>())
    if (Pages->count() > 0) Pages->setCurrentIndex(0);
}

void TVAppForm::DoDestroy() {
  SaveSettings();
  FreeProgressAndLog();
  TVForm::DoDestroy();
}

void TVAppForm::LoadSettings() {
  if (!FLoadAppSettings) return;
  struct TLoadingFlag {
    bool& Flag;
    explicit TLoadingFlag(bool& F) : Flag(F) { Flag = true; }
    ~TLoadingFlag() { Flag = false; }
  } Loading(FLoadingSettings);
  String FileName;
  GetSettingsFileName(true, FileName);
  if (FileName.empty() || !FileExists(FileName)) return;
  auto Store = std::make_unique<TAppSettings>();
  try {
    Store->LoadFromFile(FileName);
  } catch (const Exception& E) {
    // An unreadable file must not keep the program from starting: the window keeps its
    // design values, and the file is kept aside before the next save replaces it.
    FUnreadableSettingsFile = FileName;
    ErrorMessage(Format(SSettingsUnreadable, FileName, FileName + u".bad", E.Message()));
    return;
  }
  FLoadAppSettings(Store.get(), FileName);
}

void TVAppForm::SaveSettings() {
  if (!FSaveAppSettings) return;
  String FileName;
  GetSettingsFileName(false, FileName);
  if (FileName.empty()) return;
  auto Store = std::make_unique<TAppSettings>();
  FSaveAppSettings(Store.get(), FileName);
  if (!FUnreadableSettingsFile.empty() && FileExists(FUnreadableSettingsFile)) {
    const String Bad = FUnreadableSettingsFile + u".bad";
    DeleteFile(Bad);
    RenameFile(FUnreadableSettingsFile, Bad);
  }
  FUnreadableSettingsFile.clear();
  Store->SaveToFile(FileName);
}

}  // namespace ostrel
