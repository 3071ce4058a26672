#pragma once
// Text encodings: UTF-8 (strict and tolerant), UTF-16 LE/BE and code-page encodings.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Object.h"
#include "rtl/Types.h"

namespace ostrel {

class TEncoding : public TObject {
 public:
  // Counts and conversions over raw buffers; the output buffers must be large enough
  // (GetMaxByteCount / GetMaxCharCount). Decoding with a strict encoding raises
  // EEncodingError on invalid input.
  virtual int32_t GetByteCount(const Char* Chars, int32_t CharCount) const = 0;
  virtual int32_t GetBytes(const Char* Chars, int32_t CharCount, uint8_t* Bytes) const = 0;
  virtual int32_t GetCharCount(const uint8_t* Bytes, int32_t ByteCount) const = 0;
  virtual int32_t GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars) const = 0;
  // As GetChars; also appends to Replaced, ascending, the index of each code unit that stands
  // for input that is not valid in this encoding: a U+FFFD put in its place, or an unpaired
  // UTF-16 surrogate kept as it is. This one marks every U+FFFD.
  virtual int32_t GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars, std::vector<int32_t>& Replaced) const;
  virtual int32_t GetMaxByteCount(int32_t CharCount) const = 0;
  virtual int32_t GetMaxCharCount(int32_t ByteCount) const = 0;
  virtual TBytes GetPreamble() const = 0;
  virtual TEncoding* Clone() const = 0;
  virtual int32_t CodePage() const = 0;
  virtual String EncodingName() const = 0;
  bool IsSingleByte() const { return FIsSingleByte; }

  TBytes GetBytes(StringView S) const;
  // Appends the encoded bytes of S to Out (no preamble); reuses Out's capacity.
  void GetBytesAppend(StringView S, std::string& Out) const;
  String GetString(const TBytes& Bytes) const;
  String GetString(const uint8_t* Bytes, int32_t ByteCount) const;

  // Shared instances, never freed.
  static TEncoding* UTF8();              // strict
  static TEncoding* Unicode();           // UTF-16 little-endian
  static TEncoding* BigEndianUnicode();  // UTF-16 big-endian
  static TEncoding* ANSI();              // the system code page
  static TEncoding* Default();           // the tolerant UTF-8 of this system
  static bool IsStandardEncoding(const TEncoding* AEncoding);
  static void FreeEncoding(TEncoding* AEncoding);  // frees unless shared

  // Detects a byte-order mark at the start of Buffer. When AEncoding is null it is set to
  // the encoding the mark names (or ADefaultEncoding, or Default()); returns the
  // preamble length when the mark matches AEncoding, else 0.
  static int32_t GetBufferEncoding(const uint8_t* Buffer, int32_t Count, TEncoding*& AEncoding,
                                   TEncoding* ADefaultEncoding = nullptr);

 protected:
  bool FIsSingleByte = false;
};

// An encoding defined by a code page and two conversion-flag words.
class TMBCSEncoding : public TEncoding {
 public:
  static constexpr uint32_t MB_ERR_INVALID_CHARS = 8;

  TMBCSEncoding();  // the system code page
  TMBCSEncoding(int32_t ACodePage, uint32_t MBToWCharFlags = 0, uint32_t WCharToMBFlags = 0);
  ~TMBCSEncoding() override;
  using TEncoding::GetBytes;

  int32_t GetByteCount(const Char* Chars, int32_t CharCount) const override;
  int32_t GetBytes(const Char* Chars, int32_t CharCount, uint8_t* Bytes) const override;
  int32_t GetCharCount(const uint8_t* Bytes, int32_t ByteCount) const override;
  int32_t GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars) const override;
  int32_t GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars, std::vector<int32_t>& Replaced) const override;
  int32_t GetMaxByteCount(int32_t CharCount) const override;
  int32_t GetMaxCharCount(int32_t ByteCount) const override;
  TBytes GetPreamble() const override { return {}; }
  TEncoding* Clone() const override;
  int32_t CodePage() const override { return FCodePage; }
  String EncodingName() const override;
  // Whether the system converts this code page (otherwise every non-ASCII byte reads as U+FFFD).
  bool Available() const;

 protected:
  bool IsUTF8() const { return FCodePage == 65001; }
  bool StrictDecode() const { return (FMBToWCharFlags & MB_ERR_INVALID_CHARS) != 0; }

  int32_t FCodePage;
  uint32_t FMBToWCharFlags;
  uint32_t FWCharToMBFlags;
  std::string FCharsetName;  // POSIX: the iconv name for code pages other than UTF-8
};

