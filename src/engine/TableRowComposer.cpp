#include "engine/TableRowComposer.h"

#include "digest/DigestRegistry.h"
#include "engine/HashLineComposer.h"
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

TTableRowComposer::TTableRowComposer(const TTableOptions& Options, const TTableLayout& Layout)
    : FOptions(Options),
      FLayout(Layout),
      FScanner(Options.Delimiter),
      FSaltLayout(Options.Hash.SaltType),
      FSalt(FSaltLayout.Salted() ? Utf8Encode(Options.Hash.Salt) : std::string()),
      FEncoding(Options.DigestEncoding()),
      FColumns(Layout.Columns().size()) {
  for (const uint8_t type : Options.Digests()) {
    THashListOptions hash = Options.Hash;
    hash.HashType = type;
    hash.HashTypes.clear();  // one digest each
    auto digest = CreateHashDigest(hash);
    if (!digest) throw Exception(u"No digest is registered as number " + IntToStr(type));
    if (digest->GetTextForm() != TDigestTextForm::Encoded)
      throw Exception(digest->GetAlgorithm() + u" hashes UTF-16 text and cannot hash a table's fields");
    FDigestSizes.push_back(static_cast<size_t>(digest->GetHashSize() / 8));
    FDigests.push_back(std::move(digest));
    FOutDigests.emplace_back(kBatchRows * FColumns * 64);
  }
  FNormalisers.reserve(FColumns);
  for (const TTableColumn& column : Layout.Columns())
    FNormalisers.emplace_back(column.Kind, column.Rules, Options.Region);
  FCells.resize(kBatchRows * FColumns);
  FMessages.resize(kBatchRows * FColumns);
  FMessageOfCell.resize(kBatchRows * FColumns);
  FPointers.resize(kBatchRows * FColumns);
  FSizes.resize(kBatchRows * FColumns);
}

TTableRowComposer::~TTableRowComposer() = default;

void TTableRowComposer::ComposeHeader(const uint8_t* Data, const std::vector<TCsvField>& Fields, size_t End,
                                      size_t BreakSize, TByteBlock& Out) {
  const auto digests = RegisteredDigests();
  const std::vector<uint8_t> types = FOptions.Digests();
  FText.clear();
  for (size_t f = 0; f < Fields.size(); ++f) {
    if (f > 0) FText += static_cast<char>(FOptions.Delimiter);
    const int32_t column = FLayout.ColumnOfField(f);
    const bool expands = column >= 0 && types.size() > 1 && KindIsHashed(FLayout.Columns()[column].Kind);
    if (!expands) {
      FText.append(reinterpret_cast<const char*>(Data + Fields[f].Start), Fields[f].Size);
      continue;
    }
    const std::string name(CsvFieldValue(Data, Fields[f], FValue));
    for (size_t k = 0; k < types.size(); ++k) {
      if (k > 0) FText += static_cast<char>(FOptions.Delimiter);
      AppendCsvField(name + "_" + Utf8Encode(digests[types[k]].Name), FOptions.Delimiter, FText);
    }
  }
  FText.append(reinterpret_cast<const char*>(Data + End - BreakSize), BreakSize);
  Out.Append(reinterpret_cast<const uint8_t*>(FText.data()), FText.size());
}

int64_t TTableRowComposer::ComposeRows(const uint8_t* Data, size_t Size, int64_t FirstRow, TByteBlock& Out,
                                       std::vector<TTableColumnCounts>& Counts, TTableRowFailure& Failure) {
  size_t pos = 0;
  int64_t rows = 0;
  bool more = true;
  while (more) {
    size_t n = 0;
    bool failed = false;
    for (; n < kBatchRows; ++n) {
      TRow& row = FRows[n];
      if (FScanner.Next(Data, Size, true, pos, &row.Fields, row.BreakSize) != TCsvScan::Record) {
        more = false;
        break;
      }
      row.End = pos;
      const int64_t number = FirstRow + rows + static_cast<int64_t>(n);
      if (row.Fields.size() != FLayout.FieldCount()) {
        Failure = {number, u"row " + IntToStr(number) + u" has " + IntToStr(static_cast<int64_t>(row.Fields.size())) +
                               u" fields, the first row " + IntToStr(static_cast<int64_t>(FLayout.FieldCount()))};
        failed = true;
        break;
      }
      if (!Prepare(Data, n, number, Counts, Failure)) {
        failed = true;
        break;
      }
    }
    Digest(n);
    for (size_t i = 0; i < n; ++i) Format(Data, i, Out);
    rows += static_cast<int64_t>(n);
    if (failed) return rows;
  }
  return rows;
}

