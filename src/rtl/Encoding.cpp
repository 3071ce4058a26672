#include "rtl/Encoding.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#else
#include <iconv.h>
#include <langinfo.h>
#include <clocale>
#include <cerrno>
#endif

namespace ostrel {

// ---------------------------------------------------------------------------------------
// TEncoding

TBytes TEncoding::GetBytes(StringView S) const {
  // The bound avoids a counting pass: one "é" in UTF-8 reserves (1 + 1) * 3 = 6 bytes, and the
  // resize below leaves the 2 that were written.
  TBytes out(static_cast<size_t>(GetMaxByteCount(static_cast<int32_t>(S.size()))));
  const int32_t n = GetBytes(S.data(), static_cast<int32_t>(S.size()), out.data());
  out.resize(static_cast<size_t>(n));
  return out;
}

void TEncoding::GetBytesAppend(StringView S, std::string& Out) const {
  const size_t start = Out.size();
  // Grows Out by the worst case and encodes straight into its tail, so no temporary is needed and
  // the bytes before start stay as they were.
  Out.resize(start + static_cast<size_t>(GetMaxByteCount(static_cast<int32_t>(S.size()))));
  const int32_t n = GetBytes(S.data(), static_cast<int32_t>(S.size()), reinterpret_cast<uint8_t*>(Out.data() + start));
  Out.resize(start + static_cast<size_t>(n));
}

int32_t TEncoding::GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars, std::vector<int32_t>& Replaced) const {
  const int32_t n = GetChars(Bytes, ByteCount, Chars);
  for (int32_t i = 0; i < n; ++i)
    if (Chars[i] == kReplacementChar) Replaced.push_back(i);
  return n;
}

