#pragma once
// Objects, components, streams and string lists of the run-time layer.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "rtl/Types.h"

namespace ostrel {

class TEncoding;

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  TComponent* Owner() const { return FOwner; }
  const String& Name() const { return FName; }
  void SetName(const String& AName) { FName = AName; }
  int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
  TComponent* Components(int32_t Index) const { return FComponents.at(static_cast<size_t>(Index)); }

 private:
  TComponent* FOwner;
  String FName;
  std::vector<TComponent*> FComponents;  // owned: freed with the owner
};

// ---------------------------------------------------------------------------------------
// Streams

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize) = 0;

  // Whole-count forms: EReadError / EWriteError when fewer bytes move.
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  int64_t CopyFrom(TStream* Source, int64_t Count);  // Count 0: the whole source
};

// A stream over an operating-system file descriptor. With a file name, read and write
// errors name the file.
class THandleStream : public TStream {
 public:
  explicit THandleStream(intptr_t AHandle, String AErrorFileName = String())
      : FHandle(AHandle), FErrorFileName(std::move(AErrorFileName)) {}
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  intptr_t Handle() const { return FHandle; }

 protected:
  intptr_t FHandle;

 private:
  [[noreturn]] void RaiseReadError(int32_t ErrorCode) const;
  [[noreturn]] void RaiseWriteError(int32_t ErrorCode) const;

  String FErrorFileName;
};

// Open modes (low nibble) and share modes; fmCreate creates or truncates.
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

class TFileStream : public THandleStream {
 public:
  TFileStream(const String& AFileName, uint16_t Mode);
  ~TFileStream() override;
  const String& FileName() const { return FFileName; }

 private:
  String FFileName;
};

class TMemoryStream : public TStream {
 public:
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;
  void Clear();
  uint8_t* Memory() { return FData.data(); }
  const TBytes& Bytes() const { return FData; }
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);

 private:
  TBytes FData;
  int64_t FPosition = 0;
};

// ---------------------------------------------------------------------------------------
// String lists

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TObject {
 public:
  TStrings();

  virtual int32_t Count() const = 0;
  virtual String Get(int32_t Index) const = 0;
  virtual void Put(int32_t Index, const String& S);
  virtual TObject* GetObject(int32_t Index) const;
  virtual void PutObject(int32_t Index, TObject* AObject);
  virtual void Insert(int32_t Index, const String& S) = 0;
  virtual void InsertObject(int32_t Index, const String& S, TObject* AObject);
  virtual int32_t Add(const String& S);
  virtual int32_t AddObject(const String& S, TObject* AObject);
  virtual void Delete(int32_t Index) = 0;
  virtual void Clear() = 0;
  virtual int32_t IndexOf(const String& S) const;
  virtual int32_t IndexOfName(const String& Name) const;
  virtual int32_t IndexOfObject(TObject* AObject) const;
  virtual void Exchange(int32_t Index1, int32_t Index2);
  virtual void Move(int32_t CurIndex, int32_t NewIndex);
  virtual void Assign(const TStrings& Source);
  virtual void AddStrings(const TStrings& Strings);
  void Append(const String& S) { Add(S); }

  String Strings(int32_t Index) const { return Get(Index); }
  String operator[](int32_t Index) const { return Get(Index); }
  TObject* Objects(int32_t Index) const { return GetObject(Index); }

  // name=value access
  String Names(int32_t Index) const;
  String ValueFromIndex(int32_t Index) const;
  void SetValueFromIndex(int32_t Index, const String& Value);
  virtual String Values(const String& Name) const;
  virtual void SetValues(const String& Name, const String& Value);
  Char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(Char C) { FNameValueSeparator = C; }
  // Splits "name=value"; false when there is no separator.
  bool ExtractName(const String& S, String& Name) const;

  // Text with the line break after every line; SetText splits at CR, LF or CR LF.
  virtual String Text() const;
  virtual void SetText(const String& Value);
  String LineBreak() const { return FLineBreak; }
  void SetLineBreak(const String& Value) { FLineBreak = Value; }

  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateCount() const { return FUpdateCount; }

  // Load decodes by byte-order mark, else with Encoding (default: the system default,
  // the tolerant UTF-8). Save writes Encoding's preamble when WriteBOM.
  virtual void LoadFromFile(const String& FileName, TEncoding* Encoding = nullptr);
  virtual void LoadFromStream(TStream* Stream, TEncoding* Encoding = nullptr);
  virtual void SaveToFile(const String& FileName, TEncoding* Encoding = nullptr);
  virtual void SaveToStream(TStream* Stream, TEncoding* Encoding = nullptr);
  bool WriteBOM() const { return FWriteBOM; }
  void SetWriteBOM(bool Value) { FWriteBOM = Value; }

  // Compares strings as IndexOf / IndexOfName do; case-insensitive by default.
  virtual int32_t CompareStrings(const String& S1, const String& S2) const;

 protected:
  virtual void SetUpdateState(bool Updating);
  [[noreturn]] void Error(const char16_t* Msg, int32_t Data) const;

 private:
  int32_t FUpdateCount = 0;
  Char FNameValueSeparator = u'=';
  String FLineBreak;
  bool FWriteBOM = true;
};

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
