/*
 * Supplies the message texts, the Format engine, integer parsing and printing, case and comparison
 * helpers, and OS error reporting of the run-time layer. FormatV walks the format string once and
 * takes each directive's value from the argument list; the StrToInt family shares one parser,
 * ParseInteger, and differs only in what happens on failure. Failures that throw build their
 * message through Format itself. The string helpers work on single UTF-16 code units and return
 * new strings, leaving their input alone.
 */
#include "rtl/SysUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "rtl/Unicode.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#else
#include <locale.h>
#endif

namespace ostrel {

// The %s and %d in these texts are filled by FormatV, which checks argument types. Changing a
// placeholder's type or order without changing the throwing code would raise a format error in
// place of the intended one.
const char16_t* const SInvalidInteger = u"'%s' is not a valid integer value";
const char16_t* const SParamIsNil = u"Parameter %s cannot be nil";
const char16_t* const SArgumentOutOfRange = u"Argument out of range";
const char16_t* const SListIndexError = u"List index out of bounds (%d)";
const char16_t* const SListCapacityError = u"List capacity out of bounds (%d)";
const char16_t* const SNoMappingForUnicodeCharacter =
    u"No mapping for the Unicode character exists in the target multi-byte code page";
const char16_t* const SFOpenErrorEx = u"Cannot open file \"%s\". %s";
const char16_t* const SFCreateErrorEx = u"Cannot create file \"%s\". %s";
const char16_t* const SReadError = u"Stream read error";
const char16_t* const SWriteError = u"Stream write error";
const char16_t* const SFReadErrorEx = u"Cannot read file \"%s\". %s";
const char16_t* const SFWriteErrorEx = u"Cannot write file \"%s\". %s";
const char16_t* const SInvalidFormat = u"Format '%s' invalid or incompatible with argument";

// ---------------------------------------------------------------------------------------
// Format

namespace {

// Calls Format again to build its own message. That recursion ends because SInvalidFormat holds a
// single %s and gets exactly one string.
[[noreturn]] void FormatError(StringView fmt) { throw EConvertError(Format(SInvalidFormat, String(fmt))); }

String Ascii(const char* s) {
  String r;
  for (; *s; ++s) r.push_back(static_cast<Char>(static_cast<unsigned char>(*s)));
  return r;
}

// Puts a comma wherever a multiple of three integer digits is still to come, and copies sign and
// fraction unchanged. For "-1234567.89", start is 1 and intEnd is 8; after the "1" six digits
// remain, so the result is "-1,234,567.89".
String WithThousands(const String& digits) {
  // digits: optional '-' then integer part, optional fraction
  size_t start = (!digits.empty() && digits[0] == u'-') ? 1 : 0;
  size_t dot = digits.find(u'.');
  size_t intEnd = dot == String::npos ? digits.size() : dot;
  String r = digits.substr(0, start);
  for (size_t i = start; i < intEnd; ++i) {
    r.push_back(digits[i]);
    const size_t remaining = intEnd - i - 1;
    if (remaining > 0 && remaining % 3 == 0) r.push_back(u',');
  }
  r += digits.substr(intEnd);
  return r;
}

}  // namespace

// Copies plain text and expands each directive in the fixed order index, minus sign, width,
// precision, type. Arguments left over at the end are ignored, while a missing one or one of the
// wrong type throws.
String FormatV(StringView fmt, const std::vector<FormatArg>& args) {
  String out;
  out.reserve(fmt.size() + 16);
  size_t argIndex = 0;
  size_t i = 0;
  const size_t n = fmt.size();
  while (i < n) {
    const Char c = fmt[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    const size_t specStart = i;
    ++i;
    if (i >= n) FormatError(fmt);
    if (fmt[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    // Reads either digits or a '*', which takes the number from the next integer argument and so
    // moves argIndex before the value itself is fetched. Returns false when neither is there,
    // leaving value at 0.
    auto readNumber = [&](int64_t& value) -> bool {
      if (i < n && fmt[i] == u'*') {
        ++i;
        if (argIndex >= args.size()) FormatError(fmt);
        const auto* v = std::get_if<int64_t>(&args[argIndex++].Value());
        if (!v) FormatError(fmt);
        value = *v;
        return true;
      }
      bool any = false;
      value = 0;
      while (i < n && fmt[i] >= u'0' && fmt[i] <= u'9') {
        value = value * 10 + (fmt[i] - u'0');
        // Checked after every digit, so a long run of digits cannot overflow value. Numbers that
        // come through '*' do not pass this limit.
        if (value > 100000) FormatError(fmt);
        ++i;
        any = true;
      }
      return any;
    };
    int64_t number = 0;
    bool haveNumber = readNumber(number);
    // The first number is a width unless a colon follows; only then is it an argument index,
    // counted from 0. Later directives go on from there: "%1:s %s" prints arguments 1 and 2. An
    // index out of range is caught by the size check before the argument is read.
    if (haveNumber && i < n && fmt[i] == u':') {
      argIndex = static_cast<size_t>(number);
      ++i;
      haveNumber = readNumber(number);
    }
    bool leftAlign = false;
    if (!haveNumber && i < n && fmt[i] == u'-') {
      leftAlign = true;
      ++i;
      haveNumber = readNumber(number);
    }
    // With -1 for "not given", the padding test at the end never holds. A negative width from '*'
    // likewise adds no padding.
    const int64_t width = haveNumber ? number : -1;
    int64_t precision = -1;
    if (i < n && fmt[i] == u'.') {
      ++i;
      // A dot without a number means precision 0, so "%.f" prints no decimals and "%.s" prints
      // nothing.
      if (!readNumber(precision)) precision = 0;
    }
    if (i >= n) FormatError(fmt);
    // Folds the type letter to lower case, so %D and %d are the same directive.
    const Char type = static_cast<Char>(fmt[i] >= u'A' && fmt[i] <= u'Z' ? fmt[i] + 32 : fmt[i]);
    ++i;
    // Here the message quotes the format only from the failing directive onward, unlike the other
    // errors, which quote it whole.
    if (argIndex >= args.size()) FormatError(fmt.substr(specStart));
    const auto& value = args[argIndex++].Value();
    String text;
    char buf[512];
    switch (type) {
      case u'd':
      case u'u': {
        const auto* v = std::get_if<int64_t>(&value);
        if (!v) FormatError(fmt);
        const bool neg = type == u'd' && *v < 0;
        // %u keeps the low 32 bits, so -1 prints as 4294967295. For a negative %d the magnitude is
        // formed in unsigned arithmetic, because negating the smallest int64_t as a signed value
        // would overflow.
        uint64_t mag = type == u'u' ? static_cast<uint32_t>(*v) : (neg ? 0 - static_cast<uint64_t>(*v) : static_cast<uint64_t>(*v));
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(mag));
        String digits = Ascii(buf);
        // Precision is a minimum digit count and leaves out the sign, which is added afterwards:
        // "%.5d" with -42 gives "-00042".
        if (precision > static_cast<int64_t>(digits.size())) digits.insert(0, static_cast<size_t>(precision) - digits.size(), u'0');
        text = neg ? u"-" + digits : digits;
        break;
      }
      case u'x': {
        const auto* v = std::get_if<int64_t>(&value);
        if (!v) FormatError(fmt);
        // Arguments of every integer type arrive widened to int64_t. Values that fit 32 bits,
        // signed or unsigned, are cut back to 32, so -1 prints as FFFFFFFF and not as sixteen F
        // digits; anything outside that range prints all 64 bits.
        const uint64_t bits = (*v >= INT32_MIN && *v <= UINT32_MAX) ? static_cast<uint32_t>(*v) : static_cast<uint64_t>(*v);
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(bits));
        text = Ascii(buf);
        if (precision > static_cast<int64_t>(text.size())) text.insert(0, static_cast<size_t>(precision) - text.size(), u'0');
        break;
      }
      case u's': {
        const auto* v = std::get_if<String>(&value);
        if (!v) FormatError(fmt);
        // For strings precision is a maximum length in code units: "%.3s" with "abcdef" gives
        // "abc". A negative precision leaves the string whole.
        text = (precision >= 0 && precision < static_cast<int64_t>(v->size())) ? v->substr(0, static_cast<size_t>(precision)) : *v;
        break;
      }
      case u'f':
      case u'e':
      case u'g':
      case u'n':
      case u'm': {
        double d;
        if (const auto* v = std::get_if<double>(&value)) {
          d = *v;
        } else if (const auto* iv = std::get_if<int64_t>(&value)) {
          // Integers are accepted for the floating-point types, so a caller need not convert them
          // first.
          d = static_cast<double>(*iv);
        } else {
          FormatError(fmt);
        }
        // Without a precision, %g uses 15 significant digits and the others 2 decimals.
        const int prec = static_cast<int>(precision >= 0 ? precision : (type == u'g' ? 15 : 2));
        if (type == u'e') {
          std::snprintf(buf, sizeof buf, "%.*E", prec, d);
        } else if (type == u'g') {
          std::snprintf(buf, sizeof buf, "%.*G", prec, d);
        } else {
          std::snprintf(buf, sizeof buf, "%.*f", prec, d);
        }
        text = Ascii(buf);
        // %m is formatted just like %n, with no currency sign.
        if (type == u'n' || type == u'm') text = WithThousands(text);
        break;
      }
      case u'p': {
        const auto* v = std::get_if<const void*>(&value);
        if (!v) FormatError(fmt);
        // Pads with zeros to the full pointer width, 16 digits on a 64-bit platform.
        std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(*v)));
        text = Ascii(buf);
        break;
      }
      default:
        FormatError(fmt);
    }
    // Width is a minimum: longer text is never cut, and shorter text gets blanks on the left
    // unless '-' was given.
    if (width > static_cast<int64_t>(text.size())) {
      const size_t pad = static_cast<size_t>(width) - text.size();
      if (leftAlign) {
        text.append(pad, u' ');
      } else {
        text.insert(0, pad, u' ');
      }
    }
    out += text;
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Integer conversion

String IntToStr(int64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
  return Str(buf);
}

// Pads with zeros up to digits, but a value that needs more keeps them all: 0x1234 with digits 2
// gives "1234".
String IntToHex(uint64_t value, int digits) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
  return Str(buf);
}

namespace {

// Parses with the platform's rules into a magnitude; hex may use the whole unsigned
// range of `bits`, decimal must fit the signed range.
bool ParseInteger(StringView s, int bits, int64_t& result) {
  // Only blanks are skipped here, so a leading tab makes the parse fail, as does a trailing blank,
  // which reaches the digit loop.
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) {
    neg = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < n && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Rejects an empty string as well as a bare sign or hex prefix such as "-", "$" or "0x".
  if (i >= n) return false;
  const uint64_t unsignedMax = bits == 32 ? 0xFFFFFFFFULL : ~0ULL;
  const uint64_t signedMax = bits == 32 ? 0x7FFFFFFFULL : 0x7FFFFFFFFFFFFFFFULL;
  uint64_t mag = 0;
  for (; i < n; ++i) {
    const Char c = s[i];
    unsigned digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (hex && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (hex && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return false;
    }
    const uint64_t base = hex ? 16 : 10;
    // Tests before multiplying, so mag can never exceed unsignedMax and never wraps. Decimal input
    // is held to the narrower signed range after the loop.
    if (mag > (unsignedMax - digit) / base) return false;
    mag = mag * base + digit;
  }
  if (hex) {
    // Hex digits give the bit pattern; a sign negates it.
    uint64_t pattern = mag;
    // Negation wraps within the chosen width. At 32 bits "$FFFFFFFF" gives -1 and "-$FFFFFFFF"
    // gives 1; the mask drops the upper half that the 64-bit subtraction sets.
    if (neg) pattern = (0 - pattern) & unsignedMax;
    result = bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(pattern)))
                        : static_cast<int64_t>(pattern);
    return true;
  }
  if (neg) {
    // The negative side reaches one further than the positive: at 32 bits "-2147483648" is
    // accepted and "2147483648" is not.
    if (mag > signedMax + 1) return false;
    result = static_cast<int64_t>(0 - mag);
  } else {
    if (mag > signedMax) return false;
    result = static_cast<int64_t>(mag);
  }
  return true;
}

}  // namespace

