// The build without libphonenumber: no number parses, and the table layout refuses a phone
// column before a run starts, so this is never asked for a real result.
#include "engine/PhoneNormaliser.h"

namespace ostrel {

struct TPhoneNormaliser::TParser {};

TPhoneNormaliser::TPhoneNormaliser(const String&) {}
TPhoneNormaliser::TPhoneNormaliser(TPhoneNormaliser&&) noexcept = default;
TPhoneNormaliser::~TPhoneNormaliser() = default;

bool TPhoneNormaliser::ToE164(std::string_view, std::string&) { return false; }

bool TPhoneNormaliser::Available() { return false; }

bool TPhoneNormaliser::IsKnownRegion(const String& Region) {
  return Region.size() == 2 && Region[0] >= u'A' && Region[0] <= u'Z' && Region[1] >= u'A' && Region[1] <= u'Z';
}

std::vector<String> TPhoneNormaliser::KnownRegions() { return {}; }

}  // namespace ostrel
