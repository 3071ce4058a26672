#pragma once
// A string list that finds lines and names through two lazily built hash indexes.
#include <cstdint>
#include <vector>

#include "collections/VStringHash.h"
#include "rtl/StringList.h"
#include "rtl/Types.h"

namespace ostrel {

class TVHashedStringList : public TStringList {
 public:
  explicit TVHashedStringList(uint32_t BucketsSize);
  ~TVHashedStringList() override;

  void UpdateValueHash() const;
  void UpdateNameHash() const;

  int32_t IndexOf(const String& S) const override;
  int32_t IndexOfName(const String& Name) const override;
  void Clear() override;
  void Delete(int32_t Index) override;
  void Put(int32_t Index, const String& S) override;
  void PutObject(int32_t Index, TObject* AObject) override;
  void Move(int32_t CurIndex, int32_t NewIndex) override;
  void SetCaseSensitive(bool Value) override;

  // Values[Name] and ValueObjects[Name].
  String Values(const String& Name) const override { return GetValue(Name); }
  void SetValues(const String& Name, const String& Value) override { SetValue(Name, Value); }
  TObject* ValueObjects(const String& Name) const { return GetValueObject(Name); }
  void SetValueObjects(const String& Name, TObject* AValue) { SetValueObject(Name, AValue); }
  String GetValue(const String& Name) const;
  void SetValue(const String& Name, const String& Value);
  TObject* GetValueObject(const String& Name) const;
  void SetValueObject(const String& Name, TObject* AValue);

  // The list's own ownership flag; the base list's flag is kept equal to it (the base
  // then never finds an object left to free, because this class clears each one first).
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value);
  bool AutoUpdateHash() const { return FAutoUpdateHash; }
  void SetAutoUpdateHash(bool Value) { FAutoUpdateHash = Value; }
  bool KeepEmptyValues() const { return FKeepEmptyValues; }
  void SetKeepEmptyValues(bool Value) { FKeepEmptyValues = Value; }

  // State of the indexes, for tests and diagnostics.
  bool ValueHashValid() const { return FValueHashValid; }
  bool NameHashValid() const { return FNameHashValid; }
  const TVStringHash* ValueHash() const { return FValueHash; }
  const TVStringHash* NameHash() const { return FNameHash; }
  uint32_t BucketsSize() const { return FBucketsSize; }

 protected:
  void InsertItem(int32_t Index, const String& S, TObject* AObject) override;
  void Changed() override;

 private:
  // The key of a text: the text itself when CaseSensitive, else its upper-case form.
  String KeyOf(StringView S) const;
  // The key of S in FKeyBuffer, reused by look-ups so that they allocate nothing.
  const String& LookupKey(StringView S) const;
  // The name of a line: the text before the first separator; false when there is none.
  bool NameOf(const String& S, StringView& Name) const;
  TVStringHash* NewHash() const;

  // Counts change notifications, so that an in-place update is skipped when a change
  // handler changed the list again in between (the indexes then stay invalid).
  uint64_t FChangeCount = 0;

  mutable String FKeyBuffer;

  uint32_t FBucketsSize;
  mutable TVStringHash* FValueHash = nullptr;
  mutable TVStringHash* FNameHash = nullptr;
  mutable bool FValueHashValid = false;
  mutable bool FNameHashValid = false;
  bool FOwnsObjects = false;
  bool FAutoUpdateHash = true;
  bool FKeepEmptyValues = false;
};

}  // namespace ostrel
