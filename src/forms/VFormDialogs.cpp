// Message boxes and input checks of the window base class.
#include "forms/VForm.h"
#include "rtl/Files.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

// Sends each message box through ShowBox, which fills a request owned by this window and passes it
// to the dialog service. Overloads without a title use the window's caption, and those with an
// argument list build their text with FormatV first. The input checks return whether the value
// passed and warn the user when it did not, so a caller can join them with && and stop at the
// first failure.
const char16_t* const SPleaseEnter = u"Please, enter %s";
const char16_t* const SFileNotFound = u"%s file not found: %s";

}  // namespace

bool TVForm::ShowBox(const String& Title, const String& Text, TMsgDlgType Type, bool YesNo, bool SystemModal,
                     bool DefaultNo) {
  TMessageRequest Request;
  Request.DefaultNo = DefaultNo;
  Request.Owner = this;
  Request.Title = Title;
  Request.Text = Text;
  Request.Type = Type;
  Request.YesNo = YesNo;
  Request.SystemModal = SystemModal;
  const bool Answer = DialogService().MessageBox(Request);
  return YesNo ? Answer : false;
}

bool TVForm::Confirm(const String& AQuery) { return Confirm(Caption(), AQuery); }
bool TVForm::Confirm(const String& AQueryFormat, const std::vector<FormatArg>& AQueryArgs) {
  return Confirm(Caption(), FormatV(AQueryFormat, AQueryArgs));
}
bool TVForm::Confirm(const String& ATitle, const String& AQuery) {
  return ShowBox(ATitle, AQuery, TMsgDlgType::mtConfirmation, true, false);
}
bool TVForm::Confirm(const String& ATitle, const String& AQueryFormat, const std::vector<FormatArg>& AQueryArgs) {
  return Confirm(ATitle, FormatV(AQueryFormat, AQueryArgs));
}
bool TVForm::ConfirmDefaultNo(const String& AQuery) {
  return ShowBox(Caption(), AQuery, TMsgDlgType::mtConfirmation, true, false, true);
}

void TVForm::ErrorMessage(const String& AMsg) { ErrorMessage(Caption(), AMsg); }
void TVForm::ErrorMessage(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs) {
  ErrorMessage(Caption(), FormatV(AMsgFormat, AMsgArgs));
}
void TVForm::ErrorMessage(const String& ATitle, const String& AMsg) {
  ShowBox(ATitle, AMsg, TMsgDlgType::mtError, false, false);
}
void TVForm::ErrorMessage(const String& ATitle, const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs) {
  ErrorMessage(ATitle, FormatV(AMsgFormat, AMsgArgs));
}

void TVForm::Information(const String& AMsg) { Information(Caption(), AMsg); }
void TVForm::Information(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs) {
  Information(Caption(), FormatV(AMsgFormat, AMsgArgs));
}
void TVForm::Information(const String& ATitle, const String& AMsg) {
  ShowBox(ATitle, AMsg, TMsgDlgType::mtInformation, false, false);
}
void TVForm::Information(const String& ATitle, const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs) {
  Information(ATitle, FormatV(AMsgFormat, AMsgArgs));
}

void TVForm::Warning(const String& AMsg) { Warning(Caption(), AMsg); }
void TVForm::Warning(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs) {
  Warning(Caption(), FormatV(AMsgFormat, AMsgArgs));
}
void TVForm::Warning(const String& ATitle, const String& AMsg) {
  ShowBox(ATitle, AMsg, TMsgDlgType::mtWarning, false, false);
}
void TVForm::Warning(const String& ATitle, const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs) {
  Warning(ATitle, FormatV(AMsgFormat, AMsgArgs));
}

// The Sys variants differ from their plain namesakes only in asking for a system-modal box, and
// they need an explicit title.
bool TVForm::SysConfirm(const String& ATitle, const String& AQuery) {
  return ShowBox(ATitle, AQuery, TMsgDlgType::mtConfirmation, true, true);
}
void TVForm::SysErrorMessage(const String& ATitle, const String& AMsg) {
  ShowBox(ATitle, AMsg, TMsgDlgType::mtError, false, true);
}
void TVForm::SysInformation(const String& ATitle, const String& AMsg) {
  ShowBox(ATitle, AMsg, TMsgDlgType::mtInformation, false, true);
}
void TVForm::SysWarning(const String& ATitle, const String& AMsg) {
  ShowBox(ATitle, AMsg, TMsgDlgType::mtWarning, false, true);
}

// The finished text goes to the overload without arguments, so a percent sign in AEnterValues is
// not formatted a second time.
void TVForm::WarnPleaseEnter(const String& AEnterValues) { Warning(Format(SPleaseEnter, AEnterValues)); }

void TVForm::WarnPleaseEnter(const String& ATitle, const String& AEnterValues) {
  Warning(ATitle, Format(SPleaseEnter, AEnterValues));
}

// Passes the condition through unchanged. With AName "Port", a failure shows "Please, enter Port".
bool TVForm::CheckIf(bool AExpression, const String& AName) {
  if (!AExpression) WarnPleaseEnter(AName);
  return AExpression;
}

// A value made only of spaces counts as filled in.
bool TVForm::CheckNotEmpty(const String& AValue, const String& AName) { return CheckIf(!AValue.empty(), AName); }

// An empty name and a missing file get different warnings. ATitle describes the file and is not
// the box title: "Key" gives "Key file not found: " and the name.
bool TVForm::CheckFileExists(const String& AFileName, const String& ATitle) {
  if (AFileName.empty()) {
    WarnPleaseEnter(ATitle);
    return false;
  }
  if (FileExists(AFileName)) return true;
  Warning(Format(SFileNotFound, ATitle, AFileName));
  return false;
}

// An empty AWarning makes the check fail silently.
bool TVForm::CheckExpr(bool AExpr, const String& AWarning) {
  if (!AExpr && !AWarning.empty()) Warning(AWarning);
  return AExpr;
}

// The parsed number is dropped, so the caller has to convert the text again.
bool TVForm::CheckStrToInt(const String& AValue, const String& AName) {
  int32_t Value = 0;
  return CheckIf(TryStrToInt(AValue, Value), AName);
}

bool TVForm::CheckStrToInt(const String& AValue, const String& AName, int32_t AMin) {
  int32_t Value = 0;
  // The bound is tested only after a successful parse. With AMin 1, the text "0" shows "Please,
  // enter Threads (>= 1)" for the name Threads.
  return CheckIf(TryStrToInt(AValue, Value) && Value >= AMin, AName + u" (>= " + IntToStr(AMin) + u")");
}

bool TVForm::CheckStrToInt(const String& AValue, const String& AName, int32_t AMin, int32_t AMax) {
  int32_t Value = 0;
  // Both bounds are inclusive: with 1 and 10, "10" passes and "11" is refused.
  return CheckIf(TryStrToInt(AValue, Value) && Value >= AMin && Value <= AMax,
                 AName + u" (>= " + IntToStr(AMin) + u", <= " + IntToStr(AMax) + u")");
}

// A null list counts as empty. ANotEmptyLines asks for at least one line with text, not for text
// in every line: {"", "a"} passes and {"", ""} fails.
bool TVForm::CheckListNotEmpty(TStrings* List, const String& AName, bool ANotEmptyLines) {
  bool Ok = List != nullptr && List->Count() > 0;
  if (Ok && ANotEmptyLines) {
    Ok = false;
    for (int32_t i = 0; i < List->Count() && !Ok; ++i) Ok = !List->Get(i).empty();
  }
  return CheckIf(Ok, AName);
}

}  // namespace ostrel
