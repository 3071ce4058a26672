#include "collections/VStringHash.h"

#include <algorithm>
#include <new>

namespace ostrel {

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

}  // namespace ostrel
