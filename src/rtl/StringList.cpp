/*
 * Holds strings and their objects in one vector and reports each change through Changing before it
 * and Changed after it. Additions pass through InsertItem; in a sorted list Find first chooses the
 * place by binary search, which works only while the order agrees with CompareStrings. Within an
 * update the events are held back, and the outermost BeginUpdate and EndUpdate fire one each.
 */
#include "rtl/StringList.h"

#include <algorithm>

#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

namespace ostrel {

static const char16_t* const SDuplicateString = u"String list does not allow duplicates";
static const char16_t* const SSortedListError = u"Operation not allowed on sorted list";

TStringList::~TStringList() {
  // The events go first, so that nothing run by the deletions below can report through a list
  // being destroyed.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObjects)
    for (auto& item : FList) delete item.FObject;
}

void TStringList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
}

String TStringList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FString;
}

void TStringList::Put(int32_t Index, const String& S) {
  // A new text could break the order that Find depends on, so a sorted list refuses it; Insert is
  // refused for the same reason.
  if (FSorted) throw EListError(SSortedListError);
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].FString = S;
  Changed();
}

TObject* TStringList::GetObject(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FObject;
}

// The former object is not deleted, even in an owning list: TStrings::Move relies on this to take
// an object out before it deletes the item.
void TStringList::PutObject(int32_t Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].FObject = AObject;
  Changed();
}

void TStringList::Insert(int32_t Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int32_t Index, const String& S, TObject* AObject) {
  if (FSorted) throw EListError(SSortedListError);
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) Error(SListIndexError, Index);
  InsertItem(Index, S, AObject);
}

int32_t TStringList::Add(const String& S) { return AddObject(S, nullptr); }

// An unsorted list appends without looking for duplicates. In a sorted one dupIgnore returns the
// index of the string already there, and AObject is not stored.
int32_t TStringList::AddObject(const String& S, TObject* AObject) {
  int32_t index;
  if (!FSorted) {
    index = Count();
  } else if (Find(S, index)) {
    switch (FDuplicates) {
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: throw EListError(SDuplicateString);
      case TDuplicates::dupAccept: break;
    }
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::InsertItem(int32_t Index, const String& S, TObject* AObject) {
  Changing();
  if (Index == Count()) {
    FList.push_back(TStringItem{S, AObject});
  } else {
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  }
  Changed();
}

void TStringList::Delete(int32_t Index) {
  CheckIndex(Index);
  Changing();
  TObject* obj = FList[static_cast<size_t>(Index)].FObject;
  // The item leaves the list before its object is deleted, so the object's destructor no longer
  // finds it here.
  FList.erase(FList.begin() + Index);
  if (FOwnsObjects) delete obj;
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  std::vector<TStringItem> old;
  // The list is already empty while the objects are deleted, as in Delete.
  old.swap(FList);
  if (FOwnsObjects)
    for (auto& item : old) delete item.FObject;
  Changed();
}

int32_t TStringList::IndexOf(const String& S) const {
  if (FSorted) {
    int32_t index;
    return Find(S, index) ? index : -1;
  }
  const int32_t n = Count();
  // Unsorted, the search is linear and gives the first match.
  for (int32_t i = 0; i < n; ++i)
    if (CompareStrings(FList[static_cast<size_t>(i)].FString, S) == 0) return i;
  return -1;
}

void TStringList::Exchange(int32_t Index1, int32_t Index2) {
  // Both indexes are checked before Changing, so a bad one neither fires an event nor changes the
  // list.
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  Changed();
}

bool TStringList::Find(const String& S, int32_t& Index) const {
  int32_t lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t c = CompareStrings(FList[static_cast<size_t>(mid)].FString, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Where duplicates are not accepted, one match is enough: hi is already mid - 1, so this
        // ends the loop with Index on the match. With dupAccept the search goes on to the left:
        // "b" in a, b, b, c matches at 1, then lo moves from 0 to 1, the first of the equal items.
        if (FDuplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int32_t a, int32_t b) {
    return list->CompareStrings(list->FList[static_cast<size_t>(a)].FString, list->FList[static_cast<size_t>(b)].FString);
  });
}

void TStringList::CustomSort(const std::function<int32_t(TStringList*, int32_t, int32_t)>& Compare) {
  if (Count() < 2) return;
  Changing();
  // Sort a permutation so the comparer sees indexes into the unsorted list.
  std::vector<int32_t> order(FList.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  // Only the indexes are sorted, and the items move afterwards: Compare reads an unchanged list,
  // and if it throws, no item has moved. Equal items keep their order. For c, a, b the order
  // becomes 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return Compare(this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  for (int32_t i : order) sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
  FList.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sorted before the flag is set, so that Find never meets an unsorted list marked as sorted.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  // The other comparison may order the strings differently, and Find would miss items in the old
  // order.
  if (FSorted) Sort();
}

int32_t TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? CompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

// BeginUpdate calls this before it raises the count and EndUpdate after it lowers it, so Changing
// and Changed still see 0 and fire.
void TStringList::SetUpdateState(bool Updating) {
  if (Updating) {
    Changing();
  } else {
    Changed();
  }
}

}  // namespace ostrel
