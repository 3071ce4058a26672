#pragma once
// The operating system's check of a login and password: PAM on POSIX, LogonUserW on Windows.
// Replaceable, so that tests need no real account.
#include <functional>

#include "rtl/Types.h"

namespace ostrel {

// Domain is empty for a local account.
using TAccountCheck = std::function<bool(const String& Domain, const String& Account, const String& Password)>;

// The system's check.
bool SystemAccountCheck(const String& Domain, const String& Account, const String& Password);
// The check in force: the system's unless one was set.
bool CheckAccount(const String& Domain, const String& Account, const String& Password);
// Puts Check in force; an empty function restores the system's. Answers the previous one.
TAccountCheck SetAccountCheck(TAccountCheck Check);

// The PAM service name the check uses on POSIX.
extern const char* const PamServiceName;

}  // namespace ostrel
