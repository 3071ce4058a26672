#pragma once
// Saving and restoring a window's controls by name in a settings store. The kind of each
// control decides what is stored: an edit's text (optionally enciphered), a check box's
// state, a drop-down list's item, a memo's lines, a page control's page, and so on.
#include <cstdint>
#include <vector>

#include "rtl/Types.h"
#include "settings/AppSettings.h"
#include "ui/Controls.h"

namespace ostrel {

class TBlockCipher;

enum TCtrlStoreOption : uint8_t { csoEncrypted = 1 };
using TCtrlStoreOptions = uint8_t;  // a set of TCtrlStoreOption

struct TCtrlRec {
  TControl* Ctrl = nullptr;  // nil entries are skipped
  String SName;
  TCtrlStoreOptions StoreOptions = 0;
};

TCtrlRec CtrlRec(TControl* Ctrl, const String& SName, TCtrlStoreOptions StoreOptions);

// One control; a nil cipher means plain text. A control of a kind not handled is ignored.
void LoadControl(TAppSettings* AppSettings, const String& SName, TControl* Ctrl, TBlockCipher* Cipher);
void SaveControl(TAppSettings* AppSettings, const String& SName, TControl* Ctrl, TBlockCipher* Cipher);

// Every record in order; the cipher serves only records marked csoEncrypted. The pass-phrase
// forms key a Twofish cipher for the call and wipe it afterwards, also on error. Loading goes
// on past a control that fails and raises the first error at the end. Saving stores the text
// of single-line controls (edits, editable combo boxes, list view rows) without CR and LF.
void LoadControls(TAppSettings* AppSettings, const std::vector<TCtrlRec>& Controls);
void LoadControls(TAppSettings* AppSettings, TBlockCipher* Cipher, const std::vector<TCtrlRec>& Controls);
void LoadControls(TAppSettings* AppSettings, const RawByteString& EncryptCipherStr,
                  const std::vector<TCtrlRec>& Controls);
void SaveControls(TAppSettings* AppSettings, const std::vector<TCtrlRec>& Controls);
void SaveControls(TAppSettings* AppSettings, TBlockCipher* Cipher, const std::vector<TCtrlRec>& Controls);
void SaveControls(TAppSettings* AppSettings, const RawByteString& EncryptCipherStr,
                  const std::vector<TCtrlRec>& Controls);

// A group of radio buttons under one name: the checked one's position (ByButtonIndex) or
// caption (compared exactly on load).
void LoadRadioButtons(TAppSettings* AppSettings, const std::vector<TRadioButton*>& Buttons, const String& SName,
                      bool ByButtonIndex);
void SaveRadioButtons(TAppSettings* AppSettings, const std::vector<TRadioButton*>& Buttons, const String& SName,
                      bool ByButtonIndex);

}  // namespace ostrel
