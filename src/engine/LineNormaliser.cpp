#include "engine/LineNormaliser.h"

#include <algorithm>

#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#else
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>
#endif

namespace ostrel {

namespace {

// Every code point with the White_Space property (Unicode's PropList.txt; stable since 6.3):
// all of them in the Basic Multilingual Plane, so a UTF-16 unit is judged alone.
constexpr uint32_t kWhiteSpace[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0,
                                    0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
                                    0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

inline bool IsAsciiSpace(uint32_t c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }

template <typename TUnit>
bool AllAscii(const TUnit* S, size_t N) {
  for (size_t i = 0; i < N; ++i)
    if (static_cast<uint32_t>(S[i]) >= 0x80) return false;
  return true;
}

template <typename TView>
TView TrimmedAscii(TView S) {
  size_t first = 0, last = S.size();
  while (first < last && IsAsciiSpace(static_cast<uint8_t>(S[first]))) ++first;
  while (last > first && IsAsciiSpace(static_cast<uint8_t>(S[last - 1]))) --last;
  return S.substr(first, last - first);
}

template <typename TView>
bool HasAsciiUpper(TView S) {
  return std::any_of(S.begin(), S.end(), [](auto c) { return c >= 'A' && c <= 'Z'; });
}

template <typename TString>
void LowerAscii(TString& S) {
  for (auto& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<typename TString::value_type>(c + ('a' - 'A'));
}

StringView TrimmedUnicode(StringView S) {
  size_t first = 0, last = S.size();
  while (first < last && IsUnicodeWhiteSpace(S[first])) ++first;
  while (last > first && IsUnicodeWhiteSpace(S[last - 1])) --last;
  return S.substr(first, last - first);
}

[[noreturn]] void RaiseUnicodeError(const char16_t* What, const String& Detail) {
  throw Exception(String(What) + u" failed: " + Detail);
}

#ifdef _WIN32
const wchar_t* Wide(const Char* S) { return reinterpret_cast<const wchar_t*>(S); }
wchar_t* Wide(Char* S) { return reinterpret_cast<wchar_t*>(S); }

void LowerCase(StringView S, String& Out) {
  const auto n = static_cast<int>(S.size());
  const DWORD flags = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
  const int size = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, Wide(S.data()), n, nullptr, 0, nullptr, nullptr, 0);
  if (size <= 0) RaiseUnicodeError(u"Lower-casing", SysErrorMessage(static_cast<int32_t>(GetLastError())));
  Out.resize(static_cast<size_t>(size));
  const int got = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, Wide(S.data()), n, Wide(Out.data()), size, nullptr,
                                nullptr, 0);
  if (got <= 0) RaiseUnicodeError(u"Lower-casing", SysErrorMessage(static_cast<int32_t>(GetLastError())));
  Out.resize(static_cast<size_t>(got));
}

void Compose(StringView S, String& Out) {
  const auto n = static_cast<int>(S.size());
  int size = NormalizeString(NormalizationC, Wide(S.data()), n, nullptr, 0);
  // The first answer is an estimate: grown until the text fits.
  for (int attempt = 0; attempt < 10 && size > 0; ++attempt) {
    Out.resize(static_cast<size_t>(size));
    const int got = NormalizeString(NormalizationC, Wide(S.data()), n, Wide(Out.data()), size);
    if (got > 0) {
      Out.resize(static_cast<size_t>(got));
      return;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    size = -got;
  }
  RaiseUnicodeError(u"Unicode normalisation", SysErrorMessage(static_cast<int32_t>(GetLastError())));
}
#else
// Runs Call(buffer, capacity, status) until the buffer is large enough.
template <typename TCall>
void IntoString(String& Out, size_t Guess, const char16_t* What, TCall&& Call) {
  Out.resize(std::max<size_t>(Guess, 1));
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = Call(Out.data(), static_cast<int32_t>(Out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      Out.resize(static_cast<size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) RaiseUnicodeError(What, Utf8Decode(u_errorName(status)));
    Out.resize(static_cast<size_t>(n));
    return;
  }
}

void LowerCase(StringView S, String& Out) {
  IntoString(Out, S.size() + 8, u"Lower-casing", [&](UChar* To, int32_t Capacity, UErrorCode* Status) {
    // "" is the root locale: no language's special rules.
    return u_strToLower(To, Capacity, S.data(), static_cast<int32_t>(S.size()), "", Status);
  });
}

void Compose(StringView S, String& Out) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) RaiseUnicodeError(u"Unicode normalisation", Utf8Decode(u_errorName(status)));
  IntoString(Out, S.size() + 8, u"Unicode normalisation", [&](UChar* To, int32_t Capacity, UErrorCode* Status) {
    return unorm2_normalize(nfc, S.data(), static_cast<int32_t>(S.size()), To, Capacity, Status);
  });
}
#endif

}  // namespace

bool IsUnicodeWhiteSpace(uint32_t CodePoint) {
  if (CodePoint <= 0x20) return IsAsciiSpace(CodePoint);
  return std::binary_search(std::begin(kWhiteSpace), std::end(kWhiteSpace), CodePoint);
}

StringView TLineNormaliser::Normalise(StringView S) {
  if (AllAscii(S.data(), S.size())) {
    // Lower-casing ASCII gives ASCII, which is composed already.
    if (FNormalisation.Trim) S = TrimmedAscii(S);
    if (!FNormalisation.Lower || !HasAsciiUpper(S)) return S;
    FLower.assign(S);
    LowerAscii(FLower);
    return FLower;
  }
  if (FNormalisation.Trim) S = TrimmedUnicode(S);
  if (S.empty()) return S;
  if (FNormalisation.Lower) {
    LowerCase(S, FLower);
    S = FLower;
  }
  if (FNormalisation.Nfc) {
    Compose(S, FComposed);
    S = FComposed;
  }
  return S;
}

std::string_view TLineNormaliser::NormaliseUtf8(std::string_view S) {
  if (AllAscii(S.data(), S.size())) {
    if (FNormalisation.Trim) S = TrimmedAscii(S);
    if (!FNormalisation.Lower || !HasAsciiUpper(S)) return S;
    FBytes.assign(S);
    LowerAscii(FBytes);
    return FBytes;
  }
  FDecoded.resize(S.size());
  const ptrdiff_t n = Utf8ToUtf16(reinterpret_cast<const uint8_t*>(S.data()), S.size(), FDecoded.data());
  FDecoded.resize(static_cast<size_t>(n));
  const StringView text = Normalise(FDecoded);
  FBytes.clear();
  Utf8EncodeAppend(text, FBytes);
  return FBytes;
}

}  // namespace ostrel
