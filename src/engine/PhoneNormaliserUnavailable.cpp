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

String TPhoneNormaliser::WhyUnavailable() { return String(); }

bool TPhoneNormaliser::IsKnownRegion(const String& Region) { return TwoLetters(Region); }

std::vector<String> TPhoneNormaliser::KnownRegions() { return {}; }

}  // namespace ostrel
