// Class-level helpers of the window base class: shell, paths, control groups, combo boxes
// and the texts of captions and about boxes.
#include "forms/VForm.h"

#include <QGuiApplication>
#include <QScreen>
#include "rtl/DateUtils.h"
#include "rtl/Files.h"
#include "rtl/ParamStr.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

// Lays out controls beside their labels, opens paths, sets groups of controls and combo boxes, and
// builds caption texts, working from the arguments it is given. The one piece of lasting state is
// PixelsPerInchOverride: SetScreenPixelsPerInch writes it, ScreenPixelsPerInch prefers it to the
// real screen, and through that it decides how CorrectTop aligns labels, check boxes and radio
// buttons with an edit.
const char16_t* const SCopyrightRange = u"Copyright (c) %.4d-%.2d%s";
const char16_t* const SCopyright = u"Copyright (c) %.4d%s";
const char16_t* const SEdition = u"%d-Bit Edition";

String FormatCopyrightSuffix(int32_t StartYear, const String& Suffix) {
  int32_t Year = 0, Month = 0, Day = 0;
  DecodeDate(Now(), Year, Month, Day);
  // A start year of 2015 seen in 2024 gives "2015-24". A start year equal to or later than the
  // current one is shown alone.
  if (StartYear < Year) return Format(SCopyrightRange, StartYear, Year - 2000, Suffix);
  return Format(SCopyright, StartYear, Suffix);
}

// Zero means no override, so setting zero brings back the screen's own value.
int32_t PixelsPerInchOverride = 0;
constexpr int LayoutGap = 8;

// Moves AControl so that its top is the reference top plus the offset of its class.
void CorrectTop(TControl* AControl, int ReferenceTop) {
  // Callers pass their optional button straight through, so null is accepted here.
  if (AControl == nullptr) return;
  const int32_t Ppi = TVForm::ScreenPixelsPerInch();
  // Offsets exist for these two densities only; at others the control stays where it is. With an
  // edit at top 40 and 96 pixels per inch, a label moves to 42 and a check box to 41.
  if (Ppi != 96 && Ppi != 120) return;
  int Offset = 0;
  if (qobject_cast<TCheckBox*>(AControl) != nullptr || qobject_cast<TRadioButton*>(AControl) != nullptr)
    Offset = Ppi == 96 ? 1 : 2;
  else if (qobject_cast<TLabel*>(AControl) != nullptr)
    Offset = Ppi == 96 ? 2 : 1;
  else
    return;
  AControl->move(AControl->x(), ReferenceTop + Offset);
}

bool IsEdit(const TControl* Control) { return qobject_cast<const TEdit*>(Control) != nullptr; }

}  // namespace

int32_t TVForm::ScreenPixelsPerInch() {
  if (PixelsPerInchOverride != 0) return PixelsPerInchOverride;
  const QScreen* Screen = QGuiApplication::primaryScreen();
  // The cast drops any fraction, and 96 stands in when there is no screen.
  return Screen != nullptr ? static_cast<int32_t>(Screen->logicalDotsPerInch()) : 96;
}

void TVForm::SetScreenPixelsPerInch(int32_t Value) { PixelsPerInchOverride = Value; }

// Keeps the right edge and moves the left one. A label at 10 with width 60 puts the left edge at
// 78, so a control ending at 300 becomes 222 wide. Only AButton may be null.
void TVForm::SetControlWidth(TControl* AControl, TControl* ALabel, TControl* AButton) {
  const int Right = AControl->x() + AControl->width();
  const int Left = ALabel->x() + ALabel->width() + LayoutGap;
  AControl->setGeometry(Left, AControl->y(), Right - Left, AControl->height());
  if (IsEdit(AControl)) {
    CorrectTop(ALabel, AControl->y());
    CorrectTop(AButton, AControl->y());
  }
}

void TVForm::SetControlPos(TControl* AControl, TControl* ALabel, TControl* AButton) {
  SetControlPos(AControl, ALabel, 0, AButton);
}