String TEncoding::GetString(const TBytes& Bytes) const {
  return GetString(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

// Decodes every byte it is given; a preamble is not looked for here, so the caller first skips the
// length GetBufferEncoding reports. An exception from a strict encoding's GetChars passes through
// to the caller.
String TEncoding::GetString(const uint8_t* Bytes, int32_t ByteCount) const {
  if (ByteCount <= 0) return String();
  String out(static_cast<size_t>(GetMaxCharCount(ByteCount)), u'\0');
  const int32_t n = GetChars(Bytes, ByteCount, out.data());
  out.resize(static_cast<size_t>(n));
  return out;
}

namespace {

// Returns the slot's instance, creating it on first use without a lock. Threads that race may each
// build a T, but one pointer is published and all of them return that one.
template <typename T>
TEncoding* SharedInstance(std::atomic<TEncoding*>& slot) {
  // Acquire pairs with the release half of the exchange below: a thread that sees the pointer also
  // sees the finished object behind it.
  TEncoding* current = slot.load(std::memory_order_acquire);
  if (current) return current;
  auto* fresh = new T();
  TEncoding* expected = nullptr;
  if (slot.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return fresh;
  delete fresh;  // another thread won the race
  // The failed exchange has stored the winner's pointer in expected.
  return expected;
}

// Constant-initialized to null, so the accessors already work while other static objects are being
// constructed.
std::atomic<TEncoding*> gUTF8{nullptr};
std::atomic<TEncoding*> gUnicode{nullptr};
std::atomic<TEncoding*> gBigEndianUnicode{nullptr};
std::atomic<TEncoding*> gANSI{nullptr};
std::atomic<TEncoding*> gFixedUTF8{nullptr};

// The base's default constructor supplies the system code page. Clone is inherited and yields a
// plain TMBCSEncoding, which is not a shared instance and so can be freed.
class TAnsiEncoding : public TMBCSEncoding {
 public:
  TAnsiEncoding() = default;
};

}  // namespace

TEncoding* TEncoding::UTF8() { return SharedInstance<TUTF8Encoding>(gUTF8); }
TEncoding* TEncoding::Unicode() { return SharedInstance<TUnicodeEncoding>(gUnicode); }
TEncoding* TEncoding::BigEndianUnicode() { return SharedInstance<TBigEndianUnicodeEncoding>(gBigEndianUnicode); }
TEncoding* TEncoding::ANSI() { return SharedInstance<TAnsiEncoding>(gANSI); }
TEncoding* TEncoding::Default() { return GetFixedUTF8Encoding(); }
TEncoding* GetFixedUTF8Encoding() { return SharedInstance<TFixedUTF8Encoding>(gFixedUTF8); }

// Compares addresses, not kinds: a separately created TUTF8Encoding is not standard. Slots still
// empty hold null, which the first test keeps from matching, and nothing is created by asking.
bool TEncoding::IsStandardEncoding(const TEncoding* AEncoding) {
  return AEncoding != nullptr &&
         (AEncoding == gUTF8.load() || AEncoding == gUnicode.load() || AEncoding == gBigEndianUnicode.load() ||
          AEncoding == gANSI.load() || AEncoding == gFixedUTF8.load());
}

void TEncoding::FreeEncoding(TEncoding* AEncoding) {
  if (!IsStandardEncoding(AEncoding)) delete AEncoding;
}

int32_t TEncoding::GetBufferEncoding(const uint8_t* Buffer, int32_t Count, TEncoding*& AEncoding,
                                     TEncoding* ADefaultEncoding) {
  // The length is tested before memcmp, so a short or empty buffer is never read past its end. An
  // empty preamble counts as no match.
  auto matches = [&](const TBytes& preamble) {
    return !preamble.empty() && Count >= static_cast<int32_t>(preamble.size()) &&
           std::memcmp(Buffer, preamble.data(), preamble.size()) == 0;
  };
  if (AEncoding == nullptr) {
    static const TBytes utf8 = {0xEF, 0xBB, 0xBF}, le = {0xFF, 0xFE}, be = {0xFE, 0xFF};
    if (matches(utf8)) {
      AEncoding = UTF8();
    } else if (matches(le)) {
      AEncoding = Unicode();
    } else if (matches(be)) {
      AEncoding = BigEndianUnicode();
    } else {
      // None of the three marks was found, so there is nothing to skip, whichever encoding is
      // chosen.
      AEncoding = ADefaultEncoding ? ADefaultEncoding : Default();
      return 0;
    }
  }
  // An encoding the caller passed in is kept even if the buffer starts with another one's mark;
  // only its own preamble is skipped.
  const TBytes preamble = AEncoding->GetPreamble();
  return matches(preamble) ? static_cast<int32_t>(preamble.size()) : 0;
}

// ---------------------------------------------------------------------------------------
// TMBCSEncoding

namespace {

#ifndef _WIN32
// The system code page: the locale's codeset; the C/POSIX locale counts as UTF-8.
std::string SystemCodeset() {
  // Worked out once, because setlocale changes the state of the whole process; later calls reuse
  // the stored name.
  static const std::string codeset = [] {
    const char* saved = std::setlocale(LC_CTYPE, nullptr);
    // Copied, since the next setlocale call may overwrite the string that saved points to. The
    // codeset name is copied for the same reason before the locale is restored.
    std::string savedName = saved ? saved : "C";
    std::setlocale(LC_CTYPE, "");
    const char* cs = nl_langinfo(CODESET);
    std::string name = cs ? cs : "";
    std::setlocale(LC_CTYPE, savedName.c_str());
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "UTF-8" || name == "utf8")
      return std::string("UTF-8");
    return name;
  }();
  return codeset;
}

int32_t CodePageOfCharset(const std::string& name) {
  if (name == "UTF-8") return 65001;
  if (name.rfind("ISO-8859-", 0) == 0) {
    const int part = std::atoi(name.c_str() + 9);
    if (part >= 1 && part <= 16 && part != 12) return 28590 + part;
  }
  if (name.rfind("CP", 0) == 0) return std::atoi(name.c_str() + 2);
  return 0;
}

std::string CharsetOfCodePage(int32_t cp) {
  switch (cp) {
    case 65001: return "UTF-8";
    case 65000: return "UTF-7";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    default:
      if (cp >= 28591 && cp <= 28606 && cp != 28602) return "ISO-8859-" + std::to_string(cp - 28590);
      return "CP" + std::to_string(cp);
  }
}

// iconv conversion into a growable buffer; invalid input is replaced, never an error. Where
// Replaced is given, the index of each replacement goes there.
std::u16string IconvDecode(const std::string& charset, const uint8_t* bytes, size_t n,
                           std::vector<int32_t>* Replaced = nullptr) {
  std::u16string out;
  iconv_t cd = iconv_open("UTF-16LE", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      if (bytes[i] >= 0x80 && Replaced) Replaced->push_back(static_cast<int32_t>(out.size()));
      out.push_back(bytes[i] < 0x80 ? bytes[i] : kReplacementChar);
    }
    return out;
  }
  std::string buf(n * 4 + 8, '\0');
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  size_t inLeft = n;
  char* outp = buf.data();
  size_t outLeft = buf.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
      if (errno == EILSEQ || errno == EINVAL) {
        ++in;
        --inLeft;
        if (Replaced && outLeft >= 2) Replaced->push_back(static_cast<int32_t>((buf.size() - outLeft) / 2));
        if (outLeft >= 2) {
          *outp++ = static_cast<char>(0xFD);
          *outp++ = static_cast<char>(0xFF);
          outLeft -= 2;
        }
      } else {
        break;
      }
    }
  }
  iconv_close(cd);
  const size_t produced = (buf.size() - outLeft) / 2;
  out.resize(produced);
  std::memcpy(out.data(), buf.data(), produced * 2);
  return out;
}

