#include "forms/VAppForm.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include <QApplication>
#include <QTabWidget>

#include "rtl/DateUtils.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "ui/Application.h"
#include "ui/DialogService.h"

namespace ostrel {

const char16_t* const SSettingsUnreadable =
    u"The settings file \"%s\" cannot be read; the program starts with its default settings "
    u"and keeps the file as \"%s\".\r\n\r\n%s";
const char16_t* const SSettingsDamaged =
    u"The settings file \"%s\" is damaged; the program starts with what could be read from it "
    u"and keeps the file as \"%s\".\r\n\r\n%s";
// The folder cannot hold the kept copy (no right to write there, a read-only file system): the
// file is not replaced either, and the user is told so now rather than promised a copy.
const char16_t* const SSettingsNotKept =
    u"The settings file \"%s\" cannot be read in full, and its folder does not let it be kept "
    u"as \"%s\": the program starts with what could be read from it, does not save the settings "
    u"and leaves the file as it is.\r\n\r\n%s";
const char16_t* const SSettingsNotAFile =
    u"The settings file \"%s\" is %s, not a regular file; the program starts with its default "
    u"settings and does not save them.";
const char16_t* const SSettingsNotSaved =
    u"The settings were not saved: the damaged settings file \"%s\" could not be kept as \"%s\", "
    u"and saving would have overwritten it. It is still at \"%s\".";

namespace {

// Anything at the name counts, a dangling link included; a name that cannot be looked at too.
bool NameTaken(const String& Name) {
  std::error_code Ec;
  return std::filesystem::symlink_status(ToPath(Name), Ec).type() != std::filesystem::file_type::not_found;
}

// Where a damaged settings file is kept: its name + ".bad", or, when that is taken (an
// older damaged file, which is never replaced), ".bad1", ".bad2" and so on.
String FreeBadName(const String& FileName) {
  String Name = FileName + u".bad";
  for (int32_t i = 1; NameTaken(Name) && i < 100000; ++i) Name = FileName + u".bad" + IntToStr(i);
  return Name;
}

}  // namespace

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
  // Each page then lays itself out once, as its size may have changed while it was hidden.
  for (QTabWidget* Pages : findChildren<QTabWidget*>()) {
    if (Pages->count() > 0) Pages->setCurrentIndex(0);
    for (int i = 0; i < Pages->count(); ++i) {
      QWidget* Page = Pages->widget(i);
      if (TFormEvent Handler = ResizeHandler(Page)) Handler(Page);
    }
  }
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
  if (FileName.empty()) return;
  // A FIFO would block the window at its open, a folder or a device is nothing to read; none
  // of them is read or replaced.
  const String Kind = FileKindText(FileKindOf(FileName));
  if (!Kind.empty()) {
    FUnusableSettingsFile = FileName;
    ErrorMessage(Format(SSettingsNotAFile, FileName, Kind));
    return;
  }
  if (!FileExists(FileName)) return;
  // A damaged file must not keep the window from opening: it opens with what could be read,
  // and the file is kept aside before the next save replaces it.
  auto Store = std::make_unique<TAppSettings>();
  try {
    Store->LoadFromFile(FileName);
  } catch (...) {
    KeepDamagedSettingsFile(FileName, SSettingsUnreadable, ExceptionMessage(std::current_exception()));
    return;
  }
  String Damage;
  try {
    FLoadAppSettings(Store.get(), FileName);
  } catch (...) {
    Damage = ExceptionMessage(std::current_exception());
  }
  if (!Store->DamageNote().empty()) Damage += (Damage.empty() ? u"" : u"\r\n") + Store->DamageNote();
  if (!Damage.empty()) KeepDamagedSettingsFile(FileName, SSettingsDamaged, Damage);
}

void TVAppForm::KeepDamagedSettingsFile(const String& FileName, const String& MessageFormat, const String& Reason) {
  FDamagedSettingsFile = FileName;
  FDamagedSettingsKeptAs = FreeBadName(FileName);
  if (!FolderTakesNewNames(ExtractFileDir(FileName))) {
    FToldSettingsNotSaved = true;  // the save that fails says nothing more
    ErrorMessage(Format(SSettingsNotKept, FileName, FDamagedSettingsKeptAs, Reason));
    return;
  }
  ErrorMessage(Format(MessageFormat, FileName, FDamagedSettingsKeptAs, Reason));
}

// While saving the window may be closing already: the box has no owner.
void TVAppForm::ErrorWithoutOwner(const String& Text) {
  TMessageRequest Request;
  Request.Title = Application != nullptr && !Application->Title().empty() ? Application->Title() : Caption();
  Request.Text = Text;
  Request.Type = TMsgDlgType::mtError;
  DialogService().MessageBox(Request);
}

void TVAppForm::SaveSettings() {
  if (!FSaveAppSettings) return;
  String FileName;
  GetSettingsFileName(false, FileName);
  if (FileName.empty()) return;
  if (const String Kind = FileKindText(FileKindOf(FileName)); !Kind.empty()) {
    // Said at the start when it was there already; else once, now.
    if (FUnusableSettingsFile != FileName) {
      FUnusableSettingsFile = FileName;
      ErrorWithoutOwner(Format(SSettingsNotAFile, FileName, Kind));
    }
    return;
  }
  auto Store = std::make_unique<TAppSettings>();
  FSaveAppSettings(Store.get(), FileName);
  if (!FDamagedSettingsFile.empty()) {
    if (NameTaken(FDamagedSettingsFile) && !RenameFileWithoutReplacing(FDamagedSettingsFile, FDamagedSettingsKeptAs)) {
      // Saving now would destroy the only copy. The window may be closing already: the box
      // has no owner.
      if (!FToldSettingsNotSaved) {
        FToldSettingsNotSaved = true;
        ErrorWithoutOwner(Format(SSettingsNotSaved, FDamagedSettingsFile, FDamagedSettingsKeptAs, FDamagedSettingsFile));
      }
      return;
    }
    FDamagedSettingsFile.clear();
  }
  // A settings folder that is missing (removed while the program ran, or named on the command
  // line) is made now rather than losing the settings.
  const String Folder = ExtractFileDir(FileName);
  if (!Folder.empty() && !DirectoryExists(Folder)) ForceDirectories(Folder);
  Store->SaveToFile(FileName);
}

}  // namespace ostrel
