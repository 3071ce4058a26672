/*
 * Settles, once per run, which fields of a table are digested or checked, as what kind and under
 * which rules. Resolve first gathers the wanted fields, from the profile's knowledge of the header
 * or by looking up each requested column with FieldOf, then sorts them and gives each a kind and
 * rules. Its result is a pair of linked tables: the columns in field order, and for each field the
 * index of its column or -1. The option methods settle the digests and their encoding where
 * several settings could decide. Problems with the columns surface here as exceptions, before a
 * row is composed.
 */
#include "engine/TableLayout.h"

#include <algorithm>

#include "digest/DigestRegistry.h"
#include "engine/PhoneNormaliser.h"
#include "engine/TableChoices.h"

namespace ostrel {

// A filled HashTypes replaces HashType rather than adding to it, so the result holds at least one
// digest.
std::vector<uint8_t> TTableOptions::Digests() const {
  if (!Hash.HashTypes.empty()) return Hash.HashTypes;
  return {Hash.HashType};
}

TDigestEncoding TTableOptions::DigestEncoding() const {
  if (Hash.Encoding) return *Hash.Encoding;
  if (Profile && Profile->Encoding()) return *Profile->Encoding();
  // LowerCase counts only when neither the options nor the profile names an encoding: a profile
  // that says hex gives lower case even if LowerCase is false.
  return Hash.LowerCase ? TDigestEncoding::Hex : TDigestEncoding::HexUpper;
}

namespace {

String HeaderList(const std::vector<String>& Header) {
  String list;
  for (size_t i = 0; i < Header.size(); ++i) {
    if (i > 0) list += u", ";
    list += IntToStr(static_cast<int64_t>(i + 1)) + u" '" + Header[i] + u"'";
  }
  return list;
}

// The field a request names: a header name (exactly, else without regard to case), else a
// 1-based number; -1 for none.
int64_t FieldOf(const String& Column, const std::vector<String>& Header, bool HasHeader) {
  // Names go before numbers, so a header titled "2" wins over field number 2. The exact pass comes
  // first so that "Email" and "email" can both be reached in one header.
  if (HasHeader) {
    for (size_t i = 0; i < Header.size(); ++i)
      if (Header[i] == Column) return static_cast<int64_t>(i);
    for (size_t i = 0; i < Header.size(); ++i)
      if (SameText(Header[i], Column)) return static_cast<int64_t>(i);
  }
  // Nine digits at most keep the number within 32 bits. The empty text needs its own test, since
  // all_of is true for it.
  if (Column.empty() || Column.size() > 9 || !std::all_of(Column.begin(), Column.end(), [](Char c) { return c >= u'0' && c <= u'9'; }))
    return -1;
  const int64_t number = StrToInt(Column);
  // In a row of three fields "3" gives 2, while "0" and "4" give -1.
  return number >= 1 && number <= static_cast<int64_t>(Header.size()) ? number - 1 : -1;
}

}  // namespace

TTableLayout TTableLayout::Resolve(const TTableOptions& Options, const std::vector<String>& Header) {
  TTableLayout layout;
  layout.FColumnOfField.assign(Header.size(), -1);
  // A field and its kind; an empty kind is a request that named none and is settled in the second
  // loop.
  std::vector<std::pair<size_t, std::optional<TFieldKind>>> wanted;
  if (Options.Columns.empty()) {
    if (Options.Profile == nullptr || !Options.Header)
      throw ETableColumnError(u"--columns names no column to hash");
    const auto kinds = ProfileKinds(*Options.Profile, Header);
    for (size_t i = 0; i < kinds.size(); ++i)
      if (kinds[i]) wanted.emplace_back(i, *kinds[i]);
    if (wanted.empty())
      throw ETableColumnError(u"the header has none of the columns profile " + Options.Profile->Name() +
                              u" knows; name them with --columns (the header: " + HeaderList(Header) + u")");
  } else {
    for (const TTableColumnRequest& request : Options.Columns) {
      const int64_t field = FieldOf(request.Column, Header, Options.Header);
      if (field < 0) {
        if (Options.Header)
          throw ETableColumnError(u"unknown column '" + request.Column + u"' (the header: " + HeaderList(Header) + u")");
        throw ETableColumnError(u"column '" + request.Column + u"' is not a number from 1 to " +
                                IntToStr(static_cast<int64_t>(Header.size())) + u" (the table has no header)");
      }
      wanted.emplace_back(static_cast<size_t>(field), request.Kind);
    }
  }
  // Columns() promises field order, whatever order the request had.
  std::sort(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [field, requested] : wanted) {
    // "Email" and "1" can reach the same field; the index stored when the first became a column
    // gives the second away.
    if (layout.FColumnOfField[field] >= 0)
      throw ETableColumnError(u"column '" + Header[field] + u"' is named twice");
    // The request's kind comes first, then the profile's for this header. KindOfHeader leaves kind
    // alone when it finds nothing, so Plain remains.
    TFieldKind kind = TFieldKind::Plain;
    if (requested) kind = *requested;
    else if (Options.Profile && Options.Header) Options.Profile->KindOfHeader(Header[field], kind);
    // Skipping here leaves the field's -1 in place, which is what has it copied as read.
    if (kind == TFieldKind::Kept) continue;
    TTableColumn column{field, Options.Header ? Header[field] : IntToStr(static_cast<int64_t>(field + 1)), kind, {}};
    if (kind == TFieldKind::Phone && !TPhoneNormaliser::Available()) {
      // A build that has the library but cannot load its module says what was looked for.
      const String why = TPhoneNormaliser::WhyUnavailable();
      throw ETableColumnError(u"column '" + column.Name +
                              u"': telephone numbers are not available in this build (it has no libphonenumber)" +
                              (why.empty() ? String() : u": " + why));
    }
    // Plain columns take the run's own normalisation even when a profile is in use.
    if (kind == TFieldKind::Plain) {
      column.Rules.Text = Options.Hash.Normalise;
    } else if (Options.Profile) {
      const TFieldRules* rules = Options.Profile->Rules(kind);
      // Country alone may lack rules in a profile; it then keeps the default ones the column was
      // built with.
      if (rules == nullptr && kind != TFieldKind::Country)
        throw ETableColumnError(u"profile " + Options.Profile->Name() + u" has no rules for " + FieldKindName(kind) +
                                u" (column '" + column.Name + u"')");
      if (rules) column.Rules = *rules;
    } else {
      column.Rules = DefaultFieldRules(kind);
    }
    // The index is taken before the push, so it is the place the column is about to fill. With
    // fields 0 and 2 of four chosen, the table becomes 0, -1, 1, -1.
    layout.FColumnOfField[field] = static_cast<int32_t>(layout.FColumns.size());
    layout.FColumns.push_back(std::move(column));
  }
  return layout;
}

}  // namespace ostrel
