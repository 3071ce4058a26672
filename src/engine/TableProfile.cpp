/*
 * Reads a profile's text line by line into a title, pages, an algorithm, an encoding, rules per
 * kind and known headers, and answers lookups on them. Parse splits each line at its colon and
 * lets the key choose the setting; rule words go through Words and ApplyRule. The first line that
 * cannot be read ends the parse with an exception, so no partly read profile is returned. Rules
 * and KindOfHeader are then used to give columns their kinds and rules.
 */
#include "engine/TableProfile.h"

#include "digest/DigestRegistry.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

// The carriage return is dropped at the end only, which lets files with CRLF line ends parse. The
// result is a view into the caller's text.
StringView Trimmed(StringView s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

// Runs of blanks separate words, so no word is empty; the words are views and live only as long as
// the text behind s.
std::vector<StringView> Words(StringView s) {
  std::vector<StringView> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != u' ' && s[i] != u'\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// Sets the rule Word names for Kind; false when it is none of the kind's.
bool ApplyRule(TFieldKind Kind, StringView Word, TFieldRules& Rules) {
  // Phone words choose an output form and nothing else: "trim" is refused for a phone.
  if (Kind == TFieldKind::Phone) {
    if (Word == u"e164") Rules.Phone = TPhoneForm::E164;
    else if (Word == u"e164-digits") Rules.Phone = TPhoneForm::E164Digits;
    else return false;
    return true;
  }
  // Each word only switches a flag on, so the order of words in a profile has no effect. The first
  // three suit every kind but Phone; the others are tied to one kind.
  if (Word == u"trim") Rules.Text.Trim = true;
  else if (Word == u"lower") Rules.Text.Lower = true;
  else if (Word == u"nfc") Rules.Text.Nfc = true;
  else if (Kind == TFieldKind::Email && Word == u"gmail-dots") Rules.GmailDots = true;
  else if (Kind == TFieldKind::Email && Word == u"plus-suffix") Rules.PlusSuffix = true;
  else if (Kind == TFieldKind::Email && Word == u"gmail-plus-suffix") Rules.GmailPlusSuffix = true;
  else if (Kind == TFieldKind::Name && Word == u"no-spaces") Rules.NoSpaces = true;
  else if (Kind == TFieldKind::Name && Word == u"no-punctuation") Rules.NoPunctuation = true;
  else return false;
  return true;
}

// Shown in the error for an unknown word; keep it in step with what ApplyRule accepts.
const char16_t* RuleWords(TFieldKind Kind) {
  switch (Kind) {
    case TFieldKind::Email: return u"trim, lower, nfc, gmail-dots, plus-suffix, gmail-plus-suffix";
    case TFieldKind::Name: return u"trim, lower, nfc, no-spaces, no-punctuation";
    case TFieldKind::Phone: return u"e164, e164-digits";
    default: return u"trim, lower, nfc";
  }
}

}  // namespace

TTableProfile TTableProfile::Parse(std::string_view Text, const String& Name) {
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  TTableProfile profile;
  profile.FName = Name;
  // Stands until a title line replaces it.
  profile.FTitle = Name;
  int32_t lineNumber = 0;
  // Reads lineNumber by reference, so it names the line being parsed. It always throws, and the
  // code after each call relies on that, such as the use of digest after its null check.
  auto fail = [&](const String& what) {
    throw ETableProfileError(u"profile " + Name + u", line " + IntToStr(lineNumber) + u": " + what);
  };
  size_t pos = 0;
  // The last line is the one whose end is the text's size, and it leaves by a break. For "a\n" the
  // second round starts at pos 2, finds an empty line and stops there.
  while (pos <= Text.size()) {
    const size_t end = std::min(Text.find('\n', pos), Text.size());
    ++lineNumber;
    // Owns the decoded line. The line, key, value and words below are views into it, so whatever
    // the profile keeps is copied into a String.
    const String whole = Utf8Decode(Text.substr(pos, end - pos));
    pos = end + 1;
    const StringView line = Trimmed(whole);
    if (line.empty() || line.front() == u'#') {
      if (end == Text.size()) break;
      continue;
    }
    // The first colon splits the line: a page title may hold further colons, a header name may
    // not.
    const size_t colon = line.find(u':');
    if (colon == StringView::npos) fail(u"no ':' between a setting and its value");
    const StringView key = Trimmed(line.substr(0, colon));
    const StringView value = Trimmed(line.substr(colon + 1));
    TFieldKind kind;
    if (key == u"title") {
      profile.FTitle = String(value);
    } else if (key == u"page") {
      profile.FPages.emplace_back(value);
    } else if (key == u"algorithm") {
      const TDigestRegistration* digest = FindDigest(value);
      if (digest == nullptr) fail(u"unknown algorithm '" + String(value) + u"'");
      // The algorithm is kept as its index in the registry, the same form as the options' hash
      // types.
      profile.FHashType = static_cast<uint8_t>(digest - RegisteredDigests().data());
    } else if (key == u"encoding") {
      TDigestEncoding encoding;
      if (!DigestEncodingOfName(value, encoding)) fail(u"unknown encoding '" + String(value) + u"' (hex, HEX, base64, base64url)");
      profile.FEncoding = encoding;
    } else if (key.substr(0, 7) == u"column " || key.substr(0, 7) == u"column\t") {
      const StringView header = Trimmed(key.substr(7));
      if (header.empty()) fail(u"a column needs a header name");
      if (!FieldKindOfName(value, kind)) fail(u"unknown kind '" + String(value) + u"' (plain, email, phone, name, kept, country)");
      profile.FColumns.push_back({String(header), kind});
    } else if (FieldKindOfName(key, kind) && KindIsHashed(kind)) {
      // Fresh for each line, so a second line for a kind replaces the first: "email: trim"
      // followed by "email: lower" leaves only lower.
      TFieldRules rules;
      int32_t phoneForms = 0;
      for (const StringView word : Words(value)) {
        if (!ApplyRule(kind, word, rules))
          fail(u"'" + String(word) + u"' is not a rule for " + String(key) + u" (" + RuleWords(kind) + u")");
        ++phoneForms;
      }
      // The counter goes up for each accepted word, so "phone:" gives 0 and "phone: e164
      // e164-digits" gives 2; both are refused.
      if (kind == TFieldKind::Phone && phoneForms != 1) fail(u"phone takes one form: e164 or e164-digits");
      // Stored even when the value is empty: "name:" means rules with nothing switched on, which
      // Rules tells apart from having none.
      profile.FRules[static_cast<size_t>(kind)] = rules;
    } else {
      fail(u"unknown setting '" + String(key) + u"'");
    }
    if (end == Text.size()) break;
  }
  return profile;
}

// The pointer leads into the profile and is good only while the profile lives.
const TFieldRules* TTableProfile::Rules(TFieldKind Kind) const {
  const auto& rules = FRules[static_cast<size_t>(Kind)];
  return rules ? &*rules : nullptr;
}

// The first matching column line wins. Kind is left untouched on false, and TTableLayout::Resolve
// counts on that for its default.
bool TTableProfile::KindOfHeader(StringView Header, TFieldKind& Kind) const {
  for (const TProfileColumn& column : FColumns)
    if (SameText(Header, column.Header)) {
      Kind = column.Kind;
      return true;
    }
  return false;
}

}  // namespace ostrel
