#include "engine/phone/PhoneLibrary.h"

#include <phonenumbers/phonenumberutil.h>

#include <cstring>
#include <set>
#include <string>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The library's parse costs tens of microseconds (regular expressions over the metadata), so
// what it works with is kept per parser: the library's one instance, the number object and
// the text handed to it.
struct OstrelPhoneParser {
  const PhoneNumberUtil& Util = *PhoneNumberUtil::GetInstance();
  PhoneNumber Number;
  std::string Text, E164;

  bool Parse(const char* Value, size_t Length, const char* Region) {
    Text.assign(Value, Length);
    if (Util.Parse(Text, Region, &Number) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
    if (!Util.IsPossibleNumber(Number)) return false;
    Util.Format(Number, PhoneNumberUtil::E164, &E164);
    return Settled();
  }

  // The library drops at most one national prefix or carrier code after the country code
  // ("+91 0 ...", "+86 0 ..."); when what remains starts with another ("+91-0-0111...",
  // "+86-0-1111..."), parsing the E.164 form would drop that too and give another number, so
  // a partner normalising our result again would hash something else. Such a number counts
  // as invalid. A number that kept every digit it was written with, with or without its
  // country code, had nothing dropped: only the others are parsed twice.
  bool Settled() {
    Digits.clear();
    for (const char c : Text)
      if (c >= '0' && c <= '9') Digits += c;
    const std::string_view international = std::string_view(E164).substr(1);
    const size_t code = international.size() - National().size();
    if (Digits == international || Digits == international.substr(code)) return true;
    PhoneNumber Again;
    std::string Reformatted;
    if (Util.Parse(E164, "ZZ", &Again) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
    Util.Format(Again, PhoneNumberUtil::E164, &Reformatted);
    return Reformatted == E164;
  }

  const std::string& National() {
    NationalNumber.clear();  // the library appends to it
    Util.GetNationalSignificantNumber(Number, &NationalNumber);
    return NationalNumber;
  }

  std::string Digits, NationalNumber;
};

namespace {

const std::set<std::string>& SupportedRegions() {
  static const std::set<std::string> regions = [] {
    std::set<std::string> known;
    PhoneNumberUtil::GetInstance()->GetSupportedRegions(&known);
    return known;
  }();
  return regions;
}

}  // namespace

extern "C" {

OstrelPhoneParser* ostrel_phone_parser_new(void) {
  try {
    return new OstrelPhoneParser;
  } catch (...) {
    return nullptr;
  }
}

void ostrel_phone_parser_free(OstrelPhoneParser* Parser) { delete Parser; }

size_t ostrel_phone_to_e164(OstrelPhoneParser* Parser, const char* Number, size_t Length, const char* Region,
                            char* Out) {
  try {
    if (!Parser->Parse(Number, Length, Region) || Parser->E164.size() >= OSTREL_PHONE_E164_SIZE) return 0;
    std::memcpy(Out, Parser->E164.c_str(), Parser->E164.size() + 1);
    return Parser->E164.size();
  } catch (...) {
    return 0;
  }
}

int ostrel_phone_is_known_region(const char* Region) {
  try {
    return SupportedRegions().count(Region) != 0 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

const char* ostrel_phone_regions(void) {
  try {
    static const std::string text = [] {
      std::string list;
      for (const std::string& region : SupportedRegions()) list += region + ' ';
      return list;
    }();
    return text.c_str();
  } catch (...) {
    return "";
  }
}
}
