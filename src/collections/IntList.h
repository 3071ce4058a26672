/*
 * Offers an index-checked int32 list whose behaviour on adding depends on two flags. With the
 * sorted flag set, Add places a value by binary search and Insert at a chosen index raises
 * EIntListError; without it, values go to the end. The duplicates flag takes effect only together
 * with sorting.
 */
#pragma once
// A growable list of 32-bit integers with sorted and unique modes, shuffling and a raw
// binary file form.
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/Stream.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

OSTREL_EXCEPTION(EIntListError, Exception)

using TIntArray = std::vector<int32_t>;
using PInteger = int32_t*;
using TExchangeItemsEvent = std::function<void(int32_t Index1, int32_t Index2)>;

class TIntList : public TObject {
 public:
  TIntList() = default;
  ~TIntList() override;

  int32_t Add(int32_t Value);
  int32_t AddSorted(int32_t Value, bool Unique);
  void AddRange(int32_t LowValue, int32_t HighValue);
  void AddN(int32_t Value, int32_t N);
  void Insert(int32_t Index, int32_t Value);
  void Delete(int32_t Index);
  void Exchange(int32_t Index1, int32_t Index2);
  void Clear();
  int32_t IndexOf(int32_t Value) const;
  // Uses binary search in sorted mode and a linear scan otherwise; both give the first match or
  // -1.
  int32_t Find(int32_t Value) const;
  // Assumes ascending order without checking the sorted flag.
  int32_t FindSorted(int32_t Value) const;
  void Assign(const TIntList& lst);
  void Sort();
  void SortRange(int32_t L, int32_t R);
  void Shuffle();
  void IncValue(int32_t Index, int32_t N);
  void DecValue(int32_t Index, int32_t N);

  int32_t GetValue(int32_t Index) const;
  void SetValue(int32_t Index, int32_t Value);
  // The pointer goes stale once the storage is resized, so don't hold it across additions or
  // capacity changes.
  PInteger GetPInt(int32_t Index);
  // The indexed item property (the default one) and the indexed pointer property.
  int32_t Items(int32_t Index) const { return GetValue(Index); }
  void SetItems(int32_t Index, int32_t Value) { SetValue(Index, Value); }
  int32_t operator[](int32_t Index) const { return GetValue(Index); }
  PInteger PItems(int32_t Index) { return GetPInt(Index); }

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  void SetCapacity(int32_t NewCapacity);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool NoDuplicates() const { return FNoDuplicates; }
  void SetNoDuplicates(bool Value);

  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);

  // May be left empty; it is tested before each call.
  TExchangeItemsEvent OnExchangeItems;

 protected:
  virtual void DoExchangeItems(int32_t Index1, int32_t Index2);

 private:
  [[noreturn]] static void Error(const char16_t* Msg, int64_t Data);
  void CheckIndex(int32_t Index) const;
  void Grow(int64_t MinIncrease = 0);
  void InsertItem(int32_t Index, int32_t Value);
  void QuickSort(int32_t L, int32_t R);
  void RemoveDuplicates();
  void ShuffleRange(int32_t L, int32_t R);

  // Its size equals FCapacity, so slots from FCount onwards are spare and hold no list items.
  TIntArray FList;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  bool FSorted = false;
  bool FNoDuplicates = false;
};

}  // namespace ostrel