std::string IconvEncode(const std::string& charset, const Char* chars, size_t n) {
  std::string out;
  // TRANSLIT lets iconv approximate a character the target charset lacks before it reports an
  // error. The input is read as UTF-16LE straight from memory, which presumes a little-endian
  // host.
  iconv_t cd = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (size_t i = 0; i < n; ++i) out.push_back(chars[i] < 0x80 ? static_cast<char>(chars[i]) : '?');
    return out;
  }
  std::string buf(n * 8 + 8, '\0');
  char* in = const_cast<char*>(reinterpret_cast<const char*>(chars));
  size_t inLeft = n * 2;
  char* outp = buf.data();
  size_t outLeft = buf.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
      // Skips one UTF-16 unit, two bytes, and writes one question mark. A surrogate pair that
      // iconv rejects therefore gives two: its second half fails on its own in the next round.
      if ((errno == EILSEQ || errno == EINVAL) && inLeft >= 2) {
        in += 2;
        inLeft -= 2;
        if (outLeft >= 1) {
          *outp++ = '?';
          --outLeft;
        }
      } else {
        break;
      }
    }
  }
  iconv_close(cd);
  out.assign(buf.data(), buf.size() - outLeft);
  return out;
}
#endif

[[noreturn]] void RaiseNoMapping() { throw EEncodingError(SNoMappingForUnicodeCharacter); }

}  // namespace

TMBCSEncoding::TMBCSEncoding()
#ifdef _WIN32
    : TMBCSEncoding(static_cast<int32_t>(GetACP()), 0, 0) {
}
#else
    : TMBCSEncoding(CodePageOfCharset(SystemCodeset()), 0, 0) {
  // Replaces the name the delegated constructor derived from the number. For a codeset
  // CodePageOfCharset does not know, that would be "CP0", which says nothing about the locale.
  FCharsetName = SystemCodeset();
}
#endif

TMBCSEncoding::TMBCSEncoding(int32_t ACodePage, uint32_t MBToWCharFlags, uint32_t WCharToMBFlags)
    : FCodePage(ACodePage), FMBToWCharFlags(MBToWCharFlags), FWCharToMBFlags(WCharToMBFlags) {
#ifndef _WIN32
  FCharsetName = CharsetOfCodePage(ACodePage);
#endif
  FIsSingleByte = ACodePage != 65001 && ACodePage != 65000 && GetMaxByteCount(1) <= 2;
}

TMBCSEncoding::~TMBCSEncoding() = default;

TEncoding* TMBCSEncoding::Clone() const {
  auto* e = new TMBCSEncoding(FCodePage, FMBToWCharFlags, FWCharToMBFlags);
  // The number alone may not lead back to the name, as with a system codeset whose code page is 0,
  // so the name is copied too.
  e->FCharsetName = FCharsetName;
  return e;
}

String TMBCSEncoding::EncodingName() const {
#ifdef _WIN32
  return u"CP" + IntToStr(FCodePage);
#else
  return Utf8Decode(FCharsetName);
#endif
}

