// The password-storage formats against their published vectors, and every string we write
// checked by the library that reads it (crypt_rn, argon2_verify) or by our PBKDF2 checker.
#include <gtest/gtest.h>

#ifdef OSTREL_HAVE_CRYPT_LIBRARIES
#include <argon2.h>
#include <crypt.h>

#include "digest/Argon2Format.h"
#endif

#include <memory>
#include <string>

#include "digest/PBKDF2.h"
#include "digest/PasswordFormatTestSupport.h"
#include "digest/PasswordFormat.h"
#include "digest/SHA1Digest.h"
#include "digest/SHA256Digest.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

using test::HavePasswordFormat;

std::unique_ptr<TPasswordFormat> Format(const char16_t* Name, TPasswordParams Params = {}) {
  const TPasswordFormatInfo* info = FindPasswordFormat(Name);
  EXPECT_NE(info, nullptr) << Utf8Encode(Name);
  return info->Create(*info, Params);
}

std::string Hex(const std::string& Bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : Bytes) {
    out += digits[static_cast<uint8_t>(c) >> 4];
    out += digits[static_cast<uint8_t>(c) & 15];
  }
  return out;
}

std::string Unhex(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i + 1 < Text.size(); i += 2) out += static_cast<char>(std::stoi(Text.substr(i, 2), nullptr, 16));
  return out;
}

// The crypt alphabet, three bytes at a time with the first byte lowest: how the $7$ strings
// write their 32 bytes of scrypt output.
std::string Crypt64LittleEndian(const std::string& Bytes) {
  static const char digits[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (size_t i = 0; i < Bytes.size(); i += 3) {
    uint32_t v = 0;
    const size_t n = std::min<size_t>(3, Bytes.size() - i);
    for (size_t k = 0; k < n; ++k) v |= uint32_t{static_cast<uint8_t>(Bytes[i + k])} << (8 * k);
    for (size_t k = 0; k < n + 1; ++k, v >>= 6) out += digits[v & 63];
  }
  return out;
}

// Strings published with their passwords: each is accepted, a wrong password is not, and
// where our parameters can express the string's, we write the very same string.
TEST(PasswordFormats, PublishedStringsVerifyAndAreWrittenAgain) {
  // RFC 7914 section 12, scrypt("password", "NaCl", N=1024, r=8, p=16): its first 32 bytes.
  const std::string scrypt =
      "$7$86....E....NaCl$" + Crypt64LittleEndian(Unhex("fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"));
  struct TCase {
    const char16_t* Format;
    std::string Password, Encoded;
    TPasswordParams Params;  // Cost 0: the string's parameters are not ours to write
    std::string Salt;
  } cases[] = {
      // Drepper's SHA-crypt description.
      {u"sha512crypt", "Hello world!",
       "$6$saltstring$svn8UoSVapNtMuq1ukKS4tPQd8iKwSMHWjl/O817G3uBnIFNjnQJuesI68u4OTLiBFdcbYEdFCoEOfaS35inz1",
       {5000}, "saltstring"},
      {u"sha256crypt", "Hello world!", "$5$rounds=10000$saltstringsaltst$3xv.VbSHBb41AL9AvLeujZkZRBAwqFMz2.opqey6IcA",
       {10000}, "saltstringsaltst"},
      // The cracking tools' examples for their modes 500, 3200, 1500, 400, 10900 and 300.
      {u"500", "hashcat", "$1$28772684$iEwNOgGugqO9.bIz5sk8k/", {}, "28772684"},
      {u"bcrypt", "hashcat", "$2a$05$LhayLxezLhK1LhWvKxCyLOj0j1u.Kj0jZ0pEmm134uzrQlFvQJLF6", {}, ""},
      {u"bcrypt", "hashcat", "$2b$05$LhayLxezLhK1LhWvKxCyLOj0j1u.Kj0jZ0pEmm134uzrQlFvQJLF6", {5},
       "LhayLxezLhK1LhWvKxCyLO"},
      {u"descrypt", "hashcat", "48c/R8JAv757A", {}, "48"},
      {u"phpass", "hashcat", "$P$984478476IagS59wHZvyQMArzfx58u.", {11}, "84478476"},
      {u"pbkdf2-sha256", "hashcat", "sha256:1000:MTc3MTA0MTQwMjQxNzY=:PYjCU215Mi57AYPKva9j7mvF4Rc5bCnt", {}, ""},
      {u"mysql41", "hashcat", "*FCF7C1B8749CF99D88E5F34271D636178FB5D130", {}, ""},
      {u"mysql41", "password", "*2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19", {}, ""},
      {u"scrypt", "password", scrypt, {}, ""},
      // The Argon2 reference implementation's test of the encoded form.
      {u"argon2i", "password", "$argon2i$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$wWKIMhR9lyDFvRz9YTZweHKfbftvj+qf+YFY4NeBbtA",
       {2, 65536, 1}, "c29tZXNhbHQ"},
  };
  std::string missing;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Encoded);
    if (!HavePasswordFormat(c.Format, missing)) continue;
    auto format = Format(c.Format, c.Params);
    EXPECT_TRUE(format->Recognises(c.Encoded));
    EXPECT_TRUE(format->Verify(c.Encoded, c.Password));
    EXPECT_FALSE(format->Verify(c.Encoded, c.Password + "x"));
    if (!c.Salt.empty() || c.Params.Cost != 0) {
      EXPECT_EQ(format->Hash(c.Password, c.Salt), c.Encoded);
    }
  }
  SKIP_IF_FORMATS_MISSING(missing);
}

