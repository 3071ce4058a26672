#pragma once
// Telephone numbers in E.164 form, by way of Debian's libphonenumber: the numbering plans of
// every country are that library's job, not ours.
#include <string>
#include <string_view>

#include "rtl/Types.h"

namespace ostrel {

class TPhoneNormaliser {
 public:
  // Region: the ISO 3166 code ("US") a number without a country code belongs to; empty: such
  // a number is invalid.
  explicit TPhoneNormaliser(const String& Region);

  // "+12125650000" for a number that parses and is a possible number of its country; false
  // (Out untouched) otherwise.
  bool ToE164(std::string_view Number, std::string& Out) const;

  // Whether the library knows Region as a region ("US", "DE"; upper case).
  static bool IsKnownRegion(const String& Region);

 private:
  std::string FRegion;
};

}  // namespace ostrel
