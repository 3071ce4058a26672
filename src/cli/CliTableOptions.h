#pragma once
// The command line's options for tables and digest encodings, as parsed; the table run turns
// them into the engine's TTableOptions once the profile is read.
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/CliOptionTable.h"
#include "engine/DigestText.h"
#include "engine/TableOptions.h"
#include "rtl/Types.h"

namespace ostrel {

struct TCliTableOptions {
  bool Csv = false;
  bool Header = true;
  std::vector<TTableColumnRequest> Columns;
  String Profile;  // a name or a file
  String Region;
  TInvalidValues Invalid = TInvalidValues::Hash;
  bool Rehash = false;
  String Report;
  String Manifest;
  bool AlgorithmGiven = false;  // a profile's algorithm is used only without -a
};

// Applies one of the options above; false with the error's text when its value is unusable.
bool ApplyTableOption(TCliOptionId Id, const String& Value, TCliTableOptions& Options, String& Error);

// --columns LIST: names or numbers split at commas, each maybe followed by ':' and a kind.
// A last ':' followed by lower-case letters that name no kind is an error.
bool ParseColumnList(const String& List, std::vector<TTableColumnRequest>& Columns, String& Error);

}  // namespace ostrel
