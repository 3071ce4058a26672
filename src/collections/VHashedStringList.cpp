#include "collections/VHashedStringList.h"

#include <algorithm>
#include <new>

#include "rtl/SysUtils.h"

namespace ostrel {

TVHashedStringList::TVHashedStringList(uint32_t BucketsSize) : FBucketsSize(BucketsSize) {}

TVHashedStringList::~TVHashedStringList() {
  // No change events out of a destructor: the owner of a handler may be half gone.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObjects) {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) PutObject(i, nullptr);
  }
  delete FValueHash;
  delete FNameHash;
  FValueHash = nullptr;
  FNameHash = nullptr;
}

void TVHashedStringList::SetOwnsObjects(bool Value) {
  FOwnsObjects = Value;
  TStringList::SetOwnsObjects(Value);
}

String TVHashedStringList::KeyOf(StringView S) const { return CaseSensitive() ? String(S) : AnsiUpperCase(S); }

const String& TVHashedStringList::LookupKey(StringView S) const {
  FKeyBuffer.assign(S);
  if (!CaseSensitive())
    for (Char& c : FKeyBuffer) c = AnsiUpperChar(c);
  return FKeyBuffer;
}

bool TVHashedStringList::NameOf(const String& S, StringView& Name) const {
  const size_t p = S.find(NameValueSeparator());
  if (p == String::npos) return false;
  Name = StringView(S).substr(0, p);
  return true;
}

TVStringHash* TVHashedStringList::NewHash() const { return new TVStrongStringHash(FBucketsSize); }

void TVHashedStringList::UpdateValueHash() const {
  if (FValueHashValid) return;
  if (FValueHash) {
    FValueHash->Clear();
  } else {
    FValueHash = NewHash();
  }
  const int32_t n = Count();
  FValueHash->Reserve(n);
  for (int32_t i = 0; i < n; ++i) FValueHash->Add(KeyOf(GetRef(i)), i);
  FValueHashValid = true;
}

void TVHashedStringList::UpdateNameHash() const {
  if (FNameHashValid) return;
  if (FNameHash) {
    FNameHash->Clear();
  } else {
    FNameHash = NewHash();
  }
  const int32_t n = Count();
  FNameHash->Reserve(n);
  StringView name;
  for (int32_t i = 0; i < n; ++i)
    if (NameOf(GetRef(i), name)) FNameHash->Add(KeyOf(name), i);
  FNameHashValid = true;
}

int32_t TVHashedStringList::IndexOf(const String& S) const {
  UpdateValueHash();
  return FValueHash->ValueOf(LookupKey(S));
}

int32_t TVHashedStringList::IndexOfName(const String& Name) const {
  UpdateNameHash();
  return FNameHash->ValueOf(LookupKey(Name));
}

void TVHashedStringList::Changed() {
  // Invalidated before the event fires, so a handler that looks a line up sees the list as
  // it now is (the rebuild it causes then also stands in for the in-place update).
  FValueHashValid = false;
  FNameHashValid = false;
  ++FChangeCount;
  TStringList::Changed();
}

void TVHashedStringList::InsertItem(int32_t Index, const String& S, TObject* AObject) {
  const bool append = FAutoUpdateHash && Index == Count();
  const bool valueValid = FValueHashValid, nameValid = FNameHashValid;
  const uint64_t changes = FChangeCount;
  TStringList::InsertItem(Index, S, AObject);
  if (!append || FChangeCount != changes + 1) return;
  // An index that a change handler rebuilt meanwhile already holds the new line.
  if (valueValid && !FValueHashValid) {
    FValueHash->Add(KeyOf(S), Index);
    FValueHashValid = true;
  }
  if (nameValid && !FNameHashValid) {
    StringView name;
    if (NameOf(S, name)) FNameHash->Add(KeyOf(name), Index);
    FNameHashValid = true;
  }
}

