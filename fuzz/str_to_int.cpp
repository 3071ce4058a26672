// Integer conversion over arbitrary text, as UTF-8 or as raw UTF-16 code units.
//
// Checked against std::from_chars for plain decimal text, and for everything: the 32- and
// 64-bit readings agree (in the low 32 bits for hex, which gives a bit pattern), a value
// read prints and reads back, and the raising and defaulting forms agree with the Try forms.
#include <charconv>
#include <string>

#include "FuzzInput.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

using namespace ostrel;

namespace {

// Spaces, an optional sign and decimal digits: the text from_chars reads, or "" otherwise.
std::string PlainDecimal(StringView S) {
  size_t i = 0;
  while (i < S.size() && S[i] == u' ') ++i;
  std::string text;
  if (i < S.size() && (S[i] == u'-' || S[i] == u'+')) {
    if (S[i] == u'-') text.push_back('-');
    ++i;
  }
  if (i == S.size()) return {};
  for (; i < S.size(); ++i) {
    if (S[i] < u'0' || S[i] > u'9') return {};
    text.push_back(static_cast<char>(S[i]));
  }
  return text;
}

template <class T>
void CheckAgainstFromChars(const std::string& Decimal, bool Ok, T Value) {
  T expected{};
  const auto [end, ec] = std::from_chars(Decimal.data(), Decimal.data() + Decimal.size(), expected);
  const bool fits = ec == std::errc() && end == Decimal.data() + Decimal.size();
  FUZZ_CHECK(Ok == fits);
  if (fits) FUZZ_CHECK(Value == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const bool rawUtf16 = input.Byte() & 1;
  const std::string_view bytes = input.Rest();
  String s;
  if (rawUtf16) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      s.push_back(static_cast<Char>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  } else {
    s = Utf8Decode(bytes);
  }

  int32_t i32 = 0;
  int64_t i64 = 0;
  const bool ok32 = TryStrToInt(s, i32);
  const bool ok64 = TryStrToInt64(s, i64);
  if (ok32) {
    FUZZ_CHECK(ok64 && static_cast<uint32_t>(i64) == static_cast<uint32_t>(i32));
    FUZZ_CHECK(StrToInt(IntToStr(i32)) == i32);
    FUZZ_CHECK(StrToInt(s) == i32 && StrToIntDef(s, i32 ^ 1) == i32);
  } else {
    FUZZ_CHECK(StrToIntDef(s, 7) == 7);
    try {
      StrToInt(s);
      FUZZ_CHECK(!"StrToInt accepted what TryStrToInt refused");
    } catch (const EConvertError& e) {
      FUZZ_CHECK(e.Message() == Format(u"'%s' is not a valid integer value", s));
    }
  }
  if (ok64) {
    FUZZ_CHECK(StrToInt64(IntToStr(i64)) == i64);
    FUZZ_CHECK(StrToInt64Def(s, i64 ^ 1) == i64);
  } else {
    FUZZ_CHECK(StrToInt64Def(s, 7) == 7);
  }

  const std::string decimal = PlainDecimal(s);
  if (!decimal.empty()) {
    CheckAgainstFromChars<int32_t>(decimal, ok32, i32);
    CheckAgainstFromChars<int64_t>(decimal, ok64, i64);
  }
  return 0;
}
