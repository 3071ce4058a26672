// The main window's settings in ostrel.ini: the sixteen designed controls and the salt radio
// buttons, then the keys added since (the "Before hashing" boxes, the source file's encoding,
// the window's placement, the password-storage format's cost and the Table page's choices)
// after every designed entry.
#include "app/MD5MainForm.h"
#include "app/TableSourcePage.h"
#include "forms/ControlPersistence.h"

namespace ostrel {

namespace {

const char16_t* const SSettingsFolder = u"Ostrel";
const char16_t* const SSettingsFile = u"ostrel.ini";

std::vector<TCtrlRec> SettingsRecords(TMD5MainForm* F) {
  return {
      CtrlRec(F->ComboBox3, u"HashType", 0),
      CtrlRec(F->SourceMemo, u"Strings", 0),
      CtrlRec(F->ComboBox1, u"SaltType", 0),
      CtrlRec(F->Edit1, u"Salt", 0),
      CtrlRec(F->CheckBox1, u"LowerCaseMD5", 0),
      CtrlRec(F->CheckBox2, u"OutSource", 0),
      CtrlRec(F->ComboBox2, u"SaveDelimiter", 0),
      CtrlRec(F->Edit2, u"SaltLength", 0),
      CtrlRec(F->Edit3, u"OutDelimiter", 0),
      CtrlRec(F->CheckBox3, u"Append", 0),
      CtrlRec(F->SourceFileEdit, u"SrcFileName", 0),
      CtrlRec(F->ResultFileEdit, u"OutFileName", 0),
      CtrlRec(F->SourcePageControl, u"SrcType", 0),
      CtrlRec(F->ResultPageControl, u"OutType", 0),
      CtrlRec(F->OutFileFormatComboBox, u"OutFileFormat", 0),
      CtrlRec(F->OutFileEndingsComboBox, u"OutFileEndings", 0),
  };
}

// Keys added after the designed ones, SaltR included; a file without them leaves the
// "Before hashing" boxes unticked, "Automatic" and the window's default size and place.
std::vector<TCtrlRec> LaterRecords(TMD5MainForm* F) {
  return {
      CtrlRec(F->TrimCheckBox, u"NormaliseTrim", 0),
      CtrlRec(F->LowerTextCheckBox, u"NormaliseLowerCase", 0),
      CtrlRec(F->NfcCheckBox, u"NormaliseNFC", 0),
      CtrlRec(F->SourceEncodingComboBox, u"SrcEncoding", 0),
  };
}

// After the placement: the cost, read once HashType has set the format's range (a value
// outside it is not taken, the format's default stays).
std::vector<TCtrlRec> CostRecords(TMD5MainForm* F) { return {CtrlRec(F->CostSpinBox, u"PasswordCost", 0)}; }

}  // namespace

// FileName is the result. Only a load names the ini file in the folder lookup; a save passes an
// empty name there, so the two cases must stay apart.
void TMD5MainForm::GetSettingsFileName(bool ForLoad, String& FileName) {
  const String Folder = TAppSettings::GetAppDataDir(SSettingsFolder, ForLoad ? String(SSettingsFile) : String());
  FileName = TAppSettings::GetAppConfigPath(SSettingsFile, Folder);
}

void TMD5MainForm::LoadAppSettings(TAppSettings* AppSettings, const String&) {
  LoadControls(AppSettings, SettingsRecords(this));
  LoadRadioButtons(AppSettings, {RadioButton1, RadioButton2}, u"SaltR", false);
  LoadControls(AppSettings, LaterRecords(this));
  LoadWindowPlacement(AppSettings);
  LoadControls(AppSettings, CostRecords(this));
  SrcTableTabSheet->LoadSettings(AppSettings);
  UpdateTableControls();
}

void TMD5MainForm::SaveAppSettings(TAppSettings* AppSettings, const String&) {
  SaveControls(AppSettings, SettingsRecords(this));
  SaveRadioButtons(AppSettings, {RadioButton1, RadioButton2}, u"SaltR", false);
  SaveControls(AppSettings, LaterRecords(this));
  SaveWindowPlacement(AppSettings);
  SaveControls(AppSettings, CostRecords(this));
  SrcTableTabSheet->SaveSettings(AppSettings);
}

}  // namespace ostrel
