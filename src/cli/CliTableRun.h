#pragma once
// ostrel-cli --csv: a table in, the same table with its hashed columns out.
#include "cli/CliOptions.h"

namespace ostrel {

// The exit status: 0 done, 1 a run-time error (nothing written), 2 a usage error found only
// now (an unknown column, profile or region).
int RunTableCommand(const TCliOptions& Options);

}  // namespace ostrel
