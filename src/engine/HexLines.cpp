#include "engine/HexLines.h"

#include "textio/ByteLineScanner.h"

namespace ostrel {

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";

int HexValue(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

template <typename TView>
THexLineKind Decode(TView Line, std::string& Bytes) {
  constexpr std::string_view prefix = "$HEX[";
  if (Line.size() < prefix.size()) return THexLineKind::Text;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (static_cast<uint32_t>(Line[i]) != static_cast<uint8_t>(prefix[i])) return THexLineKind::Text;
  const size_t size = Line.size();
  if (size < prefix.size() + 1 || Line[size - 1] != ']') return THexLineKind::Malformed;
  const size_t digits = size - prefix.size() - 1;
  if (digits % 2 != 0) return THexLineKind::Malformed;
  Bytes.resize(digits / 2);
  for (size_t k = 0; k < digits / 2; ++k) {
    const int hi = HexValue(static_cast<uint32_t>(Line[prefix.size() + 2 * k]));
    const int lo = HexValue(static_cast<uint32_t>(Line[prefix.size() + 2 * k + 1]));
    if (hi < 0 || lo < 0) return THexLineKind::Malformed;
    Bytes[k] = static_cast<char>((hi << 4) | lo);
  }
  return THexLineKind::Hex;
}

template <typename TString>
void Append(std::string_view Bytes, TString& Out) {
  for (const char c : std::string_view("$HEX[")) Out.push_back(static_cast<typename TString::value_type>(c));
  for (const char c : Bytes) {
    const auto b = static_cast<uint8_t>(c);
    Out.push_back(static_cast<typename TString::value_type>(kLowerHex[b >> 4]));
    Out.push_back(static_cast<typename TString::value_type>(kLowerHex[b & 0x0F]));
  }
  Out.push_back(static_cast<typename TString::value_type>(']'));
}

inline bool IsControl(uint32_t c) { return c < 0x20 || c == 0x7F; }

// A line that looks like the $HEX[ form but was hashed as its text would read back as
// other bytes: it is written in the form itself.
template <typename TView>
bool StartsAsHexLineHashedAsText(TView Line, THexInput HexInput) {
  constexpr std::string_view prefix = "$HEX[";
  if (Line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (static_cast<uint32_t>(Line[i]) != static_cast<uint8_t>(prefix[i])) return false;
  std::string bytes;
  return HexInput == THexInput::Off || Decode(Line, bytes) != THexLineKind::Hex;
}

}  // namespace

THexLineKind DecodeHexLine(std::string_view Line, std::string& Bytes) { return Decode(Line, Bytes); }
THexLineKind DecodeHexLine(StringView Line, std::string& Bytes) { return Decode(Line, Bytes); }

void AppendHexLine(std::string_view Bytes, std::string& Out) { Append(Bytes, Out); }
void AppendHexLine(std::string_view Bytes, String& Out) { Append(Bytes, Out); }

bool NeedsHexLine(std::string_view Line, std::string_view Delimiter, THexInput HexInput) {
  if (StartsAsHexLineHashedAsText(Line, HexInput)) return true;
  bool high = false;
  for (const char c : Line) {
    const auto b = static_cast<uint8_t>(c);
    if (IsControl(b)) return true;
    high = high || b >= 0x80;
  }
  if (!Delimiter.empty() && Line.find(Delimiter) != std::string_view::npos) return true;
  return high && !IsValidUtf8(reinterpret_cast<const uint8_t*>(Line.data()), Line.size());
}

bool NeedsHexLine(StringView Line, StringView Delimiter, THexInput HexInput) {
  if (StartsAsHexLineHashedAsText(Line, HexInput)) return true;
  for (size_t i = 0; i < Line.size(); ++i) {
    const Char c = Line[i];
    if (IsControl(c)) return true;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Line.size() && Line[i + 1] >= 0xDC00 && Line[i + 1] <= 0xDFFF)
      ++i;
    else if (c >= 0xD800 && c <= 0xDFFF)
      return true;
  }
  return !Delimiter.empty() && Line.find(Delimiter) != StringView::npos;
}

EMalformedHexLine::EMalformedHexLine(int64_t Line)
    : Exception(u"line " + IntToStr(Line) +
                u": malformed $HEX[...] line: an even number of hexadecimal digits between \"$HEX[\" and \"]\" "
                u"was expected"),
      FLine(Line) {}

}  // namespace ostrel
