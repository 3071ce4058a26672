#include <gtest/gtest.h>

#include <span>
#include <string>

#include "engine/FieldNormaliser.h"
#include "engine/TableTestSupport.h"

namespace ostrel {
namespace {

using namespace table_test;

struct TNormalised {
  TFieldCheck Check;
  std::string Value;
};

TNormalised NormaliseUnder(const std::string& profile, TFieldKind kind, const std::string& value,
                           const String& region = u"US") {
  const TTableProfile p = ShippedProfile(profile);
  const TFieldRules* rules = p.Rules(kind);
  EXPECT_NE(rules, nullptr) << profile;
  TFieldNormaliser normaliser(kind, rules ? *rules : TFieldRules(), region);
  std::string_view result;
  const TFieldCheck check = normaliser.Normalise(value, result);
  return {check, std::string(result)};
}

struct TRuleCase {
  const char* profile;
  TFieldKind kind;
  std::string in, out;
};

void ExpectValidAs(const TRuleCase* Cases, size_t Count) {
  for (const TRuleCase& c : std::span(Cases, Count)) {
    SCOPED_TRACE(std::string(c.profile) + ": " + c.in);
    const TNormalised n = NormaliseUnder(c.profile, c.kind, c.in);
    EXPECT_EQ(n.Value, c.out);
    EXPECT_EQ(n.Check, TFieldCheck::Valid);
  }
}

TEST(FieldNormaliser, EachProfilesRules) {
  using K = TFieldKind;
  using Case = TRuleCase;
  const Case cases[] = {
      {"google", K::Email, " John.Smith+Ads@Gmail.com ", "john.smith+ads@gmail.com"},
      {"google-ec", K::Email, " John.Smith+Ads@Gmail.com ", "johnsmith+ads@gmail.com"},
      {"google-ec", K::Email, "j.s@googlemail.com", "js@googlemail.com"},
      {"google-ec", K::Email, "j.s@example.com", "j.s@example.com"},
      {"uid2", K::Email, " John.Smith+Ads@Gmail.com ", "johnsmith@gmail.com"},
      {"uid2", K::Email, "j.s+ads@example.com", "j.s+ads@example.com"},
      {"tiktok", K::Email, "J.S+ads@Example.com", "j.s@example.com"},
      {"meta", K::Email, "John_Smith@gmail.com", "john_smith@gmail.com"},
      {"snap", K::Email, " A.B+C@X.COM", "a.b+c@x.com"},
      {"x", K::Email, "A.B+C@X.COM ", "a.b+c@x.com"},
      {"google", K::Name, "  Mary Ann\t", "maryann"},
      {"google", K::Name, "Val\xC3\xA9ry", "val\xC3\xA9ry"},
      {"meta", K::Name, "Val\xC3\xA9ry", "val\xC3\xA9ry"},
      {"meta", K::Name, " O'Brien-Smith, Jr. ", "obriensmith jr"},
  };
  ExpectValidAs(cases, std::size(cases));
}

TEST(FieldNormaliser, EachProfilesTelephoneNumbers) {
  SKIP_WITHOUT_PHONE_NUMBERS();
  using K = TFieldKind;
  const TRuleCase cases[] = {
      {"google", K::Phone, "(212) 565-0000", "+12125650000"},
      {"uid2", K::Phone, "+1 212 565 0000", "+12125650000"},
      {"meta", K::Phone, "(650) 555-1212", "16505551212"},
      {"tiktok", K::Phone, "+44 20 7946 0958", "442079460958"},
      {"snap", K::Phone, "011 44 20 7946 0958", "442079460958"},
  };
  ExpectValidAs(cases, std::size(cases));
}

// The check Meta publishes for its own rules.
TEST(FieldNormaliser, MetasPublishedEmailCheck) {
  const TNormalised n = NormaliseUnder("meta", TFieldKind::Email, "John_Smith@gmail.com");
  EXPECT_EQ(Sha256(n.Value), "62a14e44f765419d10fea99367361a727c12365e2520f32218d505ed9aa0f62f");
}

struct TCheckCase {
  TFieldKind kind;
  std::string in;
  String region;
  TFieldCheck check;
};

void ExpectChecks(const TCheckCase* Cases, size_t Count) {
  for (const TCheckCase& c : std::span(Cases, Count)) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NormaliseUnder("google", c.kind, c.in, c.region).Check, c.check);
  }
}

TEST(FieldNormaliser, InvalidAndEmptyValues) {
  using K = TFieldKind;
  using Case = TCheckCase;
  const Case cases[] = {
      {K::Email, "no-at.example.com", u"", TFieldCheck::Invalid},
      {K::Email, "a@b@c.com", u"", TFieldCheck::Invalid},
      {K::Email, "dot.before@at", u"", TFieldCheck::Invalid},
      {K::Email, " \t ", u"", TFieldCheck::Empty},
      {K::Name, " ", u"", TFieldCheck::Empty},
  };
  ExpectChecks(cases, std::size(cases));
}