// Leaves value untouched on failure. The narrowing cast loses nothing, since ParseInteger has
// already held the result to 32 bits.
bool TryStrToInt(StringView s, int32_t& value) {
  int64_t r;
  if (!ParseInteger(s, 32, r)) return false;
  value = static_cast<int32_t>(r);
  return true;
}

bool TryStrToInt64(StringView s, int64_t& value) {
  int64_t r;
  if (!ParseInteger(s, 64, r)) return false;
  value = r;
  return true;
}

// Throws EConvertError quoting the input; StrToIntDef is the variant that hands back a default
// instead.
int32_t StrToInt(StringView s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError(Format(SInvalidInteger, String(s)));
  return v;
}

int64_t StrToInt64(StringView s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(Format(SInvalidInteger, String(s)));
  return v;
}

int32_t StrToIntDef(StringView s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(StringView s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---------------------------------------------------------------------------------------
// Strings

String Trim(StringView s) {
  // Everything up to and including the blank counts as white space, so tabs, line breaks and other
  // control characters go too. A string made only of these comes back empty.
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

String TrimLeft(StringView s) {
  size_t b = 0;
  while (b < s.size() && s[b] <= u' ') ++b;
  return String(s.substr(b));
}

String TrimRight(StringView s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= u' ') --e;
  return String(s.substr(0, e));
}

String UpperCase(StringView s) {
  String r(s);
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
  return r;
}

String LowerCase(StringView s) {
  String r(s);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<Char>(c + 32);
  return r;
}

namespace {
#ifndef _WIN32
// Creates the locale once, on first use, and keeps it for the life of the process. If "C.UTF-8"
// does not exist the environment's locale is tried; the result can still be null, which callers
// must check.
locale_t Utf8Locale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}
#endif
}  // namespace

// ASCII is handled without the locale. Surrogates are returned as they are, because half a pair
// has no case of its own, so characters beyond U+FFFF keep their case.
Char AnsiUpperChar(Char c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
#ifdef _WIN32
  wchar_t w = static_cast<wchar_t>(c);
  CharUpperBuffW(&w, 1);
  return static_cast<Char>(w);
#else
  locale_t loc = Utf8Locale();
  if (!loc) return c;
  const wint_t u = towupper_l(static_cast<wint_t>(c), loc);
  return u <= 0xFFFF ? static_cast<Char>(u) : c;  // keep one code unit per code unit
#endif
}

Char AnsiLowerChar(Char c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
#ifdef _WIN32
  wchar_t w = static_cast<wchar_t>(c);
  CharLowerBuffW(&w, 1);
  return static_cast<Char>(w);
#else
  locale_t loc = Utf8Locale();
  if (!loc) return c;
  const wint_t u = towlower_l(static_cast<wint_t>(c), loc);
  return u <= 0xFFFF ? static_cast<Char>(u) : c;
#endif
}

String AnsiUpperCase(StringView s) {
  String r(s);
  for (auto& c : r) c = AnsiUpperChar(c);
  return r;
}

String AnsiLowerCase(StringView s) {
  String r(s);
  for (auto& c : r) c = AnsiLowerChar(c);
  return r;
}

// Compares code unit values and narrows the result to -1, 0 or 1.
int32_t CompareStr(StringView a, StringView b) {
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Folds to upper case, which decides where the characters between 'Z' and 'a' sort: '_' comes
// after "a" here, but before it in CompareStr. When one string is a prefix of the other, the
// shorter comes first.
int32_t CompareText(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    Char x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<Char>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<Char>(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int32_t AnsiCompareText(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const Char x = AnsiUpperChar(a[i]), y = AnsiUpperChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Folding never changes the length, so unequal sizes settle the answer without looking at the
// characters.
bool SameText(StringView a, StringView b) { return a.size() == b.size() && CompareText(a, b) == 0; }

String Copy(StringView s, int32_t index, int32_t count) {
  // A start below 1 is moved to 1 without shortening count, so Copy("abc", -1, 2) gives "ab".
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<size_t>(index) > s.size()) return String();
  const size_t start = static_cast<size_t>(index - 1);
  return String(s.substr(start, std::min(static_cast<size_t>(count), s.size() - start)));
}

int32_t Pos(StringView sub, StringView s) {
  // An empty search string counts as absent; find would otherwise report a match at the start.
  if (sub.empty()) return 0;
  const size_t p = s.find(sub);
  return p == StringView::npos ? 0 : static_cast<int32_t>(p + 1);
}

// ---------------------------------------------------------------------------------------
// OS errors

String SysErrorMessage(int32_t errorCode) {
#ifdef _WIN32
  wchar_t* msg = nullptr;
  // The system allocates the buffer, hence the LocalFree below. Inserts are ignored because no
  // arguments are passed for placeholders in the message. If the call fails, msg stays null and
  // the result is empty.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 static_cast<DWORD>(errorCode), 0, reinterpret_cast<LPWSTR>(&msg), 0, nullptr);
  String r = msg ? String(reinterpret_cast<const Char*>(msg)) : String();
  LocalFree(msg);
  // System messages usually end in a line break, which would otherwise land inside the caller's
  // text.
  return TrimRight(r);
#else
  char buf[256];
  // The returned pointer must be used rather than buf, since this form may return a fixed string
  // and leave buf unwritten.
  const char* text = strerror_r(errorCode, buf, sizeof buf);  // GNU form
  return Utf8Decode(text ? text : "");
#endif
}

int32_t GetLastError() {
#ifdef _WIN32
  // The leading :: picks the Windows function; without it this function would call itself.
  return static_cast<int32_t>(::GetLastError());
#else
  return errno;
#endif
}

// Reads the code first and passes it on as a value, so that building the message cannot change
// which error is reported.
void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(int32_t errorCode) {
  throw EOSError(Format(u"System Error.  Code: %d.\n%s", errorCode, SysErrorMessage(errorCode)), errorCode);
}

}  // namespace ostrel
