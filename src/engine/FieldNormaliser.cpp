#include "engine/FieldNormaliser.h"

#include "rtl/Unicode.h"
#include "textio/ByteLineScanner.h"

#ifndef _WIN32
#include <unicode/uchar.h>
#else
#include "rtl/WindowsApi.h"
#endif

namespace ostrel {

namespace {

// The next code point of well-formed UTF-8 at S[I], I moved past it.
uint32_t NextCodePoint(std::string_view S, size_t& I) {
  const auto b = static_cast<uint8_t>(S[I]);
  const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
  for (size_t k = 1; k < n && I + k < S.size(); ++k) c = (c << 6) | (static_cast<uint8_t>(S[I + k]) & 0x3F);
  I += n;
  return c;
}

bool IsPunctuation(uint32_t c) {
#ifndef _WIN32
  return u_ispunct(static_cast<UChar32>(c)) != 0;
#else
  // The system's character types know the punctuation of the Basic Multilingual Plane.
  if (c > 0xFFFF) return false;
  const wchar_t w = static_cast<wchar_t>(c);
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &w, 1, &type) && (type & C1_PUNCT) != 0;
#endif
}

bool IsGmail(std::string_view Domain) { return Domain == "gmail.com" || Domain == "googlemail.com"; }

}  // namespace

TFieldNormaliser::TFieldNormaliser(TFieldKind Kind, const TFieldRules& Rules, const String& Region)
    : FKind(Kind), FRules(Rules), FText(Rules.Text), FTrim(TNormalisation{true, false, false}), FPhone(Region) {}

TFieldCheck TFieldNormaliser::Normalise(std::string_view Value, std::string_view& Result) {
  if (!IsValidUtf8(reinterpret_cast<const uint8_t*>(Value.data()), Value.size())) {
    FDecoded = Utf8Encode(Utf8Decode(Value));
    Value = FDecoded;
  }
  TFieldCheck check = TFieldCheck::Valid;
  switch (FKind) {
    case TFieldKind::Email: check = Email(Value, Result); break;
    case TFieldKind::Phone: check = Phone(Value, Result); break;
    case TFieldKind::Name: check = Name(Value, Result); break;
    case TFieldKind::Country: {
      Result = FTrim.NormaliseUtf8(Value);
      const bool letters = Result.size() == 2 && ((Result[0] | 0x20) >= 'a' && (Result[0] | 0x20) <= 'z') &&
                           ((Result[1] | 0x20) >= 'a' && (Result[1] | 0x20) <= 'z');
      check = letters ? TFieldCheck::Valid : TFieldCheck::Invalid;
      break;
    }
    case TFieldKind::Plain:
    case TFieldKind::Kept:
      Result = FRules.Text.Any() ? FText.NormaliseUtf8(Value) : Value;
      break;
  }
  return Result.empty() ? TFieldCheck::Empty : check;
}

TFieldCheck TFieldNormaliser::Email(std::string_view Value, std::string_view& Result) {
  const std::string_view text = FRules.Text.Any() ? FText.NormaliseUtf8(Value) : Value;
  const size_t at = text.find('@');
  const bool valid = at != std::string_view::npos && text.find('@', at + 1) == std::string_view::npos &&
                     text.find('.', at + 1) != std::string_view::npos;
  if (at == std::string_view::npos || !(FRules.GmailDots || FRules.PlusSuffix || FRules.GmailPlusSuffix)) {
    Result = text;
    return valid ? TFieldCheck::Valid : TFieldCheck::Invalid;
  }
  const std::string_view domain = text.substr(at + 1);
  const bool gmail = IsGmail(domain);
  std::string_view local = text.substr(0, at);
  if (FRules.PlusSuffix || (FRules.GmailPlusSuffix && gmail)) local = local.substr(0, local.find('+'));
  FOut.clear();
  for (const char c : local)
    if (!(c == '.' && FRules.GmailDots && gmail)) FOut += c;
  FOut += '@';
  FOut.append(domain);
  Result = FOut;
  return valid ? TFieldCheck::Valid : TFieldCheck::Invalid;
}

TFieldCheck TFieldNormaliser::Phone(std::string_view Value, std::string_view& Result) {
  const std::string_view trimmed = FTrim.NormaliseUtf8(Value);
  FOut.clear();
  if (trimmed.empty() || !FPhone.ToE164(trimmed, FOut)) {
    Result = trimmed;
    return TFieldCheck::Invalid;
  }
  Result = FOut;
  if (FRules.Phone == TPhoneForm::E164Digits && !Result.empty() && Result.front() == '+') Result.remove_prefix(1);
  return TFieldCheck::Valid;
}

TFieldCheck TFieldNormaliser::Name(std::string_view Value, std::string_view& Result) {
  const std::string_view text = FRules.Text.Any() ? FText.NormaliseUtf8(Value) : Value;
  if (!FRules.NoSpaces && !FRules.NoPunctuation) {
    Result = text;
    return TFieldCheck::Valid;
  }
  FOut.clear();
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const uint32_t c = NextCodePoint(text, i);
    if (FRules.NoSpaces && IsUnicodeWhiteSpace(c)) continue;
    if (FRules.NoPunctuation && IsPunctuation(c)) continue;
    FOut.append(text.substr(start, i - start));
  }
  Result = FOut;
  return TFieldCheck::Valid;
}

}  // namespace ostrel