bool TMBCSEncoding::Available() const {
  // UTF-8 is converted by the library's own routines and needs no system support; other code pages
  // are probed by asking the system.
  if (IsUTF8()) return true;
#ifdef _WIN32
  return IsValidCodePage(static_cast<UINT>(FCodePage)) != 0;
#else
  iconv_t cd = iconv_open("UTF-16LE", FCharsetName.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
#endif
}

int32_t TMBCSEncoding::GetMaxByteCount(int32_t CharCount) const {
  // Three bytes per UTF-16 unit are enough for UTF-8: a surrogate pair takes four bytes but counts
  // as two units. The added one keeps the bound above zero for empty text.
  if (IsUTF8()) return (CharCount + 1) * 3;
  return (CharCount + 1) * 4;
}

int32_t TMBCSEncoding::GetMaxCharCount(int32_t ByteCount) const { return ByteCount + 1; }

int32_t TMBCSEncoding::GetByteCount(const Char* Chars, int32_t CharCount) const {
  // The Windows call reports a length of 0 as an error and takes -1 as null-terminated text, so
  // neither may reach it.
  if (CharCount <= 0) return 0;
  if (IsUTF8()) return static_cast<int32_t>(Utf8LengthOfUtf16(Chars, static_cast<size_t>(CharCount)));
#ifdef _WIN32
  return WideCharToMultiByte(FCodePage, FWCharToMBFlags, reinterpret_cast<LPCWCH>(Chars), CharCount, nullptr, 0,
                             nullptr, nullptr);
#else
  // iconv has no counting mode, so the text is converted in full and the result dropped; counting
  // costs as much as encoding.
  return static_cast<int32_t>(IconvEncode(FCharsetName, Chars, static_cast<size_t>(CharCount)).size());
#endif
}

int32_t TMBCSEncoding::GetBytes(const Char* Chars, int32_t CharCount, uint8_t* Bytes) const {
  if (CharCount <= 0) return 0;
  if (IsUTF8()) return static_cast<int32_t>(Utf16ToUtf8(Chars, static_cast<size_t>(CharCount), Bytes));
#ifdef _WIN32
  // The API is told that Bytes holds GetMaxByteCount(CharCount) bytes, so the caller must provide
  // that many, not just the expected length.
  return WideCharToMultiByte(FCodePage, FWCharToMBFlags, reinterpret_cast<LPCWCH>(Chars), CharCount,
                             reinterpret_cast<LPSTR>(Bytes), GetMaxByteCount(CharCount), nullptr, nullptr);
#else
  const std::string s = IconvEncode(FCharsetName, Chars, static_cast<size_t>(CharCount));
  std::memcpy(Bytes, s.data(), s.size());
  return static_cast<int32_t>(s.size());
#endif
}

int32_t TMBCSEncoding::GetCharCount(const uint8_t* Bytes, int32_t ByteCount) const {
  if (ByteCount <= 0) return 0;
  if (IsUTF8()) {
    const ptrdiff_t n = Utf16LengthOfUtf8(Bytes, static_cast<size_t>(ByteCount), StrictDecode());
    // A negative count reports invalid input, which becomes an exception here.
    if (n < 0) RaiseNoMapping();
    return static_cast<int32_t>(n);
  }
#ifdef _WIN32
  const int n = MultiByteToWideChar(FCodePage, FMBToWCharFlags, reinterpret_cast<LPCCH>(Bytes), ByteCount, nullptr, 0);
  // ByteCount is above zero here, so a result of 0 can only mean failure.
  if (n == 0) RaiseNoMapping();
  return n;
#else
  return static_cast<int32_t>(IconvDecode(FCharsetName, Bytes, static_cast<size_t>(ByteCount)).size());
#endif
}

int32_t TMBCSEncoding::GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars) const {
  if (ByteCount <= 0) return 0;
  if (IsUTF8()) {
    const ptrdiff_t n = Utf8ToUtf16(Bytes, static_cast<size_t>(ByteCount), Chars, StrictDecode());
    if (n < 0) RaiseNoMapping();
    return static_cast<int32_t>(n);
  }
#ifdef _WIN32
  const int n = MultiByteToWideChar(FCodePage, FMBToWCharFlags, reinterpret_cast<LPCCH>(Bytes), ByteCount,
                                    reinterpret_cast<LPWSTR>(Chars), GetMaxCharCount(ByteCount));
  if (n == 0) RaiseNoMapping();
  return n;
#else
  // Invalid input comes back as U+FFFD and raises nothing, so on this path the decode flags have
  // no effect.
  const std::u16string s = IconvDecode(FCharsetName, Bytes, static_cast<size_t>(ByteCount));
  std::memcpy(Chars, s.data(), s.size() * 2);
  return static_cast<int32_t>(s.size());
#endif
}

