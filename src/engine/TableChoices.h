#pragma once
// What a front end chose for a table, before its profile is read: the command line's options,
// the window's Table page and the Python module's arguments all become a run's options here.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/HashListOptions.h"
#include "engine/TableOptions.h"
#include "engine/TableProfile.h"
#include "rtl/Types.h"

namespace ostrel {

struct TTableChoices {
  uint8_t Delimiter = ',';
  bool Header = true;
  // Empty: every column whose header the profile knows.
  std::vector<TTableColumnRequest> Columns;
  String Region;
  TInvalidValues Invalid = TInvalidValues::Hash;
  bool Rehash = false;
  bool AlgorithmGiven = false;  // a profile's algorithm is used only when none was named
};

// The run's options: the digest options, the choices and the profile (nil: none), whose
// algorithm replaces the digest options' unless one was given. Profile must outlive them.
TTableOptions MakeTableOptions(const THashListOptions& Hash, const TTableChoices& Choices, const TTableProfile* Profile);

// Why the digest options cannot hash a table (a random salt, a password-storage format, a
// digest of UTF-16 text); empty when they can.
String TableHashProblem(const THashListOptions& Hash);

// A column list as --columns writes it: names or numbers split at commas, each maybe followed
// by ':' and a kind. A last ':' followed by lower-case letters that name no kind is an error:
// false with the error's text.
bool ParseColumnList(const String& List, std::vector<TTableColumnRequest>& Columns, String& Error);

// For each header name, the kind the profile gives it; nullopt where it knows none.
std::vector<std::optional<TFieldKind>> ProfileKinds(const TTableProfile& Profile, const std::vector<String>& Header);

}  // namespace ostrel
