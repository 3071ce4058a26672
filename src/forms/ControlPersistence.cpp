/*
 * Moves control values between a window and the string list of a settings store. SaveControl and
 * LoadControl choose the format by the same chain of casts on the control's type, so a kind added
 * to one needs its counterpart in the other. The LoadControls and SaveControls overloads end in
 * the one that takes a cipher pointer, which walks the records and calls the single-control
 * function for each. Radio groups have their own pair of functions and one entry per group.
 * Loading acts on live controls, so their handlers can run while it is under way.
 */
#include "forms/ControlPersistence.h"

#include <algorithm>
#include <exception>

#include <QDate>
#include <QTime>

#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/TwofishCipher.h"
#include "ui/Events.h"
#include "ui/ListView.h"
#include "ui/MemoStrings.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

// Lets the full int32_t range through; callers test the value against the limits of their own
// control.
bool TryGetInt(TAppSettings* S, const String& Name, int32_t& Value) {
  return TryGetIntValue(S->Strings(), Name, Value, INT32_MIN, INT32_MAX);
}

// The checked positions of a check list, "0,2,5".
String CheckedPositions(const TCheckListBox* List) {
  String Result;
  for (int i = 0; i < List->count(); ++i) {
    if (List->item(i)->checkState() != Qt::Checked) continue;
    if (!Result.empty()) Result += u',';
    Result += IntToStr(i);
  }
  return Result;
}

// Strips code units up to and including the space from both ends, so control characters go too; a
// piece of nothing but blanks becomes empty.
String TrimPiece(StringView S) {
  size_t B = 0, E = S.size();
  while (B < E && S[B] <= u' ') ++B;
  while (E > B && S[E - 1] <= u' ') --E;
  return String(S.substr(B, E - B));
}

// Clears the checks first, so the stored list replaces the current one instead of adding to it.
// With four items, "0, 2,x,9" checks items 0 and 2: the blank is trimmed, "x" is no number and 9
// is past the end.
void LoadCheckPositions(TCheckListBox* List, const String& Stored) {
  for (int i = 0; i < List->count(); ++i) List->item(i)->setCheckState(Qt::Unchecked);
  size_t Start = 0;
  // For "0,2" Start takes the values 0, 2 and 4: the last piece ends at the size, 3, and the step
  // past it ends the loop.
  while (Start <= Stored.size()) {
    size_t Comma = Stored.find(u',', Start);
    if (Comma == String::npos) Comma = Stored.size();
    int32_t Index = -1;
    // Set to -1 again on failure, so that the range test below rejects the piece whatever the
    // parse left in Index.
    if (!TryStrToInt(TrimPiece(StringView(Stored).substr(Start, Comma - Start)), Index)) Index = -1;
    if (Index >= 0 && Index < List->count()) List->item(Index)->setCheckState(Qt::Checked);
    Start = Comma + 1;
  }
}

// The text of a single-line control as stored: without CR and LF, as a native single-line
// edit would hold it (a pasted line break would otherwise reach the store, which refuses it).
String SingleLine(String Text) {
  // Nothing takes the place of a removed break: "ab", CR, LF, "cd" becomes "abcd".
  Text.erase(std::remove_if(Text.begin(), Text.end(), [](Char C) { return C == u'\r' || C == u'\n'; }), Text.end());
  return Text;
}

TDateTime DateToDateTime(const QDate& D) { return EncodeDate(D.year(), D.month(), D.day()); }

// Row numbers count from 1 and column 0 is the caption: with SName "List", the second subitem of
// the first row goes to "List1:2". The row count goes to SName + "N" and bounds what a load reads,
// so rows left over from a longer list do not come back.
void SaveListView(TAppSettings* S, const String& SName, TListView* View) {
  const int32_t N = View->ItemCount();
  for (int32_t i = 1; i <= N; ++i) {
    TListItem* Item = View->Item(i - 1);
    const String Row = SName + IntToStr(i) + u":";
    SetStringValue(S->Strings(), Row + u"0", SingleLine(Item->Caption()));
    for (int32_t j = 1; j <= Item->SubItems()->Count(); ++j)
      SetStringValue(S->Strings(), Row + IntToStr(j), SingleLine(Item->SubItems()->Get(j - 1)));
  }
  SetIntValue(S->Strings(), SName + u"N", N);
}

