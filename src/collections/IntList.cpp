/*
 * Keeps int32 values in one vector whose size is the capacity, while FCount marks how many are in
 * use. Single insertions go through InsertItem or straight to the end, and both call Grow when the
 * list is full; bulk additions compute the shortfall first and grow once. In sorted mode additions
 * go through a binary search, which relies on the items already being in ascending order. Streams
 * hold bare four-byte items with no header, so the item count is derived from the stream's length.
 */
#include "collections/IntList.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <utility>

#include "rtl/FileStream.h"
#include "rtl/Random.h"

namespace ostrel {

namespace {

const char16_t* const SSortedListError = u"Operation not allowed on sorted list";

// Items are stored in the host's order and written little-endian.
void ToLittleEndian(int32_t* Items, int64_t Count) {
  // Swapping bytes is its own inverse, so the same routine serves saving and loading: 0x01020304
  // becomes 0x04030201 and back again.
  if constexpr (std::endian::native == std::endian::big) {
    for (int64_t i = 0; i < Count; ++i) {
      const uint32_t v = static_cast<uint32_t>(Items[i]);
      Items[i] = static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
    }
  } else {
    (void)Items;
    (void)Count;
  }
}

}  // namespace

TIntList::~TIntList() {
  FCount = 0;
  FList.clear();
  FList.shrink_to_fit();
  FCapacity = 0;
}

void TIntList::Error(const char16_t* Msg, int64_t Data) { throw EIntListError(Format(Msg, Data)); }

void TIntList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= FCount) Error(SListIndexError, Index);
}

void TIntList::SetCapacity(int32_t NewCapacity) {
  // Shrinking below FCount would cut off live items, so callers that discard the contents set
  // FCount to 0 first.
  if (NewCapacity < FCount) Error(SListCapacityError, NewCapacity);
  if (NewCapacity != FCapacity) {
    FList.resize(static_cast<size_t>(NewCapacity));
    if (NewCapacity < FCapacity) FList.shrink_to_fit();
    FCapacity = NewCapacity;
  }
}

// Grows by the request itself when it is 4 or more; smaller requests, including the default 0,
// take a step based on the capacity. Adding one at a time gives capacities 0, 4, 8, 12, 28, 44,
// 60, 76, 95.
void TIntList::Grow(int64_t MinIncrease) {
  int64_t delta;
  if (MinIncrease >= 4) {
    delta = MinIncrease;
  } else if (FCapacity > 64) {
    delta = FCapacity / 4;
  } else if (FCapacity > 8) {
    delta = 16;
  } else {
    delta = 4;
  }
  // Summed in 64 bits, so a size past INT32_MAX is reported instead of wrapping negative.
  const int64_t wanted = static_cast<int64_t>(FCapacity) + delta;
  if (wanted > INT32_MAX) Error(SListCapacityError, wanted);
  SetCapacity(static_cast<int32_t>(wanted));
}

void TIntList::InsertItem(int32_t Index, int32_t Value) {
  if (Index < 0 || Index > FCount) Error(SListIndexError, Index);
  if (FCount == FCapacity) Grow();
  // Fetched only after Grow, because resizing can move the storage.
  int32_t* data = FList.data();
  if (Index < FCount)
    std::memmove(data + Index + 1, data + Index, static_cast<size_t>(FCount - Index) * sizeof(int32_t));
  data[Index] = Value;
  ++FCount;
}

int32_t TIntList::Add(int32_t Value) {
  // An empty list skips the search, since a single item is in order anyway. Duplicates are refused
  // only in sorted mode, and the result is then -1.
  if (FSorted && FCount > 0) return AddSorted(Value, FNoDuplicates);
  if (FCount == FCapacity) Grow();
  FList[static_cast<size_t>(FCount)] = Value;
  return FCount++;
}

int32_t TIntList::AddSorted(int32_t Value, bool Unique) {
  int32_t lo = 0, hi = FCount - 1;
  while (lo <= hi) {
    // The sum of two large indexes can exceed INT32_MAX, so it is formed unsigned before halving.
    const int32_t mid = static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) >> 1);
    const int32_t item = FList[static_cast<size_t>(mid)];
    if (item < Value) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (item == Value) {
        if (Unique) return -1;
        // With hi already at mid - 1, this ends the loop and puts the new value just before the
        // match: adding 3 to 1, 3, 3, 5 meets index 1 and inserts there.
        lo = mid;
      }
    }
  }
  InsertItem(lo, Value);
  return lo;
}

