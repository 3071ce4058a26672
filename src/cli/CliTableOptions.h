#pragma once
// The command line's options for tables and digest encodings, as parsed; the table run turns
// them into the engine's TTableOptions once the profile is read.
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/CliOptionTable.h"
#include "engine/DigestText.h"
#include "engine/TableChoices.h"
#include "engine/TableOptions.h"
#include "rtl/Types.h"

namespace ostrel {

// The table choices (the delimiter is -d's, taken when the run starts) and what only the
// command line has.
struct TCliTableOptions : TTableChoices {
  bool Csv = false;
  String Profile;  // a name or a file
  String Report;
  String Manifest;
};

// Applies one of the options above; false with the error's text when its value is unusable.
bool ApplyTableOption(TCliOptionId Id, const String& Value, TCliTableOptions& Options, String& Error);

}  // namespace ostrel