// Adds to the rows the view already holds; a caller that wants only the stored ones has to clear
// it first.
void LoadListView(TAppSettings* S, const String& SName, TListView* View) {
  int32_t N = 0;
  // Without a usable count, the value under SName itself becomes the caption of a single row, if
  // it is not empty.
  if (!TryGetInt(S, SName + u"N", N) || N < 0) {
    const String Caption = GetStringValue(S->Strings(), SName);
    if (!Caption.empty()) View->AddItem()->SetCaption(Caption);
    return;
  }
  for (int32_t i = 1; i <= N; ++i) {
    const String Row = SName + IntToStr(i) + u":";
    const String Caption = GetStringValue(S->Strings(), Row + u"0");
    // A row without a caption is left out together with its subitems, so the view can gain fewer
    // than N rows.
    if (Caption.empty()) continue;
    TListItem* Item = View->AddItem();
    Item->SetCaption(Caption);
    // The view's columns decide how many subitems are read, not the number saved: with 3 columns,
    // Row + "1" and Row + "2".
    for (int32_t j = 1; j < View->ColumnCount(); ++j) Item->SubItems()->Add(GetStringValue(S->Strings(), Row + IntToStr(j)));
    Item->Update();
  }
}

}  // namespace

TCtrlRec CtrlRec(TControl* Ctrl, const String& SName, TCtrlStoreOptions StoreOptions) {
  return TCtrlRec{Ctrl, SName, StoreOptions};
}

void SaveControl(TAppSettings* AppSettings, const String& SName, TControl* Ctrl, TBlockCipher* Cipher) {
  TStrings* Strings = AppSettings->Strings();
  if (auto* Edit = qobject_cast<TEdit*>(Ctrl)) {
    const String Text = SingleLine(FromQString(Edit->text()));
    if (Cipher == nullptr) {
      SetStringValue(Strings, SName, Text);
    } else {
      RawByteString Plain = Utf8Encode(Text);
      SetStringValue(Strings, SName, Str(TAppSettings::EncryptValue(Plain, Cipher)));
      // The UTF-8 copy of the text is overwritten before its memory is released.
      SecureZero(Plain.data(), Plain.size());
    }
  } else if (auto* UpDown = qobject_cast<TUpDown*>(Ctrl)) {
    SetIntValue(Strings, SName, UpDown->value());
  } else if (auto* Check = qobject_cast<TCheckBox*>(Ctrl)) {
    SetBoolValue(Strings, SName, Check->isChecked());
  } else if (auto* Radio = qobject_cast<TRadioButton*>(Ctrl)) {
    SetBoolValue(Strings, SName, Radio->isChecked());
  } else if (auto* Combo = qobject_cast<TComboBox*>(Ctrl)) {
    // No selection writes the empty value, which removes the entry.
    const String Text = FromQString(Combo->currentText());
    // A drop-down list's text is stored unchanged, because loading looks for the item with that
    // text; an item holding a line break would not be found again without it.
    SetStringValue(Strings, SName, IsDropDownList(Combo) ? Text : SingleLine(Text));
  } else if (auto* CheckList = qobject_cast<TCheckListBox*>(Ctrl)) {
    SetStringValue(Strings, SName, CheckedPositions(CheckList));
  } else if (auto* Memo = qobject_cast<TMemo*>(Ctrl)) {
    TMemoStrings Lines(Memo);
    AppSettings->SaveStrings(&Lines, SName, String(), String(), false);
  } else if (auto* Pages = qobject_cast<TPageControl*>(Ctrl)) {
    SetIntValue(Strings, SName, Pages->currentIndex());
  } else if (auto* Picker = qobject_cast<TDateTimePicker*>(Ctrl)) {
    // A picker that shows any date section stores its date only; the time is stored, to the
    // second, for pickers that show none. LoadControl makes the same test, so the sections must be
    // set up before loading.
    if (Picker->displayedSections() & QDateTimeEdit::DateSections_Mask) {
      EncodeDateValue(Strings, SName, DateToDateTime(Picker->date()));
    } else {
      const QTime T = Picker->time();
      EncodeTimeValue(Strings, SName, EncodeTime(T.hour(), T.minute(), T.second(), 0));
    }
  } else if (auto* View = dynamic_cast<TListView*>(Ctrl)) {
    SaveListView(AppSettings, SName, View);
  }
}

