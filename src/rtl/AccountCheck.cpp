#include "rtl/AccountCheck.h"

#include <cstdlib>
#include <cstring>

#include "rtl/SecureZero.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#elif defined(OSTREL_HAVE_PAM)
#include <security/pam_appl.h>
#endif

namespace ostrel {

// Without its own file under /etc/pam.d the service falls back to the system's "other" stack.
const char* const PamServiceName = "ostrel";

namespace {

TAccountCheck CurrentCheck;

#if !defined(_WIN32) && defined(OSTREL_HAVE_PAM)
// Answers every password prompt of the modules with the one password given.
int Conversation(int Count, const struct pam_message** Messages, struct pam_response** Responses, void* Data) {
  if (Count <= 0) return PAM_CONV_ERR;
  auto* Reply = static_cast<pam_response*>(std::calloc(static_cast<size_t>(Count), sizeof(pam_response)));
  if (Reply == nullptr) return PAM_BUF_ERR;
  const auto* Password = static_cast<const std::string*>(Data);
  for (int i = 0; i < Count; ++i) {
    if (Messages[i]->msg_style == PAM_PROMPT_ECHO_OFF || Messages[i]->msg_style == PAM_PROMPT_ECHO_ON)
      Reply[i].resp = strdup(Password->c_str());
  }
  *Responses = Reply;
  return PAM_SUCCESS;
}
#endif

}  // namespace

bool SystemAccountCheck(const String& Domain, const String& Account, const String& Password) {
#ifdef _WIN32
  HANDLE Token = nullptr;
  const bool Ok = LogonUserW(reinterpret_cast<LPCWSTR>(Account.c_str()),
                             Domain.empty() ? nullptr : reinterpret_cast<LPCWSTR>(Domain.c_str()),
                             reinterpret_cast<LPCWSTR>(Password.c_str()), LOGON32_LOGON_INTERACTIVE,
                             LOGON32_PROVIDER_DEFAULT, &Token) != 0;
  if (Ok) CloseHandle(Token);
  return Ok;
#elif defined(OSTREL_HAVE_PAM)
  // PAM has no separate domain; directory-backed accounts are named user@domain.
  const std::string User = Utf8Encode(Domain.empty() ? Account : Account + u"@" + Domain);
  std::string Secret = Utf8Encode(Password);
  const pam_conv Conv{&Conversation, &Secret};
  pam_handle_t* Handle = nullptr;
  int Result = pam_start(PamServiceName, User.c_str(), &Conv, &Handle);
  if (Result == PAM_SUCCESS) Result = pam_authenticate(Handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
  if (Result == PAM_SUCCESS) Result = pam_acct_mgmt(Handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
  if (Handle != nullptr) pam_end(Handle, Result);
  WipeString(Secret);
  return Result == PAM_SUCCESS;
#else
  (void)Domain;
  (void)Account;
  (void)Password;
  return false;
#endif
}

bool CheckAccount(const String& Domain, const String& Account, const String& Password) {
  return CurrentCheck ? CurrentCheck(Domain, Account, Password) : SystemAccountCheck(Domain, Account, Password);
}

TAccountCheck SetAccountCheck(TAccountCheck Check) {
  TAccountCheck Previous = std::move(CurrentCheck);
  CurrentCheck = std::move(Check);
  return Previous;
}

}  // namespace ostrel
