#pragma once
// The settings store: typed name=value settings in a UTF-8 text file, the
// location of that file (in AppSettingsLocation.cpp) and enciphered values
// (the cipher half of saving controls).
#include <cstdint>

#include "rtl/Strings.h"
#include "rtl/Types.h"

namespace ostrel {

class TBlockCipher;

// ---------------------------------------------------------------------------------------
// Typed value functions over any name=value string list. Names are full entry names.

String GetStringValue(TStrings* Strings, const String& Name);
// True when a line with the name exists (even with an empty value).
bool TryGetStringValue(TStrings* Strings, const String& Name, String& Value);
// The empty value removes the line; a new name is appended, an existing line replaced.
// A value holding CR or LF raises EArgumentException (SSettingHoldsLineBreak, naming the
// entry): it would come back as several lines. Every typed setter and SaveStrings write here.
void SetStringValue(TStrings* Strings, const String& Name, const String& Value);
extern const char16_t* const SSettingHoldsLineBreak;  // The value of setting "%s" holds a line break
bool ValueExists(TStrings* Strings, const String& Name);

bool TryGetBoolValue(TStrings* Strings, const String& Name, bool& Value);
bool GetBoolValueDef(TStrings* Strings, const String& Name, bool DefValue);
void SetBoolValue(TStrings* Strings, const String& Name, bool Value);

bool TryGetIntValue(TStrings* Strings, const String& Name, int32_t& Value, int32_t MinValue, int32_t MaxValue);
int32_t GetIntValueDef(TStrings* Strings, const String& Name, int32_t DefValue);
void SetIntValue(TStrings* Strings, const String& Name, int32_t Value);

bool TryGetInt64Value(TStrings* Strings, const String& Name, int64_t& Value, int64_t MinValue, int64_t MaxValue);
int64_t GetInt64ValueDef(TStrings* Strings, const String& Name, int64_t DefValue);
void SetInt64Value(TStrings* Strings, const String& Name, int64_t Value);

// Date-times as whole Unix seconds, no time-zone conversion; "0" is the date-time 0.
bool TryGetDateTimeValue(TStrings* Strings, const String& Name, TDateTime& Value);
TDateTime GetDateTimeValueDef(TStrings* Strings, const String& Name, TDateTime DefValue);
void SetDateTimeValue(TStrings* Strings, const String& Name, TDateTime Value);

// Dates under Name + "Year", "Month", "Day". Parts that are in range but name no calendar
// day raise EConvertError "Invalid argument to date encode".
bool TryDecodeDateValue(TStrings* Strings, const String& Name, TDateTime& Value);
TDateTime DecodeDateValueDef(TStrings* Strings, const String& Name, TDateTime DefValue);
void EncodeDateValue(TStrings* Strings, const String& Name, TDateTime Value);

// Times under Name + "Hour", "Minute", "Second"; milliseconds are dropped.
bool TryDecodeTimeValue(TStrings* Strings, const String& Name, TDateTime& Value);
TDateTime DecodeTimeValueDef(TStrings* Strings, const String& Name, TDateTime DefValue);
void EncodeTimeValue(TStrings* Strings, const String& Name, TDateTime Value);

// ---------------------------------------------------------------------------------------

class TAppSettings : public TObject {
 public:
  TAppSettings();
  ~TAppSettings() override;

  void Clear();
  // Replaces the content with the file's lines. Invalid UTF-8 raises EEncodingError and
  // leaves the store as it was; a file that cannot be opened raises EFOpenError.
  void LoadFromFile(const String& AFileName);
  // Writes EF BB BF and every line followed by CR LF into a temporary file in the same
  // folder, flushed to the disk and then renamed over AFileName, so a failure leaves the old
  // file whole. A symbolic link at AFileName is replaced by the file, never written through.
  // EFCreateError / EWriteError naming the file when it cannot.
  void SaveToFile(const String& AFileName);

  const String& PropertyDelimiter() const { return FPropertyDelimiter; }
  void SetPropertyDelimiter(const String& Value) { FPropertyDelimiter = Value; }
  TStrings* Strings() const { return FStrings; }

  // Names
  String ExpandPropertyName(const String& Name, const String& PropName) const;
  String ExpandPropertyName(const String& Name, int32_t Index, const String& PropName) const;
  bool PropertyExists(const String& Name, const String& PropName) const;
  bool PropertyExists(const String& Name, int32_t Index, const String& PropName) const;

  // Typed properties, each also with an Index after Name.
  String GetStringProperty(const String& Name, const String& PropName) const;
  String GetStringProperty(const String& Name, int32_t Index, const String& PropName) const;
  void SetStringProperty(const String& Name, const String& PropName, const String& Value);
  void SetStringProperty(const String& Name, int32_t Index, const String& PropName, const String& Value);

  bool TryGetBoolProperty(const String& Name, const String& PropName, bool& Value) const;
  bool TryGetBoolProperty(const String& Name, int32_t Index, const String& PropName, bool& Value) const;
  bool GetBoolPropertyDef(const String& Name, const String& PropName, bool DefValue) const;
  bool GetBoolPropertyDef(const String& Name, int32_t Index, const String& PropName, bool DefValue) const;
  void SetBoolProperty(const String& Name, const String& PropName, bool Value);
  void SetBoolProperty(const String& Name, int32_t Index, const String& PropName, bool Value);