// A missing entry leaves the control as it was, so what the window set beforehand serves as the
// default. Nothing is caught here: an error while reading or deciphering goes to the caller.
void LoadControl(TAppSettings* AppSettings, const String& SName, TControl* Ctrl, TBlockCipher* Cipher) {
  TStrings* Strings = AppSettings->Strings();
  if (auto* Edit = qobject_cast<TEdit*>(Ctrl)) {
    String Stored;
    if (!TryGetStringValue(Strings, SName, Stored)) return;
    // The leading colon marks an enciphered value. One without it is shown as stored even when a
    // cipher is given, so an entry saved as plain text still loads.
    if (Cipher != nullptr && !Stored.empty() && Stored[0] == u':') {
      RawByteString Plain = TAppSettings::DecryptValue(Utf8Encode(Stored), Cipher);
      Edit->setText(ToQString(Utf8Decode(Plain)));
      SecureZero(Plain.data(), Plain.size());
    } else {
      Edit->setText(ToQString(Stored));
    }
  } else if (auto* UpDown = qobject_cast<TUpDown*>(Ctrl)) {
    int32_t Value = 0;
    // A value outside the limits is ignored, not clamped: with limits 1 and 10, a stored 12 leaves
    // the current value.
    if (TryGetInt(AppSettings, SName, Value) && Value >= UpDown->minimum() && Value <= UpDown->maximum())
      UpDown->setValue(Value);
  } else if (auto* Check = qobject_cast<TCheckBox*>(Ctrl)) {
    // The click handler runs from the state change, as for a click.
    bool Value = false;
    if (TryGetBoolValue(Strings, SName, Value)) Check->setChecked(Value);
  } else if (auto* Radio = qobject_cast<TRadioButton*>(Ctrl)) {
    bool Value = false;
    // Only a stored true acts. A false says nothing about which button of the group should be on,
    // and checking that one turns the others off.
    if (TryGetBoolValue(Strings, SName, Value) && Value) Radio->setChecked(true);
  } else if (auto* Combo = qobject_cast<TComboBox*>(Ctrl)) {
    String Stored;
    if (!TryGetStringValue(Strings, SName, Stored)) return;
    if (!IsDropDownList(Combo)) {
      Combo->setEditText(ToQString(Stored));
      return;
    }
    for (int i = 0; i < Combo->count(); ++i) {
      if (CompareText(FromQString(Combo->itemText(i)), Stored) != 0) continue;
      // The handler is called after the new index is set, so it sees the new selection; when the
      // item is already current, neither step happens. If no item matches, the selection stays.
      if (i != Combo->currentIndex()) {
        Combo->setCurrentIndex(i);
        if (TWidgetEvent OnClick = GetOnClick(Combo)) OnClick(Combo);
      }
      break;
    }
  } else if (auto* CheckList = qobject_cast<TCheckListBox*>(Ctrl)) {
    String Stored;
    if (TryGetStringValue(Strings, SName, Stored)) LoadCheckPositions(CheckList, Stored);
  } else if (auto* Memo = qobject_cast<TMemo*>(Ctrl)) {
    String Text;
    if (AppSettings->TryLoadTextSetting(SName, Text, String(), String(), false)) {
      TMemoStrings Lines(Memo);
      Lines.SetText(Text);
    }
  } else if (auto* Pages = qobject_cast<TPageControl*>(Ctrl)) {
    int32_t Value = 0;
    if (TryGetInt(AppSettings, SName, Value) && Value >= 0 && Value < Pages->count()) Pages->setCurrentIndex(Value);
  } else if (auto* Picker = qobject_cast<TDateTimePicker*>(Ctrl)) {
    TDateTime Value = 0;
    if (Picker->displayedSections() & QDateTimeEdit::DateSections_Mask) {
      if (TryDecodeDateValue(Strings, SName, Value)) {
        int32_t Y = 0, M = 0, D = 0;
        DecodeDate(Value, Y, M, D);
        Picker->setDate(QDate(Y, M, D));
      }
    } else if (TryDecodeTimeValue(Strings, SName, Value)) {
      int32_t H = 0, Mi = 0, S = 0, Ms = 0;
      DecodeTime(Value, H, Mi, S, Ms);
      Picker->setTime(QTime(H, Mi, S));
    }
  } else if (auto* View = dynamic_cast<TListView*>(Ctrl)) {
    LoadListView(AppSettings, SName, View);
  }
}

