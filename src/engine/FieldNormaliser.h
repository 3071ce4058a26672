#pragma once
// One table value made ready to be digested by its column's kind and rules, and checked: an
// e-mail address needs one '@' and a '.' after it, a telephone number must parse. One per
// worker: the results live in the normaliser's own buffers.
#include <string>
#include <string_view>

#include "engine/FieldRules.h"
#include "engine/LineNormaliser.h"
#include "engine/PhoneNormaliser.h"

namespace ostrel {

enum class TFieldCheck : uint8_t {
  Empty,    // nothing is left to digest
  Valid,
  Invalid,  // Result is the value as far as it could be normalised
};

class TFieldNormaliser {
 public:
  // Region: for telephone numbers without a country code; see TPhoneNormaliser.
  TFieldNormaliser(TFieldKind Kind, const TFieldRules& Rules, const String& Region);

  // Value: the field's value (its bytes; any that are not UTF-8 are read as U+FFFD). Result
  // stays valid until the next call and may point into Value.
  TFieldCheck Normalise(std::string_view Value, std::string_view& Result);

  TFieldKind Kind() const { return FKind; }

 private:
  TFieldCheck Email(std::string_view Value, std::string_view& Result);
  TFieldCheck Phone(std::string_view Value, std::string_view& Result);
  TFieldCheck Name(std::string_view Value, std::string_view& Result);

  const TFieldKind FKind;
  const TFieldRules FRules;
  TLineNormaliser FText;
  TLineNormaliser FTrim;
  TPhoneNormaliser FPhone;
  std::string FDecoded, FOut;
};

}  // namespace ostrel
