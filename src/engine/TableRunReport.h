#pragma once
// What a table run tells at its end, in words: the command line prints it on standard error,
// the window shows it as the run's report.
#include <string>

#include "engine/TableHashRun.h"

namespace ostrel {

// "Email (email): 998 hashed, 1 empty, 1 invalid, 0 already digests", a line per column.
std::string TableCountsText(const TTableRunResult& Result);

// The counts of all columns added up, for a status line.
TTableColumnCounts TableCountsTotal(const TTableRunResult& Result);

}  // namespace ostrel
