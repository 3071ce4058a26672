#pragma once
// What a table column holds and what is done to a value of it before it is digested. The
// kinds are code; which rules each kind follows comes from a profile (TTableProfile).
#include <cstdint>

#include "engine/LineNormaliser.h"
#include "rtl/Types.h"

namespace ostrel {

enum class TFieldKind : uint8_t {
  Plain,    // text, normalised as the --normalize-* options say
  Email,    // an e-mail address
  Phone,    // a telephone number, written in E.164 form
  Name,     // a person's first or last name
  Kept,     // not hashed: written back as it was read
  Country,  // not hashed; counted invalid unless it is a two-letter code
};

// "plain", "email", "phone", "name", "kept", "country"; false for any other.
bool FieldKindOfName(StringView Name, TFieldKind& Kind);
const char16_t* FieldKindName(TFieldKind Kind);
// Whether a column of the kind gets a digest.
inline bool KindIsHashed(TFieldKind Kind) { return Kind != TFieldKind::Kept && Kind != TFieldKind::Country; }

enum class TPhoneForm : uint8_t {
  E164,        // "+12125650000"
  E164Digits,  // the same without the plus: "12125650000"
};

struct TFieldRules {
  TNormalisation Text;            // trim, lower-case, NFC
  bool GmailDots = false;         // e-mail: no '.' before the '@' at gmail.com and googlemail.com
  bool PlusSuffix = false;        // e-mail: no '+' and what follows it before the '@', at any domain
  bool GmailPlusSuffix = false;   // e-mail: the same at gmail.com and googlemail.com only
  bool NoSpaces = false;          // name: every white-space character removed
  bool NoPunctuation = false;     // name: every punctuation character removed
  TPhoneForm Phone = TPhoneForm::E164;
  bool operator==(const TFieldRules&) const = default;
};

// The rules' words as a profile file and the manifest spell them ("trim lower gmail-dots"),
// in a fixed order; for a phone the form ("e164" or "e164-digits").
String FieldRulesText(TFieldKind Kind, const TFieldRules& Rules);

// A kind's rules where no profile gives any: e-mail, name trimmed and lower-cased, phone in E.164.
TFieldRules DefaultFieldRules(TFieldKind Kind);

}  // namespace ostrel