void TIntList::AddRange(int32_t LowValue, int32_t HighValue) {
  if (LowValue > HighValue) return;
  if (FSorted) {
    // A 64-bit counter lets the loop end when HighValue is INT32_MAX; an int32 one could never
    // pass it.
    for (int64_t v = LowValue; v <= HighValue; ++v) AddSorted(static_cast<int32_t>(v), FNoDuplicates);
    return;
  }
  const int64_t n = static_cast<int64_t>(HighValue) - LowValue + 1;
  // Free slots are subtracted: with 6 items, capacity 8 and 5 new values, 3 more slots are needed.
  const int64_t missing = FCount + n - FCapacity;
  if (missing > 0) Grow(missing);
  for (int64_t v = LowValue; v <= HighValue; ++v) FList[static_cast<size_t>(FCount++)] = static_cast<int32_t>(v);
}

void TIntList::AddN(int32_t Value, int32_t N) {
  if (N < 1) return;
  if (FSorted) {
    for (int32_t i = 0; i < N; ++i) AddSorted(Value, FNoDuplicates);
    return;
  }
  const int64_t missing = static_cast<int64_t>(FCount) + N - FCapacity;
  if (missing > 0) Grow(missing);
  std::fill_n(FList.begin() + FCount, N, Value);
  FCount += N;
}

void TIntList::Insert(int32_t Index, int32_t Value) {
  if (FSorted) Error(SSortedListError, 0);
  InsertItem(Index, Value);
}

void TIntList::Delete(int32_t Index) {
  CheckIndex(Index);
  // Lowered first, so FCount - Index is the number of items behind the gap: deleting index 1 of 5
  // moves 3 items.
  --FCount;
  if (Index < FCount) {
    int32_t* data = FList.data();
    std::memmove(data + Index, data + Index + 1, static_cast<size_t>(FCount - Index) * sizeof(int32_t));
  }
}

void TIntList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  if (Index1 == Index2) return;
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  // Raised after the swap, so a handler sees the new order. Sorting and shuffling swap items
  // directly and raise nothing.
  DoExchangeItems(Index1, Index2);
}

void TIntList::DoExchangeItems(int32_t Index1, int32_t Index2) {
  if (OnExchangeItems) OnExchangeItems(Index1, Index2);
}

void TIntList::Clear() {
  if (FCount == 0) return;
  // Must come before SetCapacity(0), which rejects a capacity below the count.
  FCount = 0;
  SetCapacity(0);
}

int32_t TIntList::IndexOf(int32_t Value) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FList[static_cast<size_t>(i)] == Value) return i;
  return -1;
}

int32_t TIntList::Find(int32_t Value) const { return FSorted ? FindSorted(Value) : IndexOf(Value); }

int32_t TIntList::FindSorted(int32_t Value) const {
  int32_t lo = 0, hi = FCount - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid = static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) >> 1);
    const int32_t item = FList[static_cast<size_t>(mid)];
    if (item < Value) {
      lo = mid + 1;
    } else {
      // The search goes on to the left after a match, so lo ends at the first of several equal
      // items: looking for 3 in 1, 3, 3, 5 returns 1.
      hi = mid - 1;
      if (item == Value) found = true;
    }
  }
  return found ? lo : -1;
}

void TIntList::Assign(const TIntList& lst) {
  if (&lst == this) return;
  FCount = 0;
  FList = lst.FList;
  FCapacity = lst.FCapacity;
  FCount = lst.FCount;
}

void TIntList::QuickSort(int32_t L, int32_t R) {
  int32_t* a = FList.data();
  int32_t I, J;
  do {
    I = L;
    J = R;
    // The pivot is tracked by index, not by value, so P has to follow whenever a swap moves it. In
    // 3, 1, 2 the pivot is the 1 at index 1; swapping it with the 3 sets P to 0.
    int32_t P = static_cast<int32_t>((static_cast<uint32_t>(L) + static_cast<uint32_t>(R)) >> 1);
    do {
      while (a[I] < a[P]) ++I;
      while (a[J] > a[P]) --J;
      if (I <= J) {
        if (I != J) std::swap(a[I], a[J]);
        if (P == I) {
          P = J;
        } else if (P == J) {
          P = I;
        }
        ++I;
        --J;
      }
    } while (I <= J);
    // Only the left part recurses; the right part is handled by the next pass of the outer loop.
    if (L < J) QuickSort(L, J);
    L = I;
  } while (I < R);
}

