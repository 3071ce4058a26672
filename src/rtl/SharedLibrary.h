#pragma once
// Shared libraries loaded while the program runs: for a part whose libraries cost every start
// their loading time and that few runs use. POSIX only (dlopen); the Windows build loads none.
#include "rtl/Types.h"

namespace ostrel {

// Loads FileName and the libraries it needs; null when it cannot, Error then says why in the
// loader's words. Each function is bound at its first call, as at a program's start: binding
// every one of a large library at once costs its loading a millisecond or more. A library
// stays loaded for the life of the process.
void* LoadSharedLibrary(const String& FileName, String& Error);
// The address of Name in Library; null when it has none.
void* SharedLibrarySymbol(void* Library, const char* Name);
// The full path, links resolved, of the executable or shared object whose image holds
// Address; empty when none does.
String SharedObjectFileOf(const void* Address);

}  // namespace ostrel
