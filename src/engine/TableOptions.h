#pragma once
// The options of a table run: which columns are digested, as what kind, by which rules, and
// how the digests are written.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/DigestText.h"
#include "engine/FieldRules.h"
#include "engine/HashListOptions.h"
#include "engine/TableProfile.h"
#include "rtl/Types.h"

namespace ostrel {

// What becomes of a value its kind finds invalid.
enum class TInvalidValues : uint8_t {
  Hash,   // digested as far as it was normalised, and counted
  Keep,   // written as it was read
  Empty,  // written as an empty field
  Error,  // the run fails, naming the row
};

// A column named on the command line: a header name or a 1-based number, and maybe a kind.
struct TTableColumnRequest {
  String Column;
  std::optional<TFieldKind> Kind;
};

struct TTableOptions {
  // The digest (HashType, or each of HashTypes: one output column per digest, named
  // <column>_<algorithm>), the encoding (nil: the profile's, else hex in the case LowerCase
  // says), the salt (static only), the HMAC key, and the normalisation of plain columns.
  THashListOptions Hash;
  uint8_t Delimiter = ',';
  bool Header = true;
  // Empty: every column whose header the profile knows.
  std::vector<TTableColumnRequest> Columns;
  const TTableProfile* Profile = nullptr;
  String Region;  // for telephone numbers without a country code
  TInvalidValues Invalid = TInvalidValues::Hash;
  // Values that already are hex digests of the algorithm's length are digested too.
  bool Rehash = false;

  // The digests of the run, in their output order.
  std::vector<uint8_t> Digests() const;
  // The encoding of the run: the option, else the profile's, else hex in the chosen case.
  TDigestEncoding DigestEncoding() const;
};

}  // namespace ostrel