// With no cipher, an enciphered entry appears in its edit in the stored form, colon included.
void LoadControls(TAppSettings* AppSettings, const std::vector<TCtrlRec>& Controls) {
  LoadControls(AppSettings, static_cast<TBlockCipher*>(nullptr), Controls);
}

void LoadControls(TAppSettings* AppSettings, TBlockCipher* Cipher, const std::vector<TCtrlRec>& Controls) {
  // One damaged entry does not keep the other controls from their values: the first error
  // is raised once every control has had its turn.
  std::exception_ptr FirstError;
  for (const TCtrlRec& Rec : Controls) {
    if (Rec.Ctrl == nullptr) continue;
    try {
      LoadControl(AppSettings, Rec.SName, Rec.Ctrl, (Rec.StoreOptions & csoEncrypted) ? Cipher : nullptr);
    } catch (...) {
      if (!FirstError) FirstError = std::current_exception();
    }
  }
  if (FirstError) std::rethrow_exception(FirstError);
}

void LoadControls(TAppSettings* AppSettings, const RawByteString& EncryptCipherStr,
                  const std::vector<TCtrlRec>& Controls) {
  // Freeing the cipher wipes its key material, also when a control fails.
  auto Cipher = CreatePassPhraseCipher(EncryptCipherStr);
  LoadControls(AppSettings, Cipher.get(), Controls);
}

void SaveControls(TAppSettings* AppSettings, const std::vector<TCtrlRec>& Controls) {
  SaveControls(AppSettings, static_cast<TBlockCipher*>(nullptr), Controls);
}

// Unlike loading, this stops at the first error: the records before it are already in the store,
// those after it are not.
void SaveControls(TAppSettings* AppSettings, TBlockCipher* Cipher, const std::vector<TCtrlRec>& Controls) {
  for (const TCtrlRec& Rec : Controls)
    if (Rec.Ctrl != nullptr)
      SaveControl(AppSettings, Rec.SName, Rec.Ctrl, (Rec.StoreOptions & csoEncrypted) ? Cipher : nullptr);
}

void SaveControls(TAppSettings* AppSettings, const RawByteString& EncryptCipherStr,
                  const std::vector<TCtrlRec>& Controls) {
  auto Cipher = CreatePassPhraseCipher(EncryptCipherStr);
  SaveControls(AppSettings, Cipher.get(), Controls);
}

namespace {

// A caption as shown: without the mark of its Alt+letter ("&&" is a shown "&"). The stored
// choice does not change when a button gets a letter.
String ShownCaption(const QString& Caption) {
  QString Shown;
  for (qsizetype i = 0; i < Caption.size(); ++i) {
    // Skips the mark and takes the next character literally: "&Save" gives "Save" and "A && B"
    // gives "A & B". A single "&" at the very end has nothing to mark and stays.
    if (Caption[i] == u'&' && i + 1 < Caption.size()) ++i;
    Shown += Caption[i];
  }
  return FromQString(Shown);
}

}  // namespace

// The first button whose key equals the stored text is checked; with no match the group stays as
// it is. Positions are compared as text too, so "02" does not find button 2.
void LoadRadioButtons(TAppSettings* AppSettings, const std::vector<TRadioButton*>& Buttons, const String& SName,
                      bool ByButtonIndex) {
  const String Stored = GetStringValue(AppSettings->Strings(), SName);
  for (size_t i = 0; i < Buttons.size(); ++i) {
    TRadioButton* Button = Buttons[i];
    if (Button == nullptr) continue;
    const String Key = ByButtonIndex ? IntToStr(static_cast<int64_t>(i)) : ShownCaption(Button->text());
    if (Key == Stored) {
      Button->setChecked(true);
      return;
    }
  }
}

// Null entries still count as positions, as in loading: in a list of A, null, B, the last is 2.
// When no button is checked nothing is written, and an entry already in the store stays.
void SaveRadioButtons(TAppSettings* AppSettings, const std::vector<TRadioButton*>& Buttons, const String& SName,
                      bool ByButtonIndex) {
  for (size_t i = 0; i < Buttons.size(); ++i) {
    TRadioButton* Button = Buttons[i];
    if (Button == nullptr || !Button->isChecked()) continue;
    if (ByButtonIndex) SetIntValue(AppSettings->Strings(), SName, static_cast<int32_t>(i));
    else SetStringValue(AppSettings->Strings(), SName, ShownCaption(Button->text()));
    return;
  }
}

}  // namespace ostrel
