#pragma once
// Telephone numbers in E.164 form, by way of Debian's libphonenumber: the numbering plans of
// every country are that library's job, not ours. The library is in a module of its own,
// loaded by the first number or region question (engine/PhoneModule.h), so that a run without
// telephone numbers does not pay its loading. A build without the library (Windows here), or
// an installation that lacks the module, has the class, but no number parses in it:
// Available() says which this is.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Types.h"

namespace ostrel {

class TPhoneNormaliser {
 public:
  // Region: the ISO 3166 code ("US") a number without a country code belongs to; empty: such
  // a number is invalid.
  explicit TPhoneNormaliser(const String& Region);
  TPhoneNormaliser(TPhoneNormaliser&&) noexcept;
  ~TPhoneNormaliser();

  // "+12125650000" for a number that parses and is a possible number of its country; false
  // (Out untouched) otherwise. One caller at a time: the normaliser keeps the latest results.
  bool ToE164(std::string_view Number, std::string& Out);

  // Whether this build parses telephone numbers at all (loads the module).
  static bool Available();
  // When the build has the library but its module cannot be loaded: which file was looked for
  // where, or why it did not load. Empty when Available(), or in a build without the library.
  static String WhyUnavailable();
  // Whether the library knows Region as a region ("US", "DE"; upper case). Without the library
  // (or its module) any two letters A to Z pass: no number is parsed by them.
  static bool IsKnownRegion(const String& Region);
  // The regions the library knows, sorted; empty without the library.
  static std::vector<String> KnownRegions();

 private:
  static bool TwoLetters(const String& Region) {
    return Region.size() == 2 && Region[0] >= u'A' && Region[0] <= u'Z' && Region[1] >= u'A' && Region[1] <= u'Z';
  }

  struct TParser;
  std::string FRegion;
  std::unique_ptr<TParser> FParser;  // made by the first number
};

}  // namespace ostrel
