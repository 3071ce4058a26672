#pragma once
// The string list that holds its strings: sorting, duplicates, owned objects and change events.
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/Strings.h"

namespace ostrel {

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
 public:
  TStringList() = default;
  explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
  ~TStringList() override;

  int32_t Count() const override { return static_cast<int32_t>(FList.size()); }
  String Get(int32_t Index) const override;
  // Borrowed access without a copy; Index must be valid.
  const String& GetRef(int32_t Index) const { return FList[static_cast<size_t>(Index)].FString; }
  void Put(int32_t Index, const String& S) override;
  TObject* GetObject(int32_t Index) const override;
  void PutObject(int32_t Index, TObject* AObject) override;
  void Insert(int32_t Index, const String& S) override;
  void InsertObject(int32_t Index, const String& S, TObject* AObject) override;
  int32_t Add(const String& S) override;
  int32_t AddObject(const String& S, TObject* AObject) override;
  void Delete(int32_t Index) override;
  void Clear() override;
  int32_t IndexOf(const String& S) const override;
  void Exchange(int32_t Index1, int32_t Index2) override;

  // Binary search in a sorted list; Index is where S is or would go.
  virtual bool Find(const String& S, int32_t& Index) const;
  virtual void Sort();
  void CustomSort(const std::function<int32_t(TStringList*, int32_t, int32_t)>& Compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  virtual void SetCaseSensitive(bool Value);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
  void Capacity(int32_t NewCapacity) { FList.reserve(static_cast<size_t>(NewCapacity)); }

  int32_t CompareStrings(const String& S1, const String& S2) const override;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  struct TStringItem {
    String FString;
    TObject* FObject = nullptr;
  };

  // The one place an item enters the list; derived lists extend it to index the item.
  virtual void InsertItem(int32_t Index, const String& S, TObject* AObject);
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool Updating) override;
  void CheckIndex(int32_t Index) const;
  std::vector<TStringItem>& Items() { return FList; }

 private:
  std::vector<TStringItem> FList;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
};

}  // namespace ostrel
