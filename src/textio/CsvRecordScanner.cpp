/*
 * Splits delimited text into records without copying it, and converts single fields between their
 * raw and their plain form. The scanner keeps no position of its own: the caller passes Pos back
 * in, and on NoMore before the end of the text calls again from the same Pos with more bytes.
 * CsvFieldValue then turns a found field into its value, and AppendCsvField does the reverse.
 */
#include "textio/CsvRecordScanner.h"

#include <cstring>

namespace ostrel {

// Takes one field per pass of the outer loop. Pos and BreakSize change only on Record, while
// Fields may hold a partial record after other results. For the text "a""b",c and LF the fields
// are {0, 6, quoted} and {7, 1}, and Pos becomes 9.
TCsvScan TCsvRecordScanner::Next(const uint8_t* Data, size_t Size, bool AtEnd, size_t& Pos,
                                 std::vector<TCsvField>* Fields, size_t& BreakSize) const {
  if (Fields) Fields->clear();
  size_t p = Pos;
  if (p >= Size) return TCsvScan::NoMore;
  const uint8_t delimiter = FDelimiter;
  for (;;) {
    const size_t start = p;
    bool quoted = false;
    // Only a quote in first place opens a quoted field; later in an unquoted field it is plain
    // data.
    if (p < Size && Data[p] == '"') {
      quoted = true;
      ++p;
      for (;;) {
        const void* q = p < Size ? std::memchr(Data + p, '"', Size - p) : nullptr;
        if (q == nullptr) return AtEnd ? TCsvScan::UnclosedQuote : TCsvScan::NoMore;
        p = static_cast<size_t>(static_cast<const uint8_t*>(q) - Data) + 1;
        if (p < Size && Data[p] == '"') {
          ++p;  // a doubled quote
          continue;
        }
        if (p == Size && !AtEnd) return TCsvScan::NoMore;  // the next byte may be a quote
        break;
      }
      if (p < Size && Data[p] != delimiter && Data[p] != '\n' && Data[p] != '\r') return TCsvScan::TextAfterQuote;
      if (p < Size && Data[p] == '\r' && p + 1 < Size && Data[p + 1] != '\n') return TCsvScan::TextAfterQuote;
      if (p + 1 == Size && Data[p] == '\r' && !AtEnd) return TCsvScan::NoMore;
      if (p + 1 == Size && Data[p] == '\r') return TCsvScan::TextAfterQuote;
    } else {
      // Up to the delimiter or LF; a CR counts as the row end only before LF.
      while (p < Size) {
        const uint8_t c = Data[p];
        if (c == delimiter || c == '\n') break;
        if (c == '\r' && p + 1 < Size && Data[p + 1] == '\n') break;
        // The LF of a CR LF may be the first byte of the next block.
        if (c == '\r' && p + 1 == Size && !AtEnd) return TCsvScan::NoMore;
        ++p;
      }
    }
    if (Fields) Fields->push_back({start, p - start, quoted});
    // After a final delimiter the loop comes here with start == Size, so "a," at the end of the
    // text yields a second, empty field.
    if (p == Size) {
      if (!AtEnd) return TCsvScan::NoMore;
      BreakSize = 0;
      Pos = p;
      return TCsvScan::Record;
    }
    if (Data[p] == delimiter) {
      ++p;
      continue;
    }
    BreakSize = Data[p] == '\r' ? 2 : 1;
    Pos = p + BreakSize;
    return TCsvScan::Record;
  }
}

// The result points into Data or into Out, so it holds only until either changes. A quoted field
// must come from the scanner, which makes sure that Size is at least 2 and inner quotes come in
// pairs.
std::string_view CsvFieldValue(const uint8_t* Data, const TCsvField& Field, std::string& Out) {
  const auto* bytes = reinterpret_cast<const char*>(Data + Field.Start);
  if (!Field.Quoted) return {bytes, Field.Size};
  const std::string_view inner(bytes + 1, Field.Size - 2);
  if (inner.find('"') == std::string_view::npos) return inner;
  Out.clear();
  for (size_t i = 0; i < inner.size(); ++i) {
    Out += inner[i];
    if (inner[i] == '"') ++i;  // the second of a doubled quote
  }
  return Out;
}

// Value must not point into Out, which may reallocate while the loop still reads Value. The caller
// writes delimiters and row ends.
void AppendCsvField(std::string_view Value, uint8_t Delimiter, std::string& Out) {
  bool quote = false;
  for (const char c : Value)
    if (static_cast<uint8_t>(c) == Delimiter || c == '"' || c == '\r' || c == '\n') quote = true;
  if (!quote) {
    Out.append(Value);
    return;
  }
  Out += '"';
  for (const char c : Value) {
    Out += c;
    if (c == '"') Out += '"';
  }
  Out += '"';
}

}  // namespace ostrel
