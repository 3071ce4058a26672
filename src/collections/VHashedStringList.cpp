#include "collections/VHashedStringList.h"

#include <algorithm>
#include <new>

#include "rtl/SysUtils.h"

namespace ostrel {

// ---------------------------------------------------------------------------------------
// TVStringHash

namespace {
constexpr size_t kBlockItems = 512;
}  // namespace

// A bucket count of 0 would reduce every hash modulo 0; it is taken as 1.
TVStringHash::TVStringHash(uint32_t Size, bool AutoGrow) : FBuckets(Size ? Size : 1, nullptr), FAutoGrow(AutoGrow) {}

TVStringHash::~TVStringHash() { Clear(); }

uint32_t TVStringHash::KeyHash(StringView Key) const {
  uint32_t h = 0;
  for (const Char c : Key) h = ((h << 2) | (h >> 30)) ^ static_cast<uint32_t>(c);
  return h;
}

PVHashItem TVStringHash::NewItem(PVHashItem Next, const String& Key, int32_t Value, uint32_t Hash) {
  PVHashItem item;
  if (FFreeItems) {
    item = FFreeItems;
    FFreeItems = item->Next;
    item->Key = Key;
  } else {
    if (FBlocks.empty() || FBlockUsed == kBlockItems) {
      FBlocks.push_back(static_cast<TVHashItem*>(::operator new(kBlockItems * sizeof(TVHashItem))));
      FBlockUsed = 0;
    }
    item = new (FBlocks.back() + FBlockUsed) TVHashItem{nullptr, Key, 0, 0};
    ++FBlockUsed;
  }
  item->Next = Next;
  item->Value = Value;
  item->Hash = Hash;
  return item;
}

void TVStringHash::FreeItem(PVHashItem Item) {
  // A freed item stays constructed, with an empty key, on the free list.
  Item->Key = String();
  Item->Next = FFreeItems;
  FFreeItems = Item;
}

PVHashItem* TVStringHash::Find(const String& Key) const {
  const uint32_t hash = KeyHash(Key);
  auto* link = const_cast<PVHashItem*>(&FBuckets[hash % FBuckets.size()]);
  while (*link && ((*link)->Hash != hash || (*link)->Key != Key)) link = &(*link)->Next;
  return link;
}

void TVStringHash::Add(const String& Key, int32_t Value) {
  if (FAutoGrow && static_cast<uint64_t>(FCount) >= FBuckets.size()) Grow();
  const uint32_t hash = KeyHash(Key);
  PVHashItem& head = FBuckets[hash % FBuckets.size()];
  head = NewItem(head, Key, Value, hash);
  ++FCount;
}

void TVStringHash::Grow() {
  if (FBuckets.size() < (size_t{1} << 30)) Rehash(FBuckets.size() * 2);
}

void TVStringHash::Reserve(int32_t Count) {
  if (!FAutoGrow || Count <= 0) return;
  size_t size = FBuckets.size();
  while (size < static_cast<size_t>(Count) && size < (size_t{1} << 30)) size *= 2;
  if (size != FBuckets.size()) Rehash(size);
}

void TVStringHash::Rehash(size_t NewSize) {
  // Every item goes to the head of its new chain, which reverses the order of the items
  // that meet there; reversing each new chain afterwards restores it, so the items of one
  // key (which all share an old and a new bucket) keep their order.
  std::vector<PVHashItem> buckets(NewSize, nullptr);
  for (PVHashItem head : FBuckets) {
    while (head) {
      PVHashItem next = head->Next;
      PVHashItem& slot = buckets[head->Hash % NewSize];
      head->Next = slot;
      slot = head;
      head = next;
    }
  }
  for (PVHashItem& slot : buckets) {
    PVHashItem reversed = nullptr;
    while (slot) {
      PVHashItem next = slot->Next;
      slot->Next = reversed;
      reversed = slot;
      slot = next;
    }
    slot = reversed;
  }
  FBuckets.swap(buckets);
}

void TVStringHash::Clear() {
  // Every item handed out (in a chain or on the free list) is destroyed; the blocks go.
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    const size_t used = b + 1 == FBlocks.size() ? FBlockUsed : kBlockItems;
    for (size_t i = 0; i < used; ++i) FBlocks[b][i].~TVHashItem();
    ::operator delete(FBlocks[b]);
  }
  FBlocks.clear();
  FBlockUsed = 0;
  FFreeItems = nullptr;
  std::fill(FBuckets.begin(), FBuckets.end(), nullptr);
  FCount = 0;
}

bool TVStringHash::Delete(const String& Key, int32_t Value) {
  PVHashItem* link = Find(Key);
  while (*link) {
    PVHashItem item = *link;
    if (item->Value == Value && item->Key == Key) {
      *link = item->Next;
      FreeItem(item);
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

uint32_t TVStrongStringHash::KeyHash(StringView Key) const {
  uint32_t h = 2166136261u;
  for (const Char c : Key) {
    h ^= static_cast<uint32_t>(c);
    h *= 16777619u;
  }
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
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
