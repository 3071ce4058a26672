/*
 * Collects text in one string that Append extends and Remove shortens; ToString and CopyTo hand
 * out copies. Ranges are checked through CheckIndex at their first and last character, and a
 * length of zero or less is answered before any check.
 */
#pragma once
// A growable UTF-16 character buffer.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "rtl/Object.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

class TStringBuilder : public TObject {
 public:
  TStringBuilder() = default;

  int32_t Length() const { return static_cast<int32_t>(FData.size()); }
  int32_t Capacity() const { return static_cast<int32_t>(FData.capacity()); }
  Char Chars(int32_t Index) const {
    CheckIndex(Index);
    return FData[static_cast<size_t>(Index)];
  }

  TStringBuilder& Append(StringView S) {
    FData.append(S);
    return *this;
  }
  TStringBuilder& Append(const Char* S, int32_t Count) {
    FData.append(S, static_cast<size_t>(Count));
    return *this;
  }
  // In "abcde", StartIndex 3 and RemLength 2 check indexes 3 and 4 and leave "abc"; RemLength 3
  // would check 5 and throw. Returns the builder itself, so calls can be chained.
  TStringBuilder& Remove(int32_t StartIndex, int32_t RemLength) {
    if (RemLength <= 0) return *this;
    CheckIndex(StartIndex);
    CheckIndex(StartIndex + RemLength - 1);
    FData.erase(static_cast<size_t>(StartIndex), static_cast<size_t>(RemLength));
    return *this;
  }
  void Clear() { FData.clear(); }

  // Copies Count characters from SourceIndex to Destination[DestinationIndex...].
  void CopyTo(int32_t SourceIndex, std::vector<Char>& Destination, int32_t DestinationIndex, int32_t Count) const {
    if (Count <= 0) return;
    CheckIndex(SourceIndex);
    CheckIndex(SourceIndex + Count - 1);
    // Destination is not grown: it must already have room for all Count characters. The sum is
    // taken in 64 bits so that it cannot overflow.
    if (DestinationIndex < 0 || static_cast<int64_t>(DestinationIndex) + Count > static_cast<int64_t>(Destination.size()))
      throw EArgumentOutOfRangeException(SArgumentOutOfRange);
    std::copy_n(FData.begin() + SourceIndex, Count, Destination.begin() + DestinationIndex);
  }

  String ToString() const { return FData; }
  String ToString(int32_t StartIndex, int32_t StrLength) const {
    if (StrLength <= 0) return String();
    CheckIndex(StartIndex);
    CheckIndex(StartIndex + StrLength - 1);
    return FData.substr(static_cast<size_t>(StartIndex), static_cast<size_t>(StrLength));
  }

 protected:
  // An index must lie inside the text (compared as unsigned, so negatives fail too).
  void CheckIndex(int64_t Index) const {
    // A negative index becomes a huge unsigned number, so one comparison covers both ends; in an
    // empty text every index fails.
    if (static_cast<uint64_t>(Index) >= FData.size())
      throw EArgumentOutOfRangeException(Format(SListIndexError, Index));
  }

  String FData;
};

}  // namespace ostrel
