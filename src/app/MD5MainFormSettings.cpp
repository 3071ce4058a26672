// The main window's settings: nineteen controls and the salt radio buttons in ostrel.ini, then
// the source file's encoding and the window's placement.
#include "app/MD5MainForm.h"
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
      // Later additions: a file without them leaves the boxes unticked.
      CtrlRec(F->TrimCheckBox, u"NormaliseTrim", 0),
      CtrlRec(F->LowerTextCheckBox, u"NormaliseLowerCase", 0),
      CtrlRec(F->NfcCheckBox, u"NormaliseNFC", 0),
  };
}

// Keys added after the designed ones; a file without them leaves "Automatic" and the
// window's default size and place.
std::vector<TCtrlRec> LaterRecords(TMD5MainForm* F) { return {CtrlRec(F->SourceEncodingComboBox, u"SrcEncoding", 0)}; }

}  // namespace

void TMD5MainForm::GetSettingsFileName(bool ForLoad, String& FileName) {
  const String Folder = TAppSettings::GetAppDataDir(SSettingsFolder, ForLoad ? String(SSettingsFile) : String());
  FileName = TAppSettings::GetAppConfigPath(SSettingsFile, Folder);
}

void TMD5MainForm::LoadAppSettings(TAppSettings* AppSettings, const String&) {
  LoadControls(AppSettings, SettingsRecords(this));
  LoadRadioButtons(AppSettings, {RadioButton1, RadioButton2}, u"SaltR", false);
  LoadControls(AppSettings, LaterRecords(this));
  LoadWindowPlacement(AppSettings);
}

void TMD5MainForm::SaveAppSettings(TAppSettings* AppSettings, const String&) {
  SaveControls(AppSettings, SettingsRecords(this));
  SaveRadioButtons(AppSettings, {RadioButton1, RadioButton2}, u"SaltR", false);
  SaveControls(AppSettings, LaterRecords(this));
  SaveWindowPlacement(AppSettings);
}

}  // namespace ostrel
