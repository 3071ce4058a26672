#pragma once
// The program's command-line arguments, fed from main.
#include <cstdint>
#include <vector>

#include "rtl/Types.h"

namespace ostrel {

// Records the arguments; main calls it first. Arguments are decoded as names (NameFromBytes:
// UTF-8, a byte that is not kept as it was, so a file name comes back to its bytes) on
// POSIX, from the ANSI code page on Windows. Until it is called, the process's own command line is read
// where the system offers it (/proc/self/cmdline on Linux; on Windows the wide command line
// of GetCommandLineW, split as CommandLineToArgvW splits it), else there are no arguments.
// A Windows program leaves it uncalled: its main's arguments have lost every character that
// the ANSI code page lacks.
void SetCommandLine(int argc, char** argv);
// The same from decoded texts; Args[0] is the program name. For tests and embedders.
void SetCommandLine(const std::vector<String>& Args);

// Number of arguments after the program name.
int32_t ParamCount();
// Argument Index (1 to ParamCount); 0 answers the executable's full path; any other index
// the empty string.
String ParamStr(int32_t Index);

// The running executable's full path, symbolic links resolved (/proc/self/exe on Linux,
// GetModuleFileNameW on Windows); the recorded program name when the system cannot say.
String GetModuleFileName();

}  // namespace ostrel
