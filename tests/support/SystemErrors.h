#pragma once
// The system's texts for the errors that tests provoke. POSIX's are fixed; Windows words
// them by its version and language (and Wine in its own way), so there they are asked for.
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel::test_support {

#ifdef _WIN32
inline String NoSuchFileText() { return SysErrorMessage(2); }    // ERROR_FILE_NOT_FOUND
inline String NoSuchFolderText() { return SysErrorMessage(3); }  // ERROR_PATH_NOT_FOUND
inline String SharingViolationText() { return SysErrorMessage(32); }  // ERROR_SHARING_VIOLATION
#else
inline String NoSuchFileText() { return u"No such file or directory"; }
inline String NoSuchFolderText() { return u"No such file or directory"; }
// POSIX has no sharing violation: the run-time layer words it as Windows does.
inline String SharingViolationText() {
  return u"The process cannot access the file because it is being used by another process";
}
#endif

}  // namespace ostrel::test_support
