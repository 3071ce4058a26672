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
  // The digest (HashType, or each of HashTypes), the salt (static only), the HMAC key, the
  // case of hex digits, and the normalisation of plain columns.
  THashListOptions Hash;
  // One output column per digest, named <column>_<algorithm>; empty: Hash.HashType alone,
  // written in the column's place under its own name.
  std::vector<uint8_t> HashTypes;
  // Nil: hexadecimal in the case Hash.LowerCase says (or the profile's encoding).
  std::optional<TDigestEncoding> Encoding;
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