  bool TryGetIntProperty(const String& Name, const String& PropName, int32_t& Value, int32_t MinValue,
                         int32_t MaxValue) const;
  bool TryGetIntProperty(const String& Name, int32_t Index, const String& PropName, int32_t& Value,
                         int32_t MinValue, int32_t MaxValue) const;
  int32_t GetIntPropertyDef(const String& Name, const String& PropName, int32_t DefValue) const;
  int32_t GetIntPropertyDef(const String& Name, int32_t Index, const String& PropName, int32_t DefValue) const;
  void SetIntProperty(const String& Name, const String& PropName, int32_t Value);
  void SetIntProperty(const String& Name, int32_t Index, const String& PropName, int32_t Value);

  bool TryGetInt64Property(const String& Name, const String& PropName, int64_t& Value, int64_t MinValue,
                           int64_t MaxValue) const;
  bool TryGetInt64Property(const String& Name, int32_t Index, const String& PropName, int64_t& Value,
                           int64_t MinValue, int64_t MaxValue) const;
  int64_t GetInt64PropertyDef(const String& Name, const String& PropName, int64_t DefValue) const;
  int64_t GetInt64PropertyDef(const String& Name, int32_t Index, const String& PropName, int64_t DefValue) const;
  void SetInt64Property(const String& Name, const String& PropName, int64_t Value);
  void SetInt64Property(const String& Name, int32_t Index, const String& PropName, int64_t Value);

  bool TryGetDateTimeProperty(const String& Name, const String& PropName, TDateTime& Value) const;
  bool TryGetDateTimeProperty(const String& Name, int32_t Index, const String& PropName, TDateTime& Value) const;
  TDateTime GetDateTimePropertyDef(const String& Name, const String& PropName, TDateTime DefValue) const;
  TDateTime GetDateTimePropertyDef(const String& Name, int32_t Index, const String& PropName,
                                   TDateTime DefValue) const;
  void SetDateTimeProperty(const String& Name, const String& PropName, TDateTime Value);
  void SetDateTimeProperty(const String& Name, int32_t Index, const String& PropName, TDateTime Value);

  bool TryDecodeDateProperty(const String& Name, const String& PropName, TDateTime& Value) const;
  bool TryDecodeDateProperty(const String& Name, int32_t Index, const String& PropName, TDateTime& Value) const;
  TDateTime DecodeDatePropertyDef(const String& Name, const String& PropName, TDateTime DefValue) const;
  TDateTime DecodeDatePropertyDef(const String& Name, int32_t Index, const String& PropName,
                                  TDateTime DefValue) const;
  void EncodeDateProperty(const String& Name, const String& PropName, TDateTime Value);
  void EncodeDateProperty(const String& Name, int32_t Index, const String& PropName, TDateTime Value);

  bool TryDecodeTimeProperty(const String& Name, const String& PropName, TDateTime& Value) const;
  bool TryDecodeTimeProperty(const String& Name, int32_t Index, const String& PropName, TDateTime& Value) const;
  TDateTime DecodeTimePropertyDef(const String& Name, const String& PropName, TDateTime DefValue) const;
  TDateTime DecodeTimePropertyDef(const String& Name, int32_t Index, const String& PropName,
                                  TDateTime DefValue) const;
  void EncodeTimeProperty(const String& Name, const String& PropName, TDateTime Value);
  void EncodeTimeProperty(const String& Name, int32_t Index, const String& PropName, TDateTime Value);

  // Lists and multi-line texts: items under SName + AItem + i + ASubItem (i from 1), the
  // count under SName + "N". Empty items are not stored, only counted. LoadStrings believes
  // a count while the empty items it implies (count minus stored items) are at most the
  // store's lines plus MaxUnstoredListItems. A count beyond that is damage: the list ends at
  // its last stored item (a run of empty items between stored ones is kept while the runs so
  // far fit in the same bound, else dropped whole) and DamageNote says so.
  static constexpr int32_t MaxUnstoredListItems = 65536;
  int32_t GetItemCount(const String& Name) const;
  void SetItemCount(const String& Name, int32_t Value);
  bool LoadStrings(TStrings* AStrings, const String& SName, const String& AItem = String(),
                   const String& ASubItem = String(), bool ANonEmpty = false) const;
  void SaveStrings(TStrings* AStrings, const String& SName, const String& AItem = String(),
                   const String& ASubItem = String(), bool ANonEmpty = false);
  bool TryLoadTextSetting(const String& SName, String& Text, const String& AItem = String(),
                          const String& ASubItem = String(), bool ANonEmpty = false) const;
  String LoadTextSetting(const String& SName, const String& AItem = String(), const String& ASubItem = String(),
                         bool ANonEmpty = false) const;
  void SaveTextSetting(const String& SName, const String& SValue, const String& AItem = String(),
                       const String& ASubItem = String(), bool ANonEmpty = false);

  // Settings location (AppSettingsLocation.cpp).
  static String GetAppDataDir(const String& SubFolder, const String& ConfigFiles);
  static String GetAppConfigPath(const String& DefAppConfigFile, const String& AppDataDir);
  static void SetDefAppSettingsDir(uint8_t Mode);

  // Enciphered values: ":$" + Base64 of the cipher output for eight random bytes
  // (1 to 255) followed by AValue. DecryptValue also reads the older ":" form and answers
  // a value that does not begin with ":" unchanged. A nil cipher raises
  // EArgumentNilException.
  static RawByteString EncryptValue(const RawByteString& AValue, TBlockCipher* Cipher);
  static RawByteString DecryptValue(const RawByteString& AValue, TBlockCipher* Cipher);

  // What the load and the reads since found damaged (a NUL that ended the text, a list count
  // far beyond its items), one line each; empty when nothing was.
  const String& DamageNote() const { return FDamageNote; }

 private:
  String FPropertyDelimiter;
  TStrings* FStrings;
  mutable String FDamageNote;
};

}  // namespace ostrel