TEST(PasswordFormats, Pbkdf2MatchesRfc6070AndRfc7914) {
  struct TCase {
    bool Sha256;
    std::string Password, Salt;
    uint32_t Iterations;
    const char* Hex;
  } cases[] = {
      {false, "password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
      {false, "password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
      {false, "password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
      {false, "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {false, std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
      {true, "passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {true, "Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hex);
    std::string out(std::string(c.Hex).size() / 2, '\0');
    std::unique_ptr<THashDigest> hash;
    if (c.Sha256) hash = std::make_unique<TSHA256Digest>(); else hash = std::make_unique<TSHA1Digest>();
    PBKDF2(std::move(hash), c.Password, c.Salt, c.Iterations, reinterpret_cast<uint8_t*>(out.data()), out.size());
    EXPECT_EQ(Hex(out), c.Hex);
  }
}

// RFC 9106 section 5: 32 bytes of 01 as the password, 16 of 02 as the salt, a secret of 8
// bytes 03 and 12 bytes 04 of associated data; t=3, m=32 KiB, 4 lanes.
TEST(PasswordFormats, Argon2MatchesRfc9106) {
#ifdef OSTREL_HAVE_CRYPT_LIBRARIES
  const std::string password(32, '\x01'), salt(16, '\x02'), secret(8, '\x03'), ad(12, '\x04');
  const struct {
    TArgon2Type Type;
    const char* Hex;
  } cases[] = {
      {TArgon2Type::D, "512b391b6f1162975371d30919734294f868e3be3984f3c1a13a4db9fabe4acb"},
      {TArgon2Type::I, "c814d9d1dc7f37aa13f0d77f2494bda1c8de6b016dd388d29952a4c4672b6ce8"},
      {TArgon2Type::ID, "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(Argon2Tag(c.Type, password, salt, secret, ad, 3, 32, 4, 32)), c.Hex);
#else
  SKIP_WITHOUT_CRYPT_LIBRARIES();
#endif
}

// Every format at a low cost, with a fresh salt: the string is read back by the library that
// reads such strings, or by our own PBKDF2, phpass and MySQL checkers.
TEST(PasswordFormats, EveryStringWrittenIsAcceptedByItsReader) {
  for (const TPasswordFormatInfo& info : RegisteredPasswordFormats()) {
    SCOPED_TRACE(Utf8Encode(info.Name));
    TPasswordParams params;
    if (info.Cost.Exists()) params.Cost = info.Cost.Min;
    if (info.MemoryKiB.Exists()) params = {1, 64, 2};
    auto format = info.Create(info, params);
    const std::string password = "p\xC3\xA4ssword";
    const std::string a = format->Hash(password, ""), b = format->Hash(password, "");
    EXPECT_TRUE(format->Recognises(a)) << a;
    if (info.Salt.Alphabet != nullptr) {
      EXPECT_NE(a, b) << "a fresh salt on every hash";
    }
#ifdef OSTREL_HAVE_CRYPT_LIBRARIES
    const std::string name = Utf8Encode(info.Name);
    if (a[0] == '$' && name.rfind("argon2", 0) == 0) {
      const argon2_type type = name == "argon2id" ? Argon2_id : name == "argon2i" ? Argon2_i : Argon2_d;
      EXPECT_EQ(argon2_verify(a.c_str(), password.data(), password.size(), type), ARGON2_OK);
      EXPECT_NE(argon2_verify(a.c_str(), "other", 5, type), ARGON2_OK);
    } else if (name.find("crypt") != std::string::npos) {
      crypt_data data{};
      const char* again = crypt_rn(password.c_str(), a.c_str(), &data, sizeof data);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(std::string(again), a);
    }
#endif
    EXPECT_TRUE(format->Verify(a, password));
    EXPECT_FALSE(format->Verify(a, "other"));
  }
}

TEST(PasswordFormats, NamesAndModeNumbersFindTheFormats) {
  EXPECT_EQ(FindPasswordFormat(u"1800"), FindPasswordFormat(u"SHA512crypt"));
  EXPECT_EQ(FindPasswordFormat(u"3200"), FindPasswordFormat(u"bcrypt"));
  EXPECT_EQ(FindPasswordFormat(u"10000"), FindPasswordFormat(u"django-pbkdf2-sha256"));
  EXPECT_EQ(FindPasswordFormat(u"1400"), nullptr);  // a digest's number
  EXPECT_EQ(FindPasswordFormat(u"sha256"), nullptr);
}

TEST(PasswordFormats, ParametersAndSaltsOutsideTheirRulesAreNamed) {
  struct TCase {
    const char16_t* Format;
    TPasswordParams Params;
    const char16_t* Salt;
    const char16_t* Message;  // the start of the message
  } cases[] = {
      {u"bcrypt", {3}, u"", u"--cost 3 is not within 4 to 31"},
      {u"bcrypt", {32}, u"", u"--cost 32 is not within 4 to 31"},
      {u"sha512crypt", {999}, u"", u"--cost 999 is not within 1000 to 999999999"},
      {u"md5crypt", {5}, u"", u"md5crypt has no cost: drop --cost"},
      {u"argon2id", {1, 8, 2}, u"", u"--argon2-memory 8 is less than 8 KiB for each of the 2 lanes"},
      {u"bcrypt", {}, u"LhayLxezLhK1LhWvKxCyL", u"the salt 'LhayLxezLhK1LhWvKxCyL' has 21 characters; a bcrypt salt has 22"},
      {u"bcrypt", {}, u"LhayLxezLhK1LhWvKxCyLx", u"the salt 'LhayLxezLhK1LhWvKxCyLx' ends in x"},
      {u"sha512crypt", {}, u"salt$", u"the salt 'salt$' holds $"},
      {u"sha512crypt", {}, u"saltstringsaltstr", u"the salt 'saltstringsaltstr' has 17 characters"},
      {u"phpass", {}, u"1234567", u"the salt '1234567' has 7 characters; a phpass salt has 8"},
      {u"argon2id", {}, u"c29tZXNhbHQ=", u"the salt 'c29tZXNhbHQ=' holds ="},
      {u"argon2id", {}, u"c29tZXNhbH", u"the salt 'c29tZXNhbH' has 10 characters"},
      {u"pbkdf2-sha256", {}, u"MTc3MTA0MTQwMjQxNzY", u"the salt 'MTc3MTA0MTQwMjQxNzY' is not Base64 with '=' padding"},
      {u"mysql41", {}, u"x", u"mysql41 has no salt"},
  };
  std::string missing;
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8Encode(c.Message));
    if (!HavePasswordFormat(c.Format, missing)) continue;
    const TPasswordFormatInfo& info = *FindPasswordFormat(c.Format);
    String message = CheckPasswordParams(info, c.Params);
    if (message.empty() && c.Salt[0] != 0) message = CheckPasswordSalt(info, c.Salt);
    EXPECT_EQ(message.rfind(c.Message, 0), 0u) << Utf8Encode(message);
  }
  SKIP_IF_FORMATS_MISSING(missing);
  EXPECT_EQ(CheckPasswordSalt(*FindPasswordFormat(u"bcrypt"), u"LhayLxezLhK1LhWvKxCyLO"), u"");
  EXPECT_EQ(CheckPasswordParams(*FindPasswordFormat(u"argon2id"), {1, 16, 2}), u"");
}

}  // namespace
}  // namespace ostrel
