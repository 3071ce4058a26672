#pragma once
// The columns of a table run, found by the header: which field each is, its name, kind and rules.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/FieldRules.h"
#include "engine/TableOptions.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

// A column the options name that the table does not have, a kind the profile has no rules for,
// or a phone column in a build without libphonenumber.
OSTREL_EXCEPTION(ETableColumnError, Exception)

struct TTableColumn {
  size_t Field;  // 0-based
  String Name;   // the header's text, or the 1-based number without a header
  TFieldKind Kind;
  TFieldRules Rules;
};

class TTableLayout {
 public:
  // Header: the first row's values (decoded). Raises ETableColumnError for a column that is
  // neither a header name nor a number within the row, naming the header.
  static TTableLayout Resolve(const TTableOptions& Options, const std::vector<String>& Header);

  // The columns digested or checked, in field order; kept columns are not among them.
  const std::vector<TTableColumn>& Columns() const { return FColumns; }
  // Index into Columns() of a field; -1 for a field written as it was read.
  int32_t ColumnOfField(size_t Field) const {
    return Field < FColumnOfField.size() ? FColumnOfField[Field] : -1;
  }
  size_t FieldCount() const { return FColumnOfField.size(); }

 private:
  std::vector<TTableColumn> FColumns;
  std::vector<int32_t> FColumnOfField;
};

}  // namespace ostrel
