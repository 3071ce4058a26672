#include "collections/VHashedStringList.h"

#include <algorithm>

#include "rtl/SysUtils.h"

namespace ostrel {

// ---------------------------------------------------------------------------------------
// TVStringHash

TVStringHash::TVStringHash(uint32_t Size, bool AutoGrow) : FBuckets(Size, nullptr), FAutoGrow(AutoGrow) {}

TVStringHash::~TVStringHash() { Clear(); }

uint32_t TVStringHash::KeyHash(StringView Key) const {
  uint32_t h = 0;
  for (const Char c : Key) h = ((h << 2) | (h >> 30)) ^ static_cast<uint32_t>(c);
  return h;
}

PVHashItem* TVStringHash::Find(const String& Key) const {
  auto* link = const_cast<PVHashItem*>(&FBuckets[KeyHash(Key) % FBuckets.size()]);
  while (*link && (*link)->Key != Key) link = &(*link)->Next;
  return link;
}

void TVStringHash::Add(const String& Key, int32_t Value) {
  if (FAutoGrow && static_cast<uint64_t>(FCount) >= 2 * static_cast<uint64_t>(FBuckets.size()) &&
      FBuckets.size() < (1u << 30))
    Grow();
  PVHashItem& head = FBuckets[KeyHash(Key) % FBuckets.size()];
  head = new TVHashItem{head, Key, Value};
  ++FCount;
}

void TVStringHash::Grow() {
  // Walks every old chain from its head and appends to the tail of the new chain, so the
  // items of one key (which all share an old and a new bucket) keep their order.
  std::vector<PVHashItem> buckets(FBuckets.size() * 2, nullptr);
  std::vector<PVHashItem*> tails(buckets.size());
  for (size_t i = 0; i < buckets.size(); ++i) tails[i] = &buckets[i];
  for (PVHashItem head : FBuckets) {
    while (head) {
      PVHashItem next = head->Next;
      const size_t b = KeyHash(head->Key) % buckets.size();
      head->Next = nullptr;
      *tails[b] = head;
      tails[b] = &head->Next;
      head = next;
    }
  }
  FBuckets.swap(buckets);
}

void TVStringHash::Clear() {
  for (PVHashItem& head : FBuckets) {
    while (head) {
      PVHashItem next = head->Next;
      delete head;
      head = next;
    }
  }
  FCount = 0;
}

bool TVStringHash::Delete(const String& Key, int32_t Value) {
  PVHashItem* link = Find(Key);
  while (*link) {
    PVHashItem item = *link;
    if (item->Value == Value && item->Key == Key) {
      *link = item->Next;
      delete item;
      --FCount;
      return true;
    }
    link = &item->Next;
  }
  return false;
}

int32_t TVStringHash::ValueOf(const String& Key) const {
  const PVHashItem item = *Find(Key);
  return item ? item->Value : -1;
}

void TVStringHash::IncValues(int32_t Value) {
  for (PVHashItem item : FBuckets)
    for (; item; item = item->Next)
      if (item->Value > Value) ++item->Value;
}

void TVStringHash::DecValues(int32_t Value) {
  for (PVHashItem item : FBuckets)
    for (; item; item = item->Next)
      if (item->Value > Value) --item->Value;
}

// ---------------------------------------------------------------------------------------
// TVHashedStringList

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

bool TVHashedStringList::NameOf(const String& S, StringView& Name) const {
  const size_t p = S.find(NameValueSeparator());
  if (p == String::npos) return false;
  Name = StringView(S).substr(0, p);
  return true;
}

TVStringHash* TVHashedStringList::NewHash() const { return new TVStringHash(FBucketsSize, true); }

void TVHashedStringList::UpdateValueHash() const {
  if (FValueHashValid) return;
  if (FValueHash) {
    FValueHash->Clear();
  } else {
    FValueHash = NewHash();
  }
  const int32_t n = Count();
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
  StringView name;
  for (int32_t i = 0; i < n; ++i)
    if (NameOf(GetRef(i), name)) FNameHash->Add(KeyOf(name), i);
  FNameHashValid = true;
}

int32_t TVHashedStringList::IndexOf(const String& S) const {
  UpdateValueHash();
  return FValueHash->ValueOf(KeyOf(S));
}

int32_t TVHashedStringList::IndexOfName(const String& Name) const {
  UpdateNameHash();
  return FNameHash->ValueOf(KeyOf(Name));
}

void TVHashedStringList::Changed() {
  // Invalidated before the event fires, so a handler that looks a line up sees the list as
  // it now is (the rebuild it causes then also stands in for the in-place update).
  FValueHashValid = false;
  FNameHashValid = false;
  TStringList::Changed();
}

void TVHashedStringList::InsertItem(int32_t Index, const String& S, TObject* AObject) {
  const bool append = FAutoUpdateHash && Index == Count();
  const bool valueValid = FValueHashValid, nameValid = FNameHashValid;
  TStringList::InsertItem(Index, S, AObject);
  if (!append) return;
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
  TStringList::Put(Index, S);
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
  TStringList::Delete(Index);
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
