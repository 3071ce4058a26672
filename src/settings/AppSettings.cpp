#include "settings/AppSettings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "collections/VHashedStringList.h"
#include "rtl/DateUtils.h"
#include "rtl/Encoding.h"
#include "rtl/FileReplacement.h"
#include "rtl/FileStream.h"
#include "rtl/Files.h"
#include "rtl/Random.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/TwofishCipher.h"

namespace ostrel {

// ---------------------------------------------------------------------------------------
// Typed value functions

String GetStringValue(TStrings* Strings, const String& Name) {
  String value;
  TryGetStringValue(Strings, Name, value);
  return value;
}

bool TryGetStringValue(TStrings* Strings, const String& Name, String& Value) {
  const int32_t p = Strings->IndexOfName(Name);
  if (p < 0) return false;
  const Char separator = Strings->NameValueSeparator();
  auto take = [&](const String& line) {
    const size_t sep = line.find(separator);
    if (sep == String::npos) {
      Value.clear();
    } else {
      Value.assign(line, sep + 1);
    }
  };
  if (const auto* list = dynamic_cast<const TStringList*>(Strings)) {
    take(list->GetRef(p));  // no copy of the whole line
  } else {
    take(Strings->Get(p));
  }
  return true;
}

const char16_t* const SSettingHoldsLineBreak = u"The value of setting \"%s\" holds a line break";

void SetStringValue(TStrings* Strings, const String& Name, const String& Value) {
  // Each entry is one line of the file: a line break in a value would end the entry there
  // and turn the rest into lines of their own, even into other settings.
  if (Value.find_first_of(u"\r\n") != String::npos)
    throw EArgumentException(Format(SSettingHoldsLineBreak, Name));
  int32_t p = Strings->IndexOfName(Name);
  if (!Value.empty()) {
    if (p < 0) p = Strings->Add(String());
    String line;
    line.reserve(Name.size() + 1 + Value.size());
    line += Name;
    line += Strings->NameValueSeparator();
    line += Value;
    Strings->Put(p, line);
  } else if (p >= 0) {
    Strings->Delete(p);
  }
}

bool ValueExists(TStrings* Strings, const String& Name) { return Strings->IndexOfName(Name) >= 0; }

bool TryGetBoolValue(TStrings* Strings, const String& Name, bool& Value) {
  String s;
  if (!TryGetStringValue(Strings, Name, s)) return false;
  if (s == u"1") {
    Value = true;
    return true;
  }
  if (s == u"0") {
    Value = false;
    return true;
  }
  return false;
}

bool GetBoolValueDef(TStrings* Strings, const String& Name, bool DefValue) {
  bool value = DefValue;
  return TryGetBoolValue(Strings, Name, value) ? value : DefValue;
}

void SetBoolValue(TStrings* Strings, const String& Name, bool Value) {
  SetStringValue(Strings, Name, Value ? u"1" : u"0");
}

bool TryGetIntValue(TStrings* Strings, const String& Name, int32_t& Value, int32_t MinValue, int32_t MaxValue) {
  String s;
  int32_t v;
  if (!TryGetStringValue(Strings, Name, s) || !TryStrToInt(s, v) || v < MinValue || v > MaxValue) return false;
  Value = v;
  return true;
}

int32_t GetIntValueDef(TStrings* Strings, const String& Name, int32_t DefValue) {
  int32_t value = DefValue;
  return TryGetIntValue(Strings, Name, value, INT32_MIN, INT32_MAX) ? value : DefValue;
}

void SetIntValue(TStrings* Strings, const String& Name, int32_t Value) { SetStringValue(Strings, Name, IntToStr(Value)); }

bool TryGetInt64Value(TStrings* Strings, const String& Name, int64_t& Value, int64_t MinValue, int64_t MaxValue) {
  String s;
  int64_t v;
  if (!TryGetStringValue(Strings, Name, s) || !TryStrToInt64(s, v) || v < MinValue || v > MaxValue) return false;
  Value = v;
  return true;
}

int64_t GetInt64ValueDef(TStrings* Strings, const String& Name, int64_t DefValue) {
  int64_t value = DefValue;
  return TryGetInt64Value(Strings, Name, value, INT64_MIN, INT64_MAX) ? value : DefValue;
}

void SetInt64Value(TStrings* Strings, const String& Name, int64_t Value) {
  SetStringValue(Strings, Name, IntToStr(Value));
}

bool TryGetDateTimeValue(TStrings* Strings, const String& Name, TDateTime& Value) {
  int64_t seconds;
  if (!TryGetInt64Value(Strings, Name, seconds, 0, INT64_MAX)) return false;
  Value = seconds == 0 ? 0.0 : UnixToDateTime(seconds);
  return true;
}

TDateTime GetDateTimeValueDef(TStrings* Strings, const String& Name, TDateTime DefValue) {
  TDateTime value = DefValue;
  return TryGetDateTimeValue(Strings, Name, value) ? value : DefValue;
}

void SetDateTimeValue(TStrings* Strings, const String& Name, TDateTime Value) {
  SetStringValue(Strings, Name, Value == 0 ? String(u"0") : IntToStr(DateTimeToUnix(Value)));
}

bool TryDecodeDateValue(TStrings* Strings, const String& Name, TDateTime& Value) {
  int32_t year, month, day;
  if (!TryGetIntValue(Strings, Name + u"Year", year, 1, INT32_MAX)) return false;
  if (!TryGetIntValue(Strings, Name + u"Month", month, 1, 12)) return false;
  if (!TryGetIntValue(Strings, Name + u"Day", day, 1, 31)) return false;
  Value = EncodeDate(year, month, day);  // raises for a day the calendar does not have
  return true;
}

TDateTime DecodeDateValueDef(TStrings* Strings, const String& Name, TDateTime DefValue) {
  TDateTime value = DefValue;
  return TryDecodeDateValue(Strings, Name, value) ? value : DefValue;
}

void EncodeDateValue(TStrings* Strings, const String& Name, TDateTime Value) {
  int32_t year, month, day;
  DecodeDate(Value, year, month, day);
  SetIntValue(Strings, Name + u"Year", year);
  SetIntValue(Strings, Name + u"Month", month);
  SetIntValue(Strings, Name + u"Day", day);
}

bool TryDecodeTimeValue(TStrings* Strings, const String& Name, TDateTime& Value) {
  int32_t hour, minute, second;
  if (!TryGetIntValue(Strings, Name + u"Hour", hour, 0, 23)) return false;
  if (!TryGetIntValue(Strings, Name + u"Minute", minute, 0, 59)) return false;
  if (!TryGetIntValue(Strings, Name + u"Second", second, 0, 59)) return false;
  Value = EncodeTime(hour, minute, second, 0);
  return true;
}

TDateTime DecodeTimeValueDef(TStrings* Strings, const String& Name, TDateTime DefValue) {
  TDateTime value = DefValue;
  return TryDecodeTimeValue(Strings, Name, value) ? value : DefValue;
}

void EncodeTimeValue(TStrings* Strings, const String& Name, TDateTime Value) {
  int32_t hour, minute, second, msec;
  DecodeTime(Value, hour, minute, second, msec);
  SetIntValue(Strings, Name + u"Hour", hour);
  SetIntValue(Strings, Name + u"Minute", minute);
  SetIntValue(Strings, Name + u"Second", second);
}

// ---------------------------------------------------------------------------------------
// TAppSettings: construction and file

const char16_t* const SSettingsTextEndsAtNul = u"Line %d holds a NUL character; nothing from there on was read";

TAppSettings::TAppSettings() : FStrings(new TVHashedStringList(256)) {}

TAppSettings::~TAppSettings() { delete FStrings; }

void TAppSettings::Clear() {
  FStrings->Clear();
  FDamageNote.clear();
}

void TAppSettings::LoadFromFile(const String& AFileName) {
  TBytes bytes;
  {
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite | fmRegularFileOnly);
    const int64_t size = stream.Size();
    if (size > INT32_MAX) throw EReadError(SReadError);  // beyond what one text can hold
    bytes.resize(static_cast<size_t>(size));
    if (size > 0) stream.ReadBuffer(bytes.data(), size);
  }
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    p += 3;
    n -= 3;
  }
  // The whole text must be UTF-8 (strict), also past a NUL; checked before the store
  // changes. Then each line is decoded on its own, with no copy of the whole text.
  if (n > 0 && Utf16LengthOfUtf8(p, n, true) < 0) throw EEncodingError(SNoMappingForUnicodeCharacter);
  // The text ends at a NUL. What follows it is not read, so the load is damaged: the caller
  // is told, and can keep the file before a save replaces it.
  const void* nul = n > 0 ? std::memchr(p, 0, n) : nullptr;
  if (nul) n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
  // Lines end at CR LF, lone CR or lone LF; a last line without an end counts too.
  int32_t lines = 0;
  for (size_t i = 0; i < n; ++i)
    if (p[i] == '\n' || (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n'))) ++lines;
  const String nulNote = nul ? Format(SSettingsTextEndsAtNul, lines + 1) : String();
  String line;
  FStrings->BeginUpdate();
  try {
    FStrings->Clear();
    FDamageNote = nulNote;
    if (auto* list = dynamic_cast<TStringList*>(FStrings)) list->Capacity(lines + 1);
    size_t start = 0;
    while (start < n) {
      size_t end = start;
      while (end < n && p[end] != '\r' && p[end] != '\n') ++end;
      line.resize(end - start);
      line.resize(static_cast<size_t>(Utf8ToUtf16(p + start, end - start, line.data(), true)));
      FStrings->Add(line);
      if (end < n && p[end] == '\r') ++end;
      if (end < n && p[end] == '\n') ++end;
      start = end;
    }
  } catch (...) {
    FStrings->EndUpdate();
    throw;
  }
  FStrings->EndUpdate();
}

void TAppSettings::SaveToFile(const String& AFileName) {
  if (AFileName.empty()) throw EFCreateError(Format(SFCreateErrorEx, AFileName, String(u"The file name is empty")));
  // A FIFO or a device would be written in place (a FIFO's open waits for a reader), a folder
  // not at all: only a regular file is replaced.
  if (const String kind = FileKindText(FileKindOf(AFileName)); !kind.empty())
    throw EFCreateError(Format(SFCreateErrorEx, AFileName, u"It is " + kind + u", not a regular file"));
  // The old file stays whole until the new one is complete and on the disk; a symbolic link
  // at the name is replaced, so a link planted in the settings folder cannot send the
  // settings into another file.
  TFileReplacement file(AFileName, TLinkHandling::ReplaceLink, /*Sync*/ true);
  TStream* stream = file.Stream();
  // Written in pieces through one reused buffer.
  constexpr size_t kChunk = 1 << 15;
  std::string out("\xEF\xBB\xBF");
  out.reserve(2 * kChunk);
  const int32_t n = FStrings->Count();
  auto* list = dynamic_cast<TStringList*>(FStrings);
  for (int32_t i = 0; i < n; ++i) {
    if (list) {
      Utf8EncodeAppend(list->GetRef(i), out);
    } else {
      Utf8EncodeAppend(FStrings->Get(i), out);
    }
    out += "\r\n";
    if (out.size() >= kChunk) {
      stream->WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
      out.clear();
    }
  }
  if (!out.empty()) stream->WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
  file.Commit();
}

// ---------------------------------------------------------------------------------------
// Names

String TAppSettings::ExpandPropertyName(const String& Name, const String& PropName) const {
  if (Name.empty()) return PropName;
  return Name + FPropertyDelimiter + PropName;
}

String TAppSettings::ExpandPropertyName(const String& Name, int32_t Index, const String& PropName) const {
  if (Index < 0) return ExpandPropertyName(Name, PropName);
  return ExpandPropertyName(Name, PropName + IntToStr(Index));
}

bool TAppSettings::PropertyExists(const String& Name, const String& PropName) const {
  return ValueExists(FStrings, ExpandPropertyName(Name, PropName));
}

bool TAppSettings::PropertyExists(const String& Name, int32_t Index, const String& PropName) const {
  return ValueExists(FStrings, ExpandPropertyName(Name, Index, PropName));
}

// ---------------------------------------------------------------------------------------
// Typed properties: the value function of the same kind on the expanded name.

#define OSTREL_PROP_NAME ExpandPropertyName(Name, PropName)
#define OSTREL_IPROP_NAME ExpandPropertyName(Name, Index, PropName)

String TAppSettings::GetStringProperty(const String& Name, const String& PropName) const {
  return GetStringValue(FStrings, OSTREL_PROP_NAME);
}
String TAppSettings::GetStringProperty(const String& Name, int32_t Index, const String& PropName) const {
  return GetStringValue(FStrings, OSTREL_IPROP_NAME);
}
void TAppSettings::SetStringProperty(const String& Name, const String& PropName, const String& Value) {
  SetStringValue(FStrings, OSTREL_PROP_NAME, Value);
}
void TAppSettings::SetStringProperty(const String& Name, int32_t Index, const String& PropName, const String& Value) {
  SetStringValue(FStrings, OSTREL_IPROP_NAME, Value);
}

bool TAppSettings::TryGetBoolProperty(const String& Name, const String& PropName, bool& Value) const {
  return TryGetBoolValue(FStrings, OSTREL_PROP_NAME, Value);
}
bool TAppSettings::TryGetBoolProperty(const String& Name, int32_t Index, const String& PropName, bool& Value) const {
  return TryGetBoolValue(FStrings, OSTREL_IPROP_NAME, Value);
}
bool TAppSettings::GetBoolPropertyDef(const String& Name, const String& PropName, bool DefValue) const {
  return GetBoolValueDef(FStrings, OSTREL_PROP_NAME, DefValue);
}
bool TAppSettings::GetBoolPropertyDef(const String& Name, int32_t Index, const String& PropName, bool DefValue) const {
  return GetBoolValueDef(FStrings, OSTREL_IPROP_NAME, DefValue);
}
void TAppSettings::SetBoolProperty(const String& Name, const String& PropName, bool Value) {
  SetBoolValue(FStrings, OSTREL_PROP_NAME, Value);
}
void TAppSettings::SetBoolProperty(const String& Name, int32_t Index, const String& PropName, bool Value) {
  SetBoolValue(FStrings, OSTREL_IPROP_NAME, Value);
}

bool TAppSettings::TryGetIntProperty(const String& Name, const String& PropName, int32_t& Value, int32_t MinValue,
                                     int32_t MaxValue) const {
  return TryGetIntValue(FStrings, OSTREL_PROP_NAME, Value, MinValue, MaxValue);
}
bool TAppSettings::TryGetIntProperty(const String& Name, int32_t Index, const String& PropName, int32_t& Value,
                                     int32_t MinValue, int32_t MaxValue) const {
  return TryGetIntValue(FStrings, OSTREL_IPROP_NAME, Value, MinValue, MaxValue);
}
int32_t TAppSettings::GetIntPropertyDef(const String& Name, const String& PropName, int32_t DefValue) const {
  return GetIntValueDef(FStrings, OSTREL_PROP_NAME, DefValue);
}
int32_t TAppSettings::GetIntPropertyDef(const String& Name, int32_t Index, const String& PropName,
                                        int32_t DefValue) const {
  return GetIntValueDef(FStrings, OSTREL_IPROP_NAME, DefValue);
}
void TAppSettings::SetIntProperty(const String& Name, const String& PropName, int32_t Value) {
  SetIntValue(FStrings, OSTREL_PROP_NAME, Value);
}
void TAppSettings::SetIntProperty(const String& Name, int32_t Index, const String& PropName, int32_t Value) {
  SetIntValue(FStrings, OSTREL_IPROP_NAME, Value);
}

bool TAppSettings::TryGetInt64Property(const String& Name, const String& PropName, int64_t& Value, int64_t MinValue,
                                       int64_t MaxValue) const {
  return TryGetInt64Value(FStrings, OSTREL_PROP_NAME, Value, MinValue, MaxValue);
}
bool TAppSettings::TryGetInt64Property(const String& Name, int32_t Index, const String& PropName, int64_t& Value,
                                       int64_t MinValue, int64_t MaxValue) const {
  return TryGetInt64Value(FStrings, OSTREL_IPROP_NAME, Value, MinValue, MaxValue);
}
int64_t TAppSettings::GetInt64PropertyDef(const String& Name, const String& PropName, int64_t DefValue) const {
  return GetInt64ValueDef(FStrings, OSTREL_PROP_NAME, DefValue);
}
int64_t TAppSettings::GetInt64PropertyDef(const String& Name, int32_t Index, const String& PropName,
                                          int64_t DefValue) const {
  return GetInt64ValueDef(FStrings, OSTREL_IPROP_NAME, DefValue);
}
void TAppSettings::SetInt64Property(const String& Name, const String& PropName, int64_t Value) {
  SetInt64Value(FStrings, OSTREL_PROP_NAME, Value);
}
void TAppSettings::SetInt64Property(const String& Name, int32_t Index, const String& PropName, int64_t Value) {
  SetInt64Value(FStrings, OSTREL_IPROP_NAME, Value);
}

bool TAppSettings::TryGetDateTimeProperty(const String& Name, const String& PropName, TDateTime& Value) const {
  return TryGetDateTimeValue(FStrings, OSTREL_PROP_NAME, Value);
}
bool TAppSettings::TryGetDateTimeProperty(const String& Name, int32_t Index, const String& PropName,
                                          TDateTime& Value) const {
  return TryGetDateTimeValue(FStrings, OSTREL_IPROP_NAME, Value);
}
TDateTime TAppSettings::GetDateTimePropertyDef(const String& Name, const String& PropName, TDateTime DefValue) const {
  return GetDateTimeValueDef(FStrings, OSTREL_PROP_NAME, DefValue);
}
TDateTime TAppSettings::GetDateTimePropertyDef(const String& Name, int32_t Index, const String& PropName,
                                               TDateTime DefValue) const {
  return GetDateTimeValueDef(FStrings, OSTREL_IPROP_NAME, DefValue);
}
void TAppSettings::SetDateTimeProperty(const String& Name, const String& PropName, TDateTime Value) {
  SetDateTimeValue(FStrings, OSTREL_PROP_NAME, Value);
}
void TAppSettings::SetDateTimeProperty(const String& Name, int32_t Index, const String& PropName, TDateTime Value) {
  SetDateTimeValue(FStrings, OSTREL_IPROP_NAME, Value);
}

bool TAppSettings::TryDecodeDateProperty(const String& Name, const String& PropName, TDateTime& Value) const {
  return TryDecodeDateValue(FStrings, OSTREL_PROP_NAME, Value);
}
bool TAppSettings::TryDecodeDateProperty(const String& Name, int32_t Index, const String& PropName,
                                         TDateTime& Value) const {
  return TryDecodeDateValue(FStrings, OSTREL_IPROP_NAME, Value);
}
TDateTime TAppSettings::DecodeDatePropertyDef(const String& Name, const String& PropName, TDateTime DefValue) const {
  return DecodeDateValueDef(FStrings, OSTREL_PROP_NAME, DefValue);
}
TDateTime TAppSettings::DecodeDatePropertyDef(const String& Name, int32_t Index, const String& PropName,
                                              TDateTime DefValue) const {
  return DecodeDateValueDef(FStrings, OSTREL_IPROP_NAME, DefValue);
}
void TAppSettings::EncodeDateProperty(const String& Name, const String& PropName, TDateTime Value) {
  EncodeDateValue(FStrings, OSTREL_PROP_NAME, Value);
}
void TAppSettings::EncodeDateProperty(const String& Name, int32_t Index, const String& PropName, TDateTime Value) {
  EncodeDateValue(FStrings, OSTREL_IPROP_NAME, Value);
}

bool TAppSettings::TryDecodeTimeProperty(const String& Name, const String& PropName, TDateTime& Value) const {
  return TryDecodeTimeValue(FStrings, OSTREL_PROP_NAME, Value);
}
bool TAppSettings::TryDecodeTimeProperty(const String& Name, int32_t Index, const String& PropName,
                                         TDateTime& Value) const {
  return TryDecodeTimeValue(FStrings, OSTREL_IPROP_NAME, Value);
}
TDateTime TAppSettings::DecodeTimePropertyDef(const String& Name, const String& PropName, TDateTime DefValue) const {
  return DecodeTimeValueDef(FStrings, OSTREL_PROP_NAME, DefValue);
}
TDateTime TAppSettings::DecodeTimePropertyDef(const String& Name, int32_t Index, const String& PropName,
                                              TDateTime DefValue) const {
  return DecodeTimeValueDef(FStrings, OSTREL_IPROP_NAME, DefValue);
}
void TAppSettings::EncodeTimeProperty(const String& Name, const String& PropName, TDateTime Value) {
  EncodeTimeValue(FStrings, OSTREL_PROP_NAME, Value);
}
void TAppSettings::EncodeTimeProperty(const String& Name, int32_t Index, const String& PropName, TDateTime Value) {
  EncodeTimeValue(FStrings, OSTREL_IPROP_NAME, Value);
}

#undef OSTREL_PROP_NAME
#undef OSTREL_IPROP_NAME

// ---------------------------------------------------------------------------------------
// Lists and multi-line texts

int32_t TAppSettings::GetItemCount(const String& Name) const { return GetIntValueDef(FStrings, Name + u"N", -1); }

void TAppSettings::SetItemCount(const String& Name, int32_t Value) { SetIntValue(FStrings, Name + u"N", Value); }

namespace {

// The items of a list whose count exceeds the number of lines in the store: most of them
// cannot have a line. One pass over the lines finds those that do (the last line of a
// name wins, as for a look-up), so a damaged count of a billion costs no billion look-ups.
std::vector<std::pair<int32_t, String>> StoredItems(TStrings* Strings, const String& Prefix, const String& SubItem,
                                                    int32_t Count) {
  const auto* list = dynamic_cast<const TStringList*>(Strings);
  const bool caseSensitive = list && list->CaseSensitive();
  auto key = [&](StringView s) { return caseSensitive ? String(s) : AnsiUpperCase(s); };
  const String prefix = key(Prefix), suffix = key(SubItem);
  const Char separator = Strings->NameValueSeparator();
  std::vector<std::pair<int32_t, String>> found;
  const int32_t lines = Strings->Count();
  for (int32_t i = 0; i < lines; ++i) {
    const String line = Strings->Get(i);
    const size_t sep = line.find(separator);
    if (sep == String::npos || sep < prefix.size() + suffix.size() + 1) continue;
    const String name = key(StringView(line).substr(0, sep));
    if (name.compare(0, prefix.size(), prefix) != 0 || name.compare(sep - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const StringView digits = StringView(name).substr(prefix.size(), sep - prefix.size() - suffix.size());
    if (digits.size() > 10 || digits[0] < u'1' || digits[0] > u'9') continue;
    int64_t index = 0;
    bool ok = true;
    for (const Char c : digits) {
      if (c < u'0' || c > u'9') {
        ok = false;
        break;
      }
      index = index * 10 + (c - u'0');
    }
    if (!ok || index > Count) continue;
    found.emplace_back(static_cast<int32_t>(index), line.substr(sep + 1));
  }
  // Stable: among lines of one item the last stays last.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return found;
}

}  // namespace

const char16_t* const SListCountBeyondItems =
    u"The count \"%sN=%d\" is far beyond the %d items the file stores; the list was read up to its "
    u"last stored item (%d lines).";

bool TAppSettings::LoadStrings(TStrings* AStrings, const String& SName, const String& AItem, const String& ASubItem,
                               bool ANonEmpty) const {
  const int32_t n = GetItemCount(SName);
  if (n <= 0) return n >= 0;
  const String prefix = SName + AItem;
  // Empty items have no line, so only the count says they are there. The count is believed
  // while the empty items it implies (count minus stored items) are at most the file's lines
  // plus MaxUnstoredListItems; so a list costs at most about twice the file, however damaged
  // its count. A count beyond that is noted as damage, and the list then ends at its last
  // stored item; a run of empty items between stored ones is kept while it fits in the bound
  // with the runs before it, and dropped whole otherwise.
  const int64_t lines = FStrings->Count();
  const int64_t emptyBound = lines + MaxUnstoredListItems;
  // Room for the items at once (no more than the store could hold, whatever the count says).
  const int32_t room = static_cast<int32_t>(std::min<int64_t>(n, lines));
  if (room >= AStrings->Count())
    if (auto* list = dynamic_cast<TStringList*>(AStrings)) list->Capacity(AStrings->Count() + room);
  // One update bracket around the additions: a list shown on screen redraws once.
  AStrings->BeginUpdate();
  try {
    if (n <= lines) {
      String name;
      for (int32_t i = 1; i <= n; ++i) {
        name = prefix;
        name += IntToStr(i);
        name += ASubItem;
        String value = GetStringValue(FStrings, name);
        if (ANonEmpty && value.empty()) continue;
        AStrings->Add(value);
      }
    } else {
      // Walks the stored items, not the count: skipping empty items then costs nothing
      // for the numbers that have no line.
      const auto items = StoredItems(FStrings, prefix, ASubItem, n);
      int64_t stored = 0;
      for (size_t k = 0; k < items.size(); ++k)
        if (k == 0 || items[k].first != items[k - 1].first) ++stored;
      const bool believed = ANonEmpty || n - stored <= emptyBound;
      int64_t emptyLeft = believed ? INT64_MAX : emptyBound;
      const int32_t before = AStrings->Count();
      // A run of empty items that does not fit in what is left of the bound is dropped whole.
      auto addEmpty = [&](int64_t count) {
        if (count > emptyLeft) return;
        emptyLeft -= count;
        for (; count > 0; --count) AStrings->Add(String());
      };
      int64_t next = 1;  // the first item not added yet
      size_t k = 0;
      while (k < items.size()) {
        const int32_t index = items[k].first;
        const String* value = nullptr;
        while (k < items.size() && items[k].first == index) value = &items[k++].second;
        if (!ANonEmpty) addEmpty(index - next);
        next = static_cast<int64_t>(index) + 1;
        if (ANonEmpty && value->empty()) continue;
        AStrings->Add(*value);
      }
      if (!ANonEmpty && believed) addEmpty(n - next + 1);
      if (!believed) {
        if (!FDamageNote.empty()) FDamageNote += u"\r\n";
        FDamageNote += Format(SListCountBeyondItems, SName, n, stored, AStrings->Count() - before);
      }
    }
  } catch (...) {
    AStrings->EndUpdate();
    throw;
  }
  AStrings->EndUpdate();
  return true;
}

void TAppSettings::SaveStrings(TStrings* AStrings, const String& SName, const String& AItem, const String& ASubItem,
                               bool ANonEmpty) {
  const String prefix = SName + AItem;
  String name;
  int32_t k = 0;
  const int32_t n = AStrings->Count();
  // Room for a long list at once; only when the store at least doubles, so that many short
  // lists still grow the store geometrically.
  if (n >= FStrings->Count())
    if (auto* list = dynamic_cast<TStringList*>(FStrings)) list->Capacity(FStrings->Count() + n + 1);
  for (int32_t i = 0; i < n; ++i) {
    const String line = AStrings->Get(i);
    if (ANonEmpty && line.empty()) continue;
    ++k;
    name = prefix;
    name += IntToStr(k);
    name += ASubItem;
    SetStringValue(FStrings, name, line);
  }
  SetItemCount(SName, k);
}

bool TAppSettings::TryLoadTextSetting(const String& SName, String& Text, const String& AItem, const String& ASubItem,
                                      bool ANonEmpty) const {
  TStringList lines;
  if (!LoadStrings(&lines, SName, AItem, ASubItem, ANonEmpty)) return false;
  String text;
  const int32_t n = lines.Count();
  for (int32_t i = 0; i < n; ++i) {
    text += lines.GetRef(i);
    text += u"\r\n";
  }
  Text = std::move(text);
  return true;
}

String TAppSettings::LoadTextSetting(const String& SName, const String& AItem, const String& ASubItem,
                                     bool ANonEmpty) const {
  String text;
  TryLoadTextSetting(SName, text, AItem, ASubItem, ANonEmpty);
  return text;
}

void TAppSettings::SaveTextSetting(const String& SName, const String& SValue, const String& AItem,
                                   const String& ASubItem, bool ANonEmpty) {
  TStringList lines;
  lines.SetText(SValue);  // splits at CR LF, lone CR and lone LF; no empty line after a final break
  SaveStrings(&lines, SName, AItem, ASubItem, ANonEmpty);
}

// ---------------------------------------------------------------------------------------
// Enciphered values

RawByteString TAppSettings::EncryptValue(const RawByteString& AValue, TBlockCipher* Cipher) {
  if (!Cipher) throw EArgumentNilException(Format(SParamIsNil, String(u"Cipher")));
  RawByteString plain;
  plain.reserve(8 + AValue.size());
  for (int i = 0; i < 8; ++i) plain.push_back(static_cast<char>(1 + Random(255)));
  plain += AValue;
  Cipher->Reset();
  RawByteString text = Cipher->EncryptString(plain);
  SecureZero(plain.data(), plain.size());
  return ":$" + text;
}

RawByteString TAppSettings::DecryptValue(const RawByteString& AValue, TBlockCipher* Cipher) {
  if (AValue.empty() || AValue[0] != ':') return AValue;
  if (!Cipher) throw EArgumentNilException(Format(SParamIsNil, String(u"Cipher")));
  Cipher->Reset();
  if (AValue.size() >= 2 && AValue[1] == '$') {
    RawByteString plain = Cipher->DecryptString(AValue.substr(2));
    RawByteString result = plain.size() > 8 ? plain.substr(8) : RawByteString();
    SecureZero(plain.data(), plain.size());
    return result;
  }
  return Cipher->DecryptString(AValue.substr(1));
}

}  // namespace ostrel