TEST(FieldNormaliser, TelephoneNumbersThatDoNotParseAndRegions) {
  SKIP_WITHOUT_PHONE_NUMBERS();
  using K = TFieldKind;
  const TCheckCase cases[] = {
      {K::Phone, "12", u"US", TFieldCheck::Invalid},
      {K::Phone, "not a number", u"US", TFieldCheck::Invalid},
      {K::Phone, "2125650000", u"", TFieldCheck::Invalid},  // national, and no region to place it
      {K::Phone, "+12125650000", u"", TFieldCheck::Valid},
      {K::Phone, "   ", u"US", TFieldCheck::Empty},
      // A trunk prefix twice: its E.164 form would lose the second one when normalised again.
      {K::Phone, "+91-0-0111111316", u"US", TFieldCheck::Invalid},
      // A trunk prefix, then what reads as a carrier code once the prefix is gone.
      {K::Phone, "+86-0--11.1113161111", u"US", TFieldCheck::Invalid},
      {K::Phone, "+91 0 22 1234 5678", u"US", TFieldCheck::Valid},  // one, as people write it
      {K::Phone, "+39 06 1234 5678", u"US", TFieldCheck::Valid},    // Italy keeps its leading 0
  };
  ExpectChecks(cases, std::size(cases));
  EXPECT_TRUE(TPhoneNormaliser::IsKnownRegion(u"DE"));
  EXPECT_FALSE(TPhoneNormaliser::IsKnownRegion(u"XQ"));
}

// One normaliser keeps its latest results: a number that comes back, or another that takes
// its place, gets what a fresh normaliser gives it.
TEST(FieldNormaliser, RepeatedTelephoneNumbersGetTheirOwnResults) {
  SKIP_WITHOUT_PHONE_NUMBERS();
  const TFieldRules rules = DefaultFieldRules(TFieldKind::Phone);
  TFieldNormaliser kept(TFieldKind::Phone, rules, u"US");
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3000; i += round + 1) {
      const std::string number = i % 7 == 0 ? std::to_string(i) : "(212) 555-" + std::to_string(1000 + i);
      TFieldNormaliser fresh(TFieldKind::Phone, rules, u"US");
      std::string_view a, b;
      const TFieldCheck ca = kept.Normalise(number, a);
      const TFieldCheck cb = fresh.Normalise(number, b);
      ASSERT_EQ(ca, cb) << number;
      ASSERT_EQ(a, b) << number;
    }
  }
}

TEST(FieldNormaliser, ProfileLinesThatCannotBeReadAreNamed) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"title: t\n\n# note\nemail: trim shout\n", "profile p, line 4: 'shout' is not a rule for email"},
      {"title: t\nphone: e164 e164-digits\n", "profile p, line 2: phone takes one form"},
      {"algorithm: sha257\n", "profile p, line 1: unknown algorithm 'sha257'"},
      {"title t\n", "profile p, line 1: no ':'"},
      {"colour: blue\n", "profile p, line 1: unknown setting 'colour'"},
      {"column Email: mail\n", "profile p, line 1: unknown kind 'mail'"},
  };
  for (const Case& c : cases) {
    try {
      TTableProfile::Parse(c.text, u"p");
      ADD_FAILURE() << c.text;
    } catch (const ETableProfileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  for (const char* name : {"google", "google-ec", "meta", "tiktok", "snap", "x", "uid2"}) {
    const TTableProfile p = ShippedProfile(name);
    EXPECT_FALSE(p.Pages().empty()) << name << " names the pages its rules come from";
    ASSERT_TRUE(p.HashType().has_value()) << name;
  }
}

TEST(DigestText, Rfc4648VectorsAndHex) {
  struct Case {
    std::string bytes, base64, base64url;
  };
  const Case cases[] = {{"", "", ""},
                        {"f", "Zg==", "Zg=="},
                        {"fo", "Zm8=", "Zm8="},
                        {"foo", "Zm9v", "Zm9v"},
                        {"foob", "Zm9vYg==", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE=", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
                        {"\xFB\xFF\xBF", "+/+/", "-_-_"}};
  auto encode = [](TDigestEncoding e, const std::string& b) {
    std::string out(EncodedDigestSize(e, b.size()), '\0');
    const uint8_t* end = EncodeDigest(e, reinterpret_cast<const uint8_t*>(b.data()), b.size(),
                                      reinterpret_cast<uint8_t*>(out.data()));
    EXPECT_EQ(end, reinterpret_cast<uint8_t*>(out.data()) + out.size());
    return out;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode(TDigestEncoding::Base64, c.bytes), c.base64);
    EXPECT_EQ(encode(TDigestEncoding::Base64Url, c.bytes), c.base64url);
  }
  EXPECT_EQ(encode(TDigestEncoding::Hex, "\x01\xAB"), "01ab");
  EXPECT_EQ(encode(TDigestEncoding::HexUpper, "\x01\xAB"), "01AB");
}

}  // namespace
}  // namespace ostrel
