#pragma once
// The hash table under the hashed string list: string keys to integers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rtl/Object.h"
#include "rtl/Types.h"

namespace ostrel {

struct TVHashItem;
using PVHashItem = TVHashItem*;

struct TVHashItem {
  PVHashItem Next;
  String Key;  // compared exactly, code unit by code unit
  int32_t Value;
  uint32_t Hash;  // KeyHash(Key), kept so that growing does not hash every key again
};

// Maps string keys to integers through buckets of singly linked chains. Several items may
// carry one key; within a chain the item added last stands first.
//
// Growth: a table created with AutoGrow keeps at most one item per bucket on average by
// doubling its bucket count, so look-ups stay constant-time as the number of lines grows.
// Rehashing keeps the relative order of the items of every key, so what ValueOf and Delete
// find is the same as without growth. A table created without AutoGrow keeps its bucket
// count for life.
//
// Items come from a pool of blocks owned by the table (a freed item goes back to the pool),
// which keeps a long list's index compact and cheap to build and free.
class TVStringHash : public TObject {
 public:
  explicit TVStringHash(uint32_t Size, bool AutoGrow = false);
  ~TVStringHash() override;

  void Add(const String& Key, int32_t Value);
  void Clear();
  bool Delete(const String& Key, int32_t Value);
  int32_t ValueOf(const String& Key) const;
  void IncValues(int32_t Value);
  void DecValues(int32_t Value);
  // Makes room for Count items without growing on the way (AutoGrow tables only).
  void Reserve(int32_t Count);
  // The hash function: rotate left by 2, then xor each UTF-16 code unit.
  virtual uint32_t KeyHash(StringView Key) const;

  uint32_t BucketCount() const { return static_cast<uint32_t>(FBuckets.size()); }
  uint32_t BucketOf(StringView Key) const { return KeyHash(Key) % BucketCount(); }
  int32_t ItemCount() const { return FCount; }
  bool AutoGrow() const { return FAutoGrow; }

 protected:
  // The link that points to the first item whose key equals Key, or the final nil link.
  PVHashItem* Find(const String& Key) const;
  void Grow();

  std::vector<PVHashItem> FBuckets;

 private:
  PVHashItem NewItem(PVHashItem Next, const String& Key, int32_t Value, uint32_t Hash);
  void FreeItem(PVHashItem Item);
  void Rehash(size_t NewSize);

  int32_t FCount = 0;
  bool FAutoGrow;
  std::vector<TVHashItem*> FBlocks;  // pool blocks of kBlockItems raw items each
  size_t FBlockUsed = 0;             // items handed out from the last block
  PVHashItem FFreeItems = nullptr;   // freed items, linked through Next
};

// The table behind the hashed list's two indexes: a TVStringHash that grows and whose
// KeyHash mixes every code unit into all 32 bits (FNV-1a, then the MurmurHash3 finaliser).
// The Part's hash function maps names that differ only in a decimal suffix (Strings1 ..
// Strings100000, as the settings store writes a list) to a few thousand values, so its
// chains grow with the list; which line a look-up answers does not depend on the hash.
class TVStrongStringHash : public TVStringHash {
 public:
  explicit TVStrongStringHash(uint32_t Size) : TVStringHash(Size, true) {}
  uint32_t KeyHash(StringView Key) const override;
};

}  // namespace ostrel
