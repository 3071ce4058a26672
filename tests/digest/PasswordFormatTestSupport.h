#pragma once
// The crypt families and Argon2 come from libxcrypt and libargon2, which the Windows build has
// not: there a test that needs them is skipped, saying why, and a table leaves their cases out.
#include <gtest/gtest.h>

#include <string>

#include "digest/PasswordFormat.h"
#include "rtl/Unicode.h"

namespace ostrel::test {

#ifdef OSTREL_HAVE_CRYPT_LIBRARIES
constexpr bool HaveCryptLibraries = true;
#else
constexpr bool HaveCryptLibraries = false;
#endif

inline const char* const SWithoutCryptLibraries =
    "built without libxcrypt and libargon2: the crypt families and Argon2 are not in this build";

// Whether the build has the format Name; a build with the libraries has every format, and a
// name missing there fails. Names left out are added to Missing for the skip's message.
inline bool HavePasswordFormat(const char16_t* Name, std::string& Missing) {
  if (FindPasswordFormat(Name) != nullptr) return true;
  EXPECT_FALSE(HaveCryptLibraries) << Utf8Encode(Name) << " is missing";
  Missing += " " + Utf8Encode(Name);
  return false;
}

}  // namespace ostrel::test

// The test needs libxcrypt or libargon2: without them it is skipped with the reason.
#define SKIP_WITHOUT_CRYPT_LIBRARIES()                                                 \
  do {                                                                                \
    if (!::ostrel::test::HaveCryptLibraries) GTEST_SKIP() << ::ostrel::test::SWithoutCryptLibraries; \
  } while (false)

// After a table: the cases left out are named.
#define SKIP_IF_FORMATS_MISSING(Missing)                                                              \
  do {                                                                                               \
    if (!(Missing).empty()) GTEST_SKIP() << ::ostrel::test::SWithoutCryptLibraries << "; left out:" << (Missing); \
  } while (false)
