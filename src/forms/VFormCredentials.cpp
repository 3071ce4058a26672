// The login check that guards protected content.
#include "forms/VForm.h"
#include "rtl/AccountCheck.h"
#include "rtl/SecureZero.h"

namespace ostrel {

namespace {

// Asks for a login and password, checks them and remembers a success in one flag shared by all
// windows, so later calls return true without a prompt. Nothing resets the flag, and a failed
// check is not remembered.
bool FCredentialsVerified = false;

const char16_t* const SCredentialsMessage =
    u"This content is protected.\r\nTo view it please enter your login and password below:";
const char16_t* const SInvalidLogin = u"Invalid login or password.";

}  // namespace

bool CredentialsVerified() { return FCredentialsVerified; }

bool TVForm::CheckUserCredentials(const String& ACaption) {
  if (FCredentialsVerified) return true;
  TCredentialsRequest Request;
  Request.Owner = this;
  Request.Caption = ACaption;
  Request.Message = SCredentialsMessage;
  String UserName;
  String Password;
  if (!DialogService().PromptForCredentials(Request, UserName, Password)) {
    // The prompt may have filled the password even when it returns false.
    WipeString(Password);
    return false;
  }
  // "DOMAIN\user": the part before the first backslash is the domain.
  String Domain;
  String Account = UserName;
  // "LAB\ann" gives domain LAB and account ann; plain "ann" leaves the domain empty.
  const size_t Slash = UserName.find(u'\\');
  if (Slash != String::npos) {
    Domain = UserName.substr(0, Slash);
    Account = UserName.substr(Slash + 1);
  }
  bool Ok = false;
  try {
    Ok = CheckAccount(Domain, Account, Password);
  } catch (...) {
    // The rethrow skips the wipe below, so this path needs its own.
    WipeString(Password);
    throw;
  }
  WipeString(Password);
  if (!Ok) {
    Warning(SInvalidLogin);
    return false;
  }
  FCredentialsVerified = true;
  return true;
}

}  // namespace ostrel
