#pragma once
// Records of RFC 4180 text found in a block of bytes: fields split at the delimiter, fields in
// double quotes holding delimiters, doubled quotes and line breaks, records ending at LF or
// CR LF. The bytes are never decoded or copied: a field is where it lies in the block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// One field of a record, as it lies in the block, quotes included.
struct TCsvField {
  size_t Start;
  size_t Size;
  bool Quoted;  // starts with '"' and ends with its closing quote
};

enum class TCsvScan {
  Record,         // a whole record was found
  NoMore,         // nothing is left (at the end of the text), or no whole record is in the block yet
  UnclosedQuote,  // the text ends inside a quoted field
  TextAfterQuote, // a closing quote is followed by something other than a delimiter or a row end
};

class TCsvRecordScanner {
 public:
  explicit TCsvRecordScanner(uint8_t Delimiter) : FDelimiter(Delimiter) {}

  // Scans the record at Data[Pos, Size). AtEnd: the text ends at Size, so a record without a
  // row end there is the last one; otherwise such a record waits for more bytes (NoMore).
  // On Record, Fields holds its fields (when not nil), Pos moves past its row end and
  // BreakSize is the row end's length (0, 1 or 2).
  TCsvScan Next(const uint8_t* Data, size_t Size, bool AtEnd, size_t& Pos, std::vector<TCsvField>* Fields,
                size_t& BreakSize) const;

  uint8_t Delimiter() const { return FDelimiter; }

 private:
  uint8_t FDelimiter;
};

// A field's value: the bytes between its quotes with each doubled quote made one, or an
// unquoted field's bytes as they are. Out is reused.
std::string_view CsvFieldValue(const uint8_t* Data, const TCsvField& Field, std::string& Out);

// Appends Value as a field: in quotes, with quotes doubled, when it holds the delimiter, a
// quote, CR or LF; as it is otherwise.
void AppendCsvField(std::string_view Value, uint8_t Delimiter, std::string& Out);

}  // namespace ostrel