bool TTableRowComposer::Prepare(const uint8_t* Data, size_t Slot, int64_t Row, std::vector<TTableColumnCounts>& Counts,
                                TTableRowFailure& Failure) {
  const TRow& row = FRows[Slot];
  const auto& columns = FLayout.Columns();
  for (size_t c = 0; c < FColumns; ++c) {
    const TTableColumn& column = columns[c];
    const size_t cell = Slot * FColumns + c;
    TTableColumnCounts& counts = Counts[c];
    const std::string_view value = CsvFieldValue(Data, row.Fields[column.Field], FValue);
    FCells[cell] = TCell::AsRead;
    const bool hashed = KindIsHashed(column.Kind);
    if (hashed && !FOptions.Rehash) {
      const std::string_view trimmed = TrimmedAscii(value);
      bool digest = false;
      for (const size_t size : FDigestSizes)
        digest = digest || IsHexDigest(reinterpret_cast<const uint8_t*>(trimmed.data()), trimmed.size(), size);
      if (digest) {
        if (counts.Digests++ == 0) counts.FirstDigest = Row;
        continue;
      }
    }
    std::string_view result;
    const TFieldCheck check = FNormalisers[c].Normalise(value, result);
    if (check == TFieldCheck::Empty) {
      if (counts.Empty++ == 0) counts.FirstEmpty = Row;
      FCells[cell] = hashed ? TCell::Blank : TCell::AsRead;
      continue;
    }
    if (check == TFieldCheck::Invalid) {
      if (counts.Invalid++ == 0) counts.FirstInvalid = Row;
      if (!hashed) continue;
      switch (FOptions.Invalid) {
        case TInvalidValues::Keep: continue;
        case TInvalidValues::Empty: FCells[cell] = TCell::Blank; continue;
        case TInvalidValues::Error:
          Failure = {Row, u"row " + IntToStr(Row) + u": column '" + column.Name + u"' holds " + KindProblem(column.Kind)};
          return false;
        case TInvalidValues::Hash: break;
      }
    }
    if (!hashed) continue;
    ++counts.Hashed;
    std::string& message = FMessages[cell];
    message.clear();
    if (FSaltLayout.SaltFirst()) message.append(FSalt);
    message.append(result);
    if (!FSaltLayout.SaltFirst()) message.append(FSalt);
    FCells[cell] = TCell::Digest;
  }
  return true;
}

void TTableRowComposer::Digest(size_t Rows) {
  size_t m = 0;
  for (size_t cell = 0; cell < Rows * FColumns; ++cell) {
    if (FCells[cell] != TCell::Digest) continue;
    FMessageOfCell[cell] = m;
    FPointers[m] = reinterpret_cast<const uint8_t*>(FMessages[cell].data());
    FSizes[m] = static_cast<uint32_t>(FMessages[cell].size());
    ++m;
  }
  if (m == 0) return;
  for (size_t k = 0; k < FDigests.size(); ++k)
    FDigests[k]->DigestMessages(FPointers.data(), FSizes.data(), m, FOutDigests[k].data());
}

void TTableRowComposer::Format(const uint8_t* Data, size_t Slot, TByteBlock& Out) {
  const TRow& row = FRows[Slot];
  const auto* bytes = reinterpret_cast<const char*>(Data);
  const char delimiter = static_cast<char>(FOptions.Delimiter);
  FText.clear();
  for (size_t f = 0; f < row.Fields.size(); ++f) {
    const TCsvField& field = row.Fields[f];
    if (f > 0) FText += delimiter;
    const int32_t column = FLayout.ColumnOfField(f);
    if (column < 0) {
      FText.append(bytes + field.Start, field.Size);
      continue;
    }
    const size_t cell = Slot * FColumns + static_cast<size_t>(column);
    const size_t copies = KindIsHashed(FLayout.Columns()[column].Kind) ? FDigests.size() : 1;
    for (size_t k = 0; k < copies; ++k) {
      if (k > 0) FText += delimiter;
      switch (FCells[cell]) {
        case TCell::AsRead: FText.append(bytes + field.Start, field.Size); break;
        case TCell::Blank: break;
        case TCell::Digest: {
          const size_t size = FDigestSizes[k];
          uint8_t encoded[128];
          const uint8_t* digest = FOutDigests[k].data() + FMessageOfCell[cell] * size;
          const size_t length = static_cast<size_t>(EncodeDigest(FEncoding, digest, size, encoded) - encoded);
          FField.clear();
          if (FSaltLayout.SaltBeforeHash()) FField.append(FSalt);
          FField.append(reinterpret_cast<const char*>(encoded), length);
          if (FSaltLayout.SaltAfterHash()) FField.append(FSalt);
          AppendCsvField(FField, FOptions.Delimiter, FText);
          break;
        }
      }
    }
  }
  FText.append(bytes + row.End - row.BreakSize, row.BreakSize);
  Out.Append(reinterpret_cast<const uint8_t*>(FText.data()), FText.size());
}

}  // namespace ostrel
