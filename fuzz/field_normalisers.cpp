// The e-mail and telephone normalisers over arbitrary values under every rule: no value makes
// them fail, a normalised value is valid UTF-8, normalising is repeatable, and a valid
// telephone number is E.164 (a '+', then digits) that normalises to itself.
#include <string>

#include "FuzzInput.h"
#include "engine/FieldNormaliser.h"
#include "textio/ByteLineScanner.h"

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const uint8_t bits = input.Byte();
  const std::string value(input.Rest());
  TFieldRules rules;
  rules.Text = {true, true, (bits & 1) != 0};
  rules.GmailDots = bits & 2;
  rules.PlusSuffix = bits & 4;
  rules.GmailPlusSuffix = bits & 8;
  rules.Phone = (bits & 16) ? TPhoneForm::E164Digits : TPhoneForm::E164;
  const String region = (bits & 32) ? u"US" : u"";
  for (const TFieldKind kind : {TFieldKind::Email, TFieldKind::Phone}) {
    TFieldNormaliser normaliser(kind, rules, region);
    std::string_view result;
    const TFieldCheck check = normaliser.Normalise(value, result);
    const std::string first(result);
    FUZZ_CHECK(IsValidUtf8(reinterpret_cast<const uint8_t*>(first.data()), first.size()));
    FUZZ_CHECK((check == TFieldCheck::Empty) == first.empty());
    std::string_view again;
    FUZZ_CHECK(normaliser.Normalise(value, again) == check && again == first);
    if (kind == TFieldKind::Phone && check == TFieldCheck::Valid && rules.Phone == TPhoneForm::E164) {
      FUZZ_CHECK(first.size() > 1 && first[0] == '+');
      for (size_t i = 1; i < first.size(); ++i) FUZZ_CHECK(first[i] >= '0' && first[i] <= '9');
      std::string_view itself;
      FUZZ_CHECK(normaliser.Normalise(first, itself) == TFieldCheck::Valid && itself == first);
    }
  }
  return 0;
}
