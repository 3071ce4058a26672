#pragma once
// String lists: the abstract list of strings with objects, name=value access, text and files.
#include <cstdint>

#include "rtl/Object.h"
#include "rtl/Types.h"

namespace ostrel {

class TEncoding;
class TStream;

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

}  // namespace ostrel