int32_t TMBCSEncoding::GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars,
                                std::vector<int32_t>& Replaced) const {
  if (ByteCount <= 0) return 0;
  if (IsUTF8()) {
    const int32_t n = GetChars(Bytes, ByteCount, Chars);
    FindUtf8Replacements(Bytes, static_cast<size_t>(ByteCount), Replaced);
    return n;
  }
#ifdef _WIN32
  // The system does not say where it replaced: only whether the input was valid.
  if (MultiByteToWideChar(FCodePage, MB_ERR_INVALID_CHARS, reinterpret_cast<LPCCH>(Bytes), ByteCount, nullptr, 0) != 0)
    return GetChars(Bytes, ByteCount, Chars);
  return TEncoding::GetChars(Bytes, ByteCount, Chars, Replaced);
#else
  const std::u16string s = IconvDecode(FCharsetName, Bytes, static_cast<size_t>(ByteCount), &Replaced);
  std::memcpy(Chars, s.data(), s.size() * 2);
  return static_cast<int32_t>(s.size());
#endif
}

// ---------------------------------------------------------------------------------------
// UTF-16

int32_t TUnicodeEncoding::GetByteCount(const Char*, int32_t CharCount) const { return CharCount * 2; }

// Writes each unit byte by byte, so the result does not depend on the host's byte order: U+20AC
// becomes AC 20, or 20 AC when BigEndian() is true. Surrogates are copied unchecked, paired or
// not.
int32_t TUnicodeEncoding::GetBytes(const Char* Chars, int32_t CharCount, uint8_t* Bytes) const {
  const bool be = BigEndian();
  for (int32_t i = 0; i < CharCount; ++i) {
    const uint16_t c = Chars[i];
    Bytes[2 * i + (be ? 1 : 0)] = static_cast<uint8_t>(c & 0xFF);
    Bytes[2 * i + (be ? 0 : 1)] = static_cast<uint8_t>(c >> 8);
  }
  return CharCount * 2;
}

int32_t TUnicodeEncoding::GetCharCount(const uint8_t*, int32_t ByteCount) const {
  // A dangling odd byte becomes one replacement character.
  return ByteCount / 2 + ByteCount % 2;
}

// Rebuilds units from byte pairs, so Bytes needs no alignment. Five bytes give two units and one
// U+FFFD, three in all, the same number GetCharCount reports.
int32_t TUnicodeEncoding::GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars) const {
  const bool be = BigEndian();
  const int32_t pairs = ByteCount / 2;
  for (int32_t i = 0; i < pairs; ++i) {
    const uint8_t a = Bytes[2 * i], b = Bytes[2 * i + 1];
    Chars[i] = be ? static_cast<Char>((a << 8) | b) : static_cast<Char>((b << 8) | a);
  }
  if (ByteCount % 2) Chars[pairs] = kReplacementChar;
  return pairs + ByteCount % 2;
}

int32_t TUnicodeEncoding::GetChars(const uint8_t* Bytes, int32_t ByteCount, Char* Chars,
                                   std::vector<int32_t>& Replaced) const {
  const int32_t n = GetChars(Bytes, ByteCount, Chars);
  const int32_t units = ByteCount / 2;
  for (int32_t i = 0; i < units; ++i) {
    const Char c = Chars[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c <= 0xDBFF && i + 1 < units && Chars[i + 1] >= 0xDC00 && Chars[i + 1] <= 0xDFFF) {
      ++i;  // a pair
      continue;
    }
    Replaced.push_back(i);
  }
  if (ByteCount % 2) Replaced.push_back(units);  // the odd last byte
  return n;
}

String TextEncodingName(const TEncoding* Encoding) {
  if (Encoding == nullptr) return u"UTF-8";
  switch (Encoding->CodePage()) {
    case 65001: return u"UTF-8";
    case 1200: return u"UTF-16LE";
    case 1201: return u"UTF-16BE";
    default: return Encoding->EncodingName();
  }
}

}  // namespace ostrel
