/*
 * Implements the list operations on top of Count, Get, Insert, Delete and Clear, which a derived
 * list supplies, so it need override the rest only for speed or storage. Compound changes run
 * between BeginUpdate and EndUpdate, and the catch blocks keep that pair balanced when a step
 * throws. Name and value pairs are ordinary lines split at their first separator. Loading and
 * saving convert the whole text at once through Text and SetText.
 */
#include "rtl/Strings.h"

#include <algorithm>
#include <cstring>

#include "rtl/Encoding.h"
#include "rtl/FileStream.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

namespace ostrel {


TStrings::TStrings() {
#ifdef _WIN32
  FLineBreak = u"\r\n";
#else
  FLineBreak = u"\n";
#endif
}

void TStrings::Error(const char16_t* Msg, int32_t Data) const { throw EListError(Format(Msg, Data)); }

void TStrings::Put(int32_t Index, const String& S) {
  // Fetched first, because Delete takes the object away together with the string.
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

// A list that stores no objects can leave these two as they are: it answers null and ignores what
// it is given.
TObject* TStrings::GetObject(int32_t) const { return nullptr; }
void TStrings::PutObject(int32_t, TObject*) {}

void TStrings::InsertObject(int32_t Index, const String& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

int32_t TStrings::Add(const String& S) {
  const int32_t index = Count();
  Insert(index, S);
  return index;
}

int32_t TStrings::AddObject(const String& S, TObject* AObject) {
  const int32_t index = Add(S);
  PutObject(index, AObject);
  return index;
}

int32_t TStrings::IndexOf(const String& S) const {
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

// Without a separator the line has no name and Name is left untouched; a line that starts with the
// separator has an empty name.
bool TStrings::ExtractName(const String& S, String& Name) const {
  const size_t p = S.find(FNameValueSeparator);
  if (p == String::npos) return false;
  Name = S.substr(0, p);
  return true;
}

int32_t TStrings::IndexOfName(const String& Name) const {
  const int32_t n = Count();
  String itemName;
  for (int32_t i = 0; i < n; ++i)
    if (ExtractName(Get(i), itemName) && CompareStrings(itemName, Name) == 0) return i;
  return -1;
}

int32_t TStrings::IndexOfObject(TObject* AObject) const {
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

void TStrings::Exchange(int32_t Index1, int32_t Index2) {
  BeginUpdate();
  try {
    // Copied before the first Put overwrites the item; the second half writes it to Index2.
    const String s1 = Get(Index1);
    TObject* o1 = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s1);
    PutObject(Index2, o1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// NewIndex counts after the removal: moving 0 to 2 in a, b, c leaves b, c and then gives b, c, a.
void TStrings::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  try {
    const String s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    // Detached first, or a list that owns its objects would delete this one along with the item.
    PutObject(CurIndex, nullptr);
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TStrings& Source) {
  // Clear would otherwise empty the source before it is copied.
  if (&Source == this) return;
  BeginUpdate();
  try {
    Clear();
    FNameValueSeparator = Source.FNameValueSeparator;
    AddStrings(Source);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::AddStrings(const TStrings& Strings) {
  BeginUpdate();
  try {
    // The count is taken once, so a list added to itself is doubled instead of growing without
    // end.
    const int32_t n = Strings.Count();
    for (int32_t i = 0; i < n; ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::Names(int32_t Index) const {
  String name;
  return ExtractName(Get(Index), name) ? name : String();
}

String TStrings::ValueFromIndex(int32_t Index) const {
  if (Index < 0) return String();
  const String s = Get(Index);
  const size_t p = s.find(FNameValueSeparator);
  // Only the first separator splits, so a value may contain further ones.
  return p == String::npos ? String() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(int32_t Index, const String& Value) {
  // An empty value removes the line, as in SetValues; a negative Index with a value adds a line
  // whose name is empty.
  if (Value.empty()) {
    if (Index >= 0) Delete(Index);
    return;
  }
  if (Index < 0) Index = Add(String());
  Put(Index, Names(Index) + FNameValueSeparator + Value);
}

// A missing name and an empty value give the same answer; IndexOfName tells them apart.
String TStrings::Values(const String& Name) const {
  const int32_t i = IndexOfName(Name);
  return i >= 0 ? ValueFromIndex(i) : String();
}

void TStrings::SetValues(const String& Name, const String& Value) {
  const int32_t i = IndexOfName(Name);
  if (!Value.empty()) {
    const String line = Name + FNameValueSeparator + Value;
    if (i < 0) {
      Add(line);
    } else {
      Put(i, line);
    }
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::Text() const {
  String r;
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i) {
    r += Get(i);
    // The last line gets a break too, so SetText on the result restores the same number of lines,
    // even when the last one is empty.
    r += FLineBreak;
  }
  return r;
}

void TStrings::SetText(const String& Value) {
  BeginUpdate();
  try {
    Clear();
    size_t start = 0;
    const size_t n = Value.size();
    while (start < n) {
      size_t p = start;
      while (p < n && Value[p] != u'\r' && Value[p] != u'\n') ++p;
      Add(Value.substr(start, p - start));
      // CR, LF and CR LF each end one line: "a\r\n\nb" gives "a", "" and "b". A break at the very
      // end adds no empty line after it.
      if (p < n && Value[p] == u'\r') ++p;
      if (p < n && Value[p] == u'\n') ++p;
      start = p;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::BeginUpdate() {
  // Called while the count is still 0, and in EndUpdate once it is 0 again, so nested updates
  // notify only at the outermost pair.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::LoadFromFile(const String& FileName, TEncoding* Encoding) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream, Encoding);
}

void TStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding) {
  // Loads from the current position to the end, so the caller may have read a header first.
  const int64_t size = Stream->Size() - Stream->Position();
  TBytes bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
  if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  TEncoding* detected = Encoding;
  // The call may replace detected, and its result is the number of leading bytes left out of the
  // text.
  const int32_t skip = TEncoding::GetBufferEncoding(bytes.data(), static_cast<int32_t>(bytes.size()), detected,
                                                    TEncoding::Default());
  SetText(detected->GetString(bytes.data() + skip, static_cast<int32_t>(bytes.size()) - skip));
}

void TStrings::SaveToFile(const String& FileName, TEncoding* Encoding) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(&stream, Encoding);
}

void TStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) {
  // A null Encoding means the default one; the preamble is written only when FWriteBOM is set and
  // the encoding has one.
  if (!Encoding) Encoding = TEncoding::Default();
  if (FWriteBOM) {
    const TBytes preamble = Encoding->GetPreamble();
    if (!preamble.empty()) Stream->WriteBuffer(preamble.data(), static_cast<int64_t>(preamble.size()));
  }
  const TBytes bytes = Encoding->GetBytes(Text());
  if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// IndexOf and IndexOfName compare through this, so overriding it changes how both match.
int32_t TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

}  // namespace ostrel