void TVHashedStringList::Put(int32_t Index, const String& S) {
  const String old = Get(Index);
  if (old == S) return;
  if (!FAutoUpdateHash) {
    TStringList::Put(Index, S);
    return;
  }
  const bool valueValid = FValueHashValid, nameValid = FNameHashValid;
  const uint64_t changes = FChangeCount;
  TStringList::Put(Index, S);
  if (FChangeCount != changes + 1) return;
  if (valueValid && !FValueHashValid) {
    FValueHash->Delete(KeyOf(old), Index);
    FValueHash->Add(KeyOf(S), Index);
    FValueHashValid = true;
  }
  if (nameValid && !FNameHashValid) {
    StringView name;
    if (NameOf(old, name)) FNameHash->Delete(KeyOf(name), Index);
    if (NameOf(S, name)) FNameHash->Add(KeyOf(name), Index);
    FNameHashValid = true;
  }
}

void TVHashedStringList::Delete(int32_t Index) {
  if (FOwnsObjects) PutObject(Index, nullptr);
  if (!FAutoUpdateHash) {
    TStringList::Delete(Index);
    return;
  }
  const String old = Get(Index);
  const bool valueValid = FValueHashValid, nameValid = FNameHashValid;
  const uint64_t changes = FChangeCount;
  TStringList::Delete(Index);
  if (FChangeCount != changes + 1) return;
  if (valueValid && !FValueHashValid) {
    FValueHash->Delete(KeyOf(old), Index);
    FValueHash->DecValues(Index);
    FValueHashValid = true;
  }
  if (nameValid && !FNameHashValid) {
    StringView name;
    if (NameOf(old, name)) FNameHash->Delete(KeyOf(name), Index);
    FNameHash->DecValues(Index);
    FNameHashValid = true;
  }
}

void TVHashedStringList::PutObject(int32_t Index, TObject* AObject) {
  if (FOwnsObjects) {
    TObject* current = GetObject(Index);  // raises the index error before anything changes
    // Storing the object a line already holds keeps it (freeing it would leave the line
    // pointing at a freed object).
    if (current && current != AObject) delete current;
  }
  TStringList::PutObject(Index, AObject);
}

void TVHashedStringList::Clear() {
  if (FOwnsObjects) {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) PutObject(i, nullptr);
  }
  TStringList::Clear();
  // The chains are emptied; the index objects stay (and stay invalid until a look-up).
  if (FValueHash) FValueHash->Clear();
  if (FNameHash) FNameHash->Clear();
  FValueHashValid = false;
  FNameHashValid = false;
}

void TVHashedStringList::Move(int32_t CurIndex, int32_t NewIndex) {
  // The base Move detaches the object with PutObject(CurIndex, nil) before it deletes and
  // re-inserts the line; an owning list must not free the object on the way.
  const bool owns = FOwnsObjects;
  SetOwnsObjects(false);
  try {
    TStringList::Move(CurIndex, NewIndex);
  } catch (...) {
    SetOwnsObjects(owns);
    throw;
  }
  SetOwnsObjects(owns);
}

void TVHashedStringList::SetCaseSensitive(bool Value) {
  if (Value == CaseSensitive()) return;
  TStringList::SetCaseSensitive(Value);
  FValueHashValid = false;
  FNameHashValid = false;
}

String TVHashedStringList::GetValue(const String& Name) const {
  const int32_t p = IndexOfName(Name);
  if (p < 0) return String();
  const String& line = GetRef(p);
  const size_t start = std::min(line.size(), Name.size() + 1);
  return line.substr(start);
}

void TVHashedStringList::SetValue(const String& Name, const String& Value) {
  const int32_t p = IndexOfName(Name);
  if (!Value.empty() || FKeepEmptyValues) {
    String line;
    line.reserve(Name.size() + 1 + Value.size());
    line += Name;
    line += NameValueSeparator();
    line += Value;
    if (p < 0) {
      Add(line);
    } else {
      Put(p, line);
    }
  } else if (p >= 0) {
    Delete(p);
  }
}

TObject* TVHashedStringList::GetValueObject(const String& Name) const {
  const int32_t p = IndexOf(Name);
  return p < 0 ? nullptr : GetObject(p);
}

void TVHashedStringList::SetValueObject(const String& Name, TObject* AValue) {
  const int32_t p = IndexOf(Name);
  if (AValue) {
    if (p < 0) {
      AddObject(Name, AValue);
    } else {
      PutObject(p, AValue);
    }
  } else if (p >= 0) {
    Delete(p);
  }
}

}  // namespace ostrel