void TVForm::SetControlPos(TControl* AControl, TControl* ALabel, int32_t AOffs, TControl* AButton) {
  AControl->move(ALabel->x() + ALabel->width() + AOffs + LayoutGap, AControl->y());
  // Two controls of exactly the same class need no offset and simply share a top.
  if (AControl->metaObject() == ALabel->metaObject()) AControl->move(AControl->x(), ALabel->y());
  // The button is placed from the control's new position, so the control has to move first.
  if (AButton != nullptr) AButton->move(AControl->x() + AControl->width() + LayoutGap, AButton->y());
  if (IsEdit(AControl)) {
    CorrectTop(ALabel, AControl->y());
    CorrectTop(AButton, AControl->y());
  } else if (IsEdit(ALabel)) {
    CorrectTop(AControl, ALabel->y());
    CorrectTop(AButton, ALabel->y());
  }
}

// Shows an existing file in the file manager; otherwise opens its folder if there is one, and does
// nothing if there is not.
void TVForm::ExploreToFile(const String& FileName) {
  if (FileName.empty()) return;
  if (FileExists(FileName)) {
    ShowInFileManagerOrWarn(nullptr, FileName);
    return;
  }
  const String Folder = ExtractFileDir(FileName);
  if (!Folder.empty() && DirectoryExists(Folder)) OpenFolderOrWarn(nullptr, Folder);
}

// ADir is expected without a trailing delimiter, as one is always added.
String TVForm::BuildFilePath(const String& ADir, const String& AFileName) {
  if (ADir.empty()) return AFileName;
  return ADir + PathDelim + AFileName;
}

void TVForm::EnableControls(bool EnableValue, std::initializer_list<TControl*> Controls) {
  for (TControl* Control : Controls)
    if (Control != nullptr) Control->setEnabled(EnableValue);
}

void TVForm::ShowControls(bool ShowValue, std::initializer_list<TControl*> Controls) {
  for (TControl* Control : Controls)
    if (Control != nullptr) Control->setVisible(ShowValue);
}

// Selects the first item equal to Text, ignoring case. Without a match the selection is cleared,
// not left on the old item.
bool TVForm::SetComboText(TComboBox* ComboBox, const String& Text) {
  for (int i = 0; i < ComboBox->count(); ++i) {
    if (CompareText(FromQString(ComboBox->itemText(i)), Text) == 0) {
      ComboBox->setCurrentIndex(i);
      return true;
    }
  }
  ComboBox->setCurrentIndex(-1);
  return false;
}

bool TVForm::SetComboIndex(TComboBox* ComboBox, int32_t Index) {
  const bool Ok = Index >= 0 && Index < ComboBox->count();
  ComboBox->setCurrentIndex(Ok ? Index : -1);
  return Ok;
}

String TVForm::FormatCopyright(int32_t StartYear) { return FormatCopyrightSuffix(StartYear, String()); }

String TVForm::FormatCopyright(int32_t StartYear, const String& CompanyName) {
  // The space belongs to the suffix because the formats have none before it; without a company
  // name nothing trails the year.
  return FormatCopyrightSuffix(StartYear, u" " + CompanyName);
}

String TVForm::FormatEdition() { return Format(SEdition, static_cast<int32_t>(sizeof(void*) * 8)); }

String TVForm::FormatAppTitleVersion(const String& AppTitle, const String& AppVersion, bool No64DebugInfo) {
  String Result = AppTitle + u" " + AppVersion;
  if (No64DebugInfo) return Result;
  // The loop stops before the last parameter because the label is the one after the switch.
  // "-applabel Test" adds " Test", while a final "-applabel" is ignored.
  for (int32_t i = 1; i < ParamCount(); ++i) {
    if (ParamStr(i) == u"-applabel") {
      Result += u" " + ParamStr(i + 1);
      break;
    }
  }
  return Result;
}

}  // namespace ostrel
