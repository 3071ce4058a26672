#pragma once
// What ostrel-cli does with a parsed command line.
#include "cli/CliOptions.h"

namespace ostrel {

// Prints the usage or the version, or runs the generation; returns the exit status:
// 0 success, 1 a run-time error, 2 a usage error. Messages go to standard error.
int RunCliCommand(const TCliCommand& Command);

}  // namespace ostrel
