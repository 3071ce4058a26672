#pragma once
// Message texts, formatting, integer conversion and string helpers of the run-time layer.
#include <cstdint>
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/Types.h"

namespace ostrel {

// Platform message texts.
extern const char16_t* const SInvalidInteger;          // '%s' is not a valid integer value
extern const char16_t* const SParamIsNil;              // Parameter %s cannot be nil
extern const char16_t* const SArgumentOutOfRange;      // Argument out of range
extern const char16_t* const SListIndexError;          // List index out of bounds (%d)
extern const char16_t* const SListCapacityError;       // List capacity out of bounds (%d)
extern const char16_t* const SNoMappingForUnicodeCharacter;
extern const char16_t* const SFOpenErrorEx;            // Cannot open file "%s". %s
extern const char16_t* const SFCreateErrorEx;          // Cannot create file "%s". %s
extern const char16_t* const SReadError;               // Stream read error
extern const char16_t* const SWriteError;              // Stream write error
extern const char16_t* const SFReadErrorEx;            // Cannot read file "%s". %s
extern const char16_t* const SFWriteErrorEx;           // Cannot write file "%s". %s
extern const char16_t* const SInvalidFormat;           // Format '%s' invalid or incompatible with argument

// One argument of Format: an integer, a floating-point number, a string or a pointer.
class FormatArg {
 public:
  template <typename T>
    requires std::is_integral_v<T>
  FormatArg(T v) : FValue(static_cast<int64_t>(v)) {}
  FormatArg(double v) : FValue(v) {}
  FormatArg(long double v) : FValue(static_cast<double>(v)) {}
  FormatArg(const String& v) : FValue(v) {}
  FormatArg(const char16_t* v) : FValue(String(v)) {}
  FormatArg(const void* v) : FValue(v) {}
  const std::variant<int64_t, double, String, const void*>& Value() const { return FValue; }

 private:
  std::variant<int64_t, double, String, const void*> FValue;
};

// Format with the directives %[index:][-][width][.prec]type, type one of d u x s f e g n p m,
// and %%. A mismatch raises EConvertError.
String FormatV(StringView fmt, const std::vector<FormatArg>& args);
template <typename... Args>
String Format(StringView fmt, const Args&... args) {
  return FormatV(fmt, std::vector<FormatArg>{FormatArg(args)...});
}

String IntToStr(int64_t value);
String IntToHex(uint64_t value, int digits);
// Platform integer conversion: leading blanks, optional sign, decimal digits or hex digits
// after $, x, X, 0x or 0X; nothing may follow; the value must fit the type (hex may use
// the full unsigned range and wraps).
bool TryStrToInt(StringView s, int32_t& value);
bool TryStrToInt64(StringView s, int64_t& value);
int32_t StrToInt(StringView s);
int64_t StrToInt64(StringView s);
int32_t StrToIntDef(StringView s, int32_t def);
int64_t StrToInt64Def(StringView s, int64_t def);

String Trim(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);
String UpperCase(StringView s);   // ASCII letters only
String LowerCase(StringView s);   // ASCII letters only
String AnsiUpperCase(StringView s);  // locale-aware, one code unit to one
String AnsiLowerCase(StringView s);
Char AnsiUpperChar(Char c);
Char AnsiLowerChar(Char c);
int32_t CompareStr(StringView a, StringView b);
int32_t CompareText(StringView a, StringView b);      // ASCII case-insensitive
int32_t AnsiCompareText(StringView a, StringView b);  // locale-aware case-insensitive
bool SameText(StringView a, StringView b);
// Substring in the platform's manner: 1-based start, clipped to the string.
String Copy(StringView s, int32_t index, int32_t count);
int32_t Pos(StringView sub, StringView s);  // 1-based, 0 when absent

// Text of an OS error code (errno on POSIX).
String SysErrorMessage(int32_t errorCode);
int32_t GetLastError();
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(int32_t errorCode);

}  // namespace ostrel
