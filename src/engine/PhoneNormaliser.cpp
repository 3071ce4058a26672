#include "engine/PhoneNormaliser.h"

#include <phonenumbers/phonenumberutil.h>

#include <array>
#include <set>

#include "rtl/Unicode.h"

namespace ostrel {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The library's parse costs tens of microseconds (regular expressions over the metadata), so
// everything around it is kept once per normaliser: the library's one instance, the number
// object and the text handed to it; and the latest results by their text, since the same
// number comes back many times in a table of orders or visits.
struct TPhoneNormaliser::TParser {
  struct TEntry {
    std::string Key;
    std::string E164;
    bool Used = false;
    bool Valid = false;
  };
  static constexpr size_t kEntries = 1024;  // a power of two

  const PhoneNumberUtil& Util = *PhoneNumberUtil::GetInstance();
  PhoneNumber Number;
  std::string Text;
  std::array<TEntry, kEntries> Recent;

  static size_t Slot(std::string_view Key) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (const char c : Key) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 32)) & (kEntries - 1);
  }

  bool Parse(std::string_view Value, const std::string& Region, std::string& Out) {
    Text.assign(Value);
    if (Util.Parse(Text, Region, &Number) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
    if (!Util.IsPossibleNumber(Number)) return false;
    Util.Format(Number, PhoneNumberUtil::E164, &Out);
    return TrunkPrefixSettled(Out);
  }

  // The library drops one national (trunk) prefix after a country code ("+91 0 ..."); when
  // what remains starts with that prefix again ("+91-0-0111..."), parsing the E.164 form would
  // drop it once more and give another number, so a partner normalising our result again
  // would hash something else. Such a number counts as invalid. Only then is it parsed twice.
  bool TrunkPrefixSettled(const std::string& E164) {
    std::string region, prefix, national;
    Util.GetRegionCodeForCountryCode(Number.country_code(), &region);
    Util.GetNddPrefixForRegion(region, true, &prefix);
    Util.GetNationalSignificantNumber(Number, &national);
    if (prefix.empty() || national.compare(0, prefix.size(), prefix) != 0) return true;
    PhoneNumber Again;
    std::string Reformatted;
    if (Util.Parse(E164, "ZZ", &Again) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
    Util.Format(Again, PhoneNumberUtil::E164, &Reformatted);
    return Reformatted == E164;
  }
};

TPhoneNormaliser::TPhoneNormaliser(const String& Region) : FRegion(Region.empty() ? "ZZ" : Utf8Encode(Region)) {
  PhoneNumberUtil::GetInstance();  // loads the metadata once, before any worker asks
}
TPhoneNormaliser::TPhoneNormaliser(TPhoneNormaliser&&) noexcept = default;
TPhoneNormaliser::~TPhoneNormaliser() = default;

bool TPhoneNormaliser::ToE164(std::string_view Number, std::string& Out) {
  if (!FParser) FParser = std::make_unique<TParser>();
  TParser::TEntry& entry = FParser->Recent[TParser::Slot(Number)];
  if (!entry.Used || entry.Key != Number) {
    entry.Used = false;  // until it holds this number's result
    entry.Valid = FParser->Parse(Number, FRegion, entry.E164);
    entry.Key.assign(Number);
    entry.Used = true;
  }
  if (!entry.Valid) return false;
  Out = entry.E164;
  return true;
}

bool TPhoneNormaliser::Available() { return true; }

bool TPhoneNormaliser::IsKnownRegion(const String& Region) {
  std::set<std::string> regions;
  PhoneNumberUtil::GetInstance()->GetSupportedRegions(&regions);
  return regions.count(Utf8Encode(Region)) != 0;
}

std::vector<String> TPhoneNormaliser::KnownRegions() {
  std::set<std::string> regions;
  PhoneNumberUtil::GetInstance()->GetSupportedRegions(&regions);
  std::vector<String> names;
  for (const std::string& region : regions) names.push_back(Utf8Decode(region));
  return names;
}

}  // namespace ostrel
