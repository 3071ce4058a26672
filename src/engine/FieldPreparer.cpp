#include "engine/FieldPreparer.h"

#include "engine/DigestText.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

std::string_view TrimmedAscii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char16_t* KindProblem(TFieldKind Kind) {
  switch (Kind) {
    case TFieldKind::Email: return u"an invalid e-mail address";
    case TFieldKind::Phone: return u"a telephone number that does not parse";
    case TFieldKind::Country: return u"a country that is not a two-letter code";
    default: return u"an invalid value";
  }
}

}  // namespace

String TableScanProblem(TCsvScan Scan, int64_t Row) {
  if (Scan == TCsvScan::UnclosedQuote) return u"row " + IntToStr(Row) + u": a quoted field is not closed before the end";
  return u"row " + IntToStr(Row) + u": a closing quote is followed by text (a quote inside a field must be doubled)";
}

String TableFieldCountProblem(int64_t Row, size_t Fields, size_t FirstRowFields) {
  return u"row " + IntToStr(Row) + u" has " + IntToStr(static_cast<int64_t>(Fields)) + u" fields, the first row " +
         IntToStr(static_cast<int64_t>(FirstRowFields));
}

TFieldPreparer::TFieldPreparer(const TTableOptions& Options, const TTableColumn& Column,
                               const std::vector<size_t>& DigestSizes)
    : FOptions(Options),
      FColumn(Column),
      FHashed(KindIsHashed(Column.Kind)),
      FSaltLayout(Options.Hash.SaltType),
      FSalt(FSaltLayout.Salted() ? Utf8Encode(Options.Hash.Salt) : std::string()),
      FDigestSizes(DigestSizes),
      FNormaliser(Column.Kind, Column.Rules, Options.Region) {}

TFieldOutcome TFieldPreparer::Prepare(std::string_view Value, int64_t Row, TTableColumnCounts& Counts,
                                      std::string& Messages, TTableRowFailure& Failure) {
  if (FHashed && !FOptions.Rehash) {
    const std::string_view trimmed = TrimmedAscii(Value);
    for (const size_t size : FDigestSizes)
      if (IsHexDigest(reinterpret_cast<const uint8_t*>(trimmed.data()), trimmed.size(), size)) {
        if (Counts.Digests++ == 0) Counts.FirstDigest = Row;
        return TFieldOutcome::AsRead;
      }
  }
  std::string_view result;
  const TFieldCheck check = FNormaliser.Normalise(Value, result);
  if (check == TFieldCheck::Empty) {
    if (Counts.Empty++ == 0) Counts.FirstEmpty = Row;
    return FHashed ? TFieldOutcome::Blank : TFieldOutcome::AsRead;
  }
  if (check == TFieldCheck::Invalid) {
    if (Counts.Invalid++ == 0) Counts.FirstInvalid = Row;
    if (!FHashed) return TFieldOutcome::AsRead;
    switch (FOptions.Invalid) {
      case TInvalidValues::Keep: return TFieldOutcome::AsRead;
      case TInvalidValues::Empty: return TFieldOutcome::Blank;
      case TInvalidValues::Error:
        Failure = {Row, u"row " + IntToStr(Row) + u": column '" + FColumn.Name + u"' holds " + KindProblem(FColumn.Kind)};
        return TFieldOutcome::Refused;
      case TInvalidValues::Hash: break;
    }
  }
  if (!FHashed) return TFieldOutcome::AsRead;
  ++Counts.Hashed;
  if (FSaltLayout.SaltFirst()) Messages.append(FSalt);
  Messages.append(result);
  if (!FSaltLayout.SaltFirst()) Messages.append(FSalt);
  return TFieldOutcome::Digest;
}

}  // namespace ostrel
