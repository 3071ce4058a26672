#include "engine/FieldRules.h"

namespace ostrel {

namespace {

struct TKindName {
  TFieldKind Kind;
  const char16_t* Name;
};

constexpr TKindName kKinds[] = {
    {TFieldKind::Plain, u"plain"}, {TFieldKind::Email, u"email"}, {TFieldKind::Phone, u"phone"},
    {TFieldKind::Name, u"name"},   {TFieldKind::Kept, u"kept"},   {TFieldKind::Country, u"country"},
};

}  // namespace

bool FieldKindOfName(StringView Name, TFieldKind& Kind) {
  for (const TKindName& k : kKinds)
    if (Name == k.Name) {
      Kind = k.Kind;
      return true;
    }
  return false;
}

const char16_t* FieldKindName(TFieldKind Kind) {
  for (const TKindName& k : kKinds)
    if (k.Kind == Kind) return k.Name;
  return u"plain";
}

String FieldRulesText(TFieldKind Kind, const TFieldRules& Rules) {
  String text;
  auto add = [&](bool on, const char16_t* word) {
    if (!on) return;
    if (!text.empty()) text += u' ';
    text += word;
  };
  if (Kind == TFieldKind::Phone) return Rules.Phone == TPhoneForm::E164 ? u"e164" : u"e164-digits";
  add(Rules.Text.Trim, u"trim");
  add(Rules.Text.Lower, u"lower");
  add(Rules.Text.Nfc, u"nfc");
  add(Rules.GmailDots, u"gmail-dots");
  add(Rules.PlusSuffix, u"plus-suffix");
  add(Rules.GmailPlusSuffix, u"gmail-plus-suffix");
  add(Rules.NoSpaces, u"no-spaces");
  add(Rules.NoPunctuation, u"no-punctuation");
  return text;
}

TFieldRules DefaultFieldRules(TFieldKind Kind) {
  TFieldRules rules;
  if (Kind == TFieldKind::Email || Kind == TFieldKind::Name) rules.Text = EmailNormalisation;
  return rules;
}

}  // namespace ostrel