// Compares each item with the last one kept, so equal values must be adjacent: 1, 1, 2, 2, 3
// becomes 1, 2, 3. The capacity stays as it was.
void TIntList::RemoveDuplicates() {
  if (FCount < 2) return;
  int32_t* a = FList.data();
  int32_t kept = 1;
  for (int32_t i = 1; i < FCount; ++i)
    if (a[i] != a[kept - 1]) a[kept++] = a[i];
  FCount = kept;
}

void TIntList::Sort() {
  if (FCount < 2) return;
  QuickSort(0, FCount - 1);
  if (FNoDuplicates) RemoveDuplicates();
}

void TIntList::SortRange(int32_t L, int32_t R) {
  CheckIndex(L);
  CheckIndex(R);
  if (L < R) QuickSort(L, R);
}

void TIntList::ShuffleRange(int32_t L, int32_t R) {
  for (int32_t i = L; i < R; ++i) {
    // Picks from the positions not yet settled, i to R inclusive, relying on Random(n) to return 0
    // to n - 1.
    const int32_t j = i + Random(R - i + 1);
    if (i != j) std::swap(FList[static_cast<size_t>(i)], FList[static_cast<size_t>(j)]);
  }
}

void TIntList::Shuffle() {
  // The binary searches need ascending order, so the list leaves sorted mode before it is mixed.
  FSorted = false;
  if (FCount >= 2) ShuffleRange(0, FCount - 1);
}

void TIntList::IncValue(int32_t Index, int32_t N) {
  CheckIndex(Index);
  int32_t& item = FList[static_cast<size_t>(Index)];
  item = static_cast<int32_t>(static_cast<uint32_t>(item) + static_cast<uint32_t>(N));  // wraps
}

void TIntList::DecValue(int32_t Index, int32_t N) {
  CheckIndex(Index);
  int32_t& item = FList[static_cast<size_t>(Index)];
  item = static_cast<int32_t>(static_cast<uint32_t>(item) - static_cast<uint32_t>(N));  // wraps
}

int32_t TIntList::GetValue(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)];
}

void TIntList::SetValue(int32_t Index, int32_t Value) {
  CheckIndex(Index);
  FList[static_cast<size_t>(Index)] = Value;
}

PInteger TIntList::GetPInt(int32_t Index) {
  CheckIndex(Index);
  return &FList[static_cast<size_t>(Index)];
}

void TIntList::SetSorted(bool Value) {
  // Sorts before the flag is set, and skips the work if the list is already in sorted mode.
  if (Value && !FSorted) Sort();
  FSorted = Value;
}

void TIntList::SetNoDuplicates(bool Value) {
  if (Value == FNoDuplicates) return;
  FNoDuplicates = Value;
  // An unsorted list keeps its duplicates until Sort runs.
  if (Value && FSorted && FCount >= 2) RemoveDuplicates();
}

void TIntList::SaveToStream(TStream* Stream) {
  if (FCount == 0) return;
  if constexpr (std::endian::native == std::endian::little) {
    Stream->WriteBuffer(FList.data(), static_cast<int64_t>(FCount) * 4);
  } else {
    // Converts a copy, so the list in memory keeps the host's byte order.
    TIntArray copy(FList.begin(), FList.begin() + FCount);
    ToLittleEndian(copy.data(), FCount);
    Stream->WriteBuffer(copy.data(), static_cast<int64_t>(FCount) * 4);
  }
}

void TIntList::LoadFromStream(TStream* Stream) {
  // Counts from the current position and drops an incomplete last item: 10 remaining bytes give 2
  // items.
  const int64_t n = (Stream->Size() - Stream->Position()) / 4;
  if (n > INT32_MAX) Error(SListCapacityError, n);
  FCount = 0;
  SetCapacity(static_cast<int32_t>(n));
  // The number of bytes delivered is not checked, as the format says.
  auto* p = reinterpret_cast<uint8_t*>(FList.data());
  int64_t left = n * 4;
  while (left > 0) {
    // Limits each request to 1 GiB, because the byte total can exceed what an int32 holds.
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(left, 1 << 30));
    const int32_t got = Stream->Read(p, chunk);
    if (got <= 0) break;
    p += got;
    left -= got;
  }
  ToLittleEndian(FList.data(), n);
  FCount = static_cast<int32_t>(n);
}

void TIntList::SaveToFile(const String& FileName) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(&stream);
}

void TIntList::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

}  // namespace ostrel
