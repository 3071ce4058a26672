#include "engine/PhoneNormaliser.h"

#include <phonenumbers/phonenumberutil.h>

#include <set>

#include "rtl/Unicode.h"

namespace ostrel {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

TPhoneNormaliser::TPhoneNormaliser(const String& Region) : FRegion(Region.empty() ? "ZZ" : Utf8Encode(Region)) {
  PhoneNumberUtil::GetInstance();  // loads the metadata once, before any worker asks
}

bool TPhoneNormaliser::ToE164(std::string_view Number, std::string& Out) const {
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  PhoneNumber number;
  if (util.Parse(std::string(Number), FRegion, &number) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
  if (!util.IsPossibleNumber(number)) return false;
  util.Format(number, PhoneNumberUtil::E164, &Out);
  return true;
}

bool TPhoneNormaliser::IsKnownRegion(const String& Region) {
  std::set<std::string> regions;
  PhoneNumberUtil::GetInstance()->GetSupportedRegions(&regions);
  return regions.count(Utf8Encode(Region)) != 0;
}

}  // namespace ostrel