class TUTF7Encoding : public TMBCSEncoding {
 public:
  TUTF7Encoding() : TMBCSEncoding(65000) {}
  TEncoding* Clone() const override { return new TUTF7Encoding(); }

 protected:
  using TMBCSEncoding::TMBCSEncoding;
};

// Standard UTF-8: decoding fails on invalid input.
class TUTF8Encoding : public TUTF7Encoding {
 public:
  TUTF8Encoding() : TUTF7Encoding(65001, MB_ERR_INVALID_CHARS, 0) {}
  TEncoding* Clone() const override { return new TUTF8Encoding(); }
  int32_t GetMaxByteCount(int32_t CharCount) const override { return (CharCount + 1) * 3; }
  int32_t GetMaxCharCount(int32_t ByteCount) const override { return ByteCount + 1; }
  TBytes GetPreamble() const override { return {0xEF, 0xBB, 0xBF}; }
};

class TUnicodeEncoding : public TEncoding {
 public:
  TUnicodeEncoding() = default;
  using TEncoding::GetBytes;
  int32_t GetByteCount(const Char* Chars, int32_t CharCount) const override;
  int32_t GetBytes(const Char* Chars, int32_t CharCount, uint8_t* Bytes) const override;
  int32_t GetCharCount(const uint8_t* Bytes, int32_t ByteCount) const override;
  int32_t GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars) const override;
  int32_t GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars, std::vector<int32_t>& Replaced) const override;
  int32_t GetMaxByteCount(int32_t CharCount) const override { return (CharCount + 1) * 2; }
  int32_t GetMaxCharCount(int32_t ByteCount) const override { return ByteCount / 2 + ByteCount % 2 + 1; }
  TBytes GetPreamble() const override { return {0xFF, 0xFE}; }
  TEncoding* Clone() const override { return new TUnicodeEncoding(); }
  int32_t CodePage() const override { return 1200; }
  String EncodingName() const override { return u"Unicode (UTF-16LE)"; }

 protected:
  virtual bool BigEndian() const { return false; }
};

class TBigEndianUnicodeEncoding : public TUnicodeEncoding {
 public:
  TBytes GetPreamble() const override { return {0xFE, 0xFF}; }
  TEncoding* Clone() const override { return new TBigEndianUnicodeEncoding(); }
  int32_t CodePage() const override { return 1201; }
  String EncodingName() const override { return u"Unicode (UTF-16BE)"; }

 protected:
  bool BigEndian() const override { return true; }
};

}  // namespace ostrel

namespace ostrel {

// UTF-8 that never fails: invalid or truncated sequences decode to U+FFFD.
class TFixedUTF8Encoding : public TUTF7Encoding {
 public:
  TFixedUTF8Encoding() : TUTF7Encoding(65001, 0, 0) {}
  // A clone is the standard, strict UTF-8 encoding.
  TEncoding* Clone() const override { return new TUTF8Encoding(); }
  int32_t GetMaxByteCount(int32_t CharCount) const override { return (CharCount + 1) * 3; }
  int32_t GetMaxCharCount(int32_t ByteCount) const override { return ByteCount + 1; }
  TBytes GetPreamble() const override { return {0xEF, 0xBB, 0xBF}; }
};

// The encoding's name for a message: "UTF-8", "UTF-16LE", "UTF-16BE", or the code page's
// name ("ISO-8859-1", "ASCII", "CP1252" ...); "UTF-8" for nil.
String TextEncodingName(const TEncoding* Encoding);

// The process-wide tolerant UTF-8 instance; created on first use, never freed.
TEncoding* GetFixedUTF8Encoding();

}  // namespace ostrel
