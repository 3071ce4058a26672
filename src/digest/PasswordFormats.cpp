// The table of password-storage formats: one entry per format, read by every front end.
#ifdef OSTREL_HAVE_CRYPT_LIBRARIES
#include "digest/Argon2Format.h"
#include "digest/CryptFormat.h"
#endif
#include "digest/MySQL41Format.h"
#include "digest/PBKDF2.h"
#include "digest/PasswordFormat.h"
#include "digest/PhpassFormat.h"

namespace ostrel {

namespace {

// The alphabet of the crypt families' salts and hashes.
constexpr char kCrypt64[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Padded[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr char kLettersDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

constexpr int32_t kMaxInt = 2147483647;
constexpr size_t kAfterLastDollar = std::string::npos;

#ifdef OSTREL_HAVE_CRYPT_LIBRARIES
template <const char* Prefix, size_t SaltAt, const char* Shape>
std::unique_ptr<TPasswordFormat> MakeCrypt(const TPasswordFormatInfo& Info, const TPasswordParams& Params) {
  return std::make_unique<TCryptFormat>(Info, Params, Prefix, SaltAt, Shape);
}

template <TArgon2Type Type>
std::unique_ptr<TPasswordFormat> MakeArgon2(const TPasswordFormatInfo& Info, const TPasswordParams& Params) {
  return std::make_unique<TArgon2Format>(Info, Params, Type);
}
#endif

template <TPBKDF2Format::TForm Form, const char* Name, const char16_t* Digest>
std::unique_ptr<TPasswordFormat> MakePBKDF2(const TPasswordFormatInfo& Info, const TPasswordParams& Params) {
  return std::make_unique<TPBKDF2Format>(Info, Params, Form, Name, Digest);
}

template <typename TFormat>
std::unique_ptr<TPasswordFormat> Make(const TPasswordFormatInfo& Info, const TPasswordParams& Params) {
  return std::make_unique<TFormat>(Info, Params);
}

constexpr char kMd5Prefix[] = "$1$", kSha256Prefix[] = "$5$", kSha512Prefix[] = "$6$", kBcryptPrefix[] = "$2b$",
               kScryptPrefix[] = "$7$", kYescryptPrefix[] = "$y$", kDesPrefix[] = "";
// The shapes of crypt(5), salts read as the library reads them.
constexpr char kMd5Shape[] = R"(\$1\$[^$:\n]{0,8}\$[./0-9A-Za-z]{22})";
constexpr char kSha256Shape[] = R"(\$5\$(rounds=[0-9]{1,9}\$)?[^$:\n]{0,16}\$[./0-9A-Za-z]{43})";
constexpr char kSha512Shape[] = R"(\$6\$(rounds=[0-9]{1,9}\$)?[^$:\n]{0,16}\$[./0-9A-Za-z]{86})";
constexpr char kBcryptShape[] = R"(\$2[abxy]\$[0-9]{2}\$[./A-Za-z0-9]{53})";
constexpr char kScryptShape[] = R"(\$7\$[./A-Za-z0-9]{11,97}\$[./A-Za-z0-9]{43})";
constexpr char kYescryptShape[] = R"(\$y\$[./A-Za-z0-9]+\$[./A-Za-z0-9]{0,86}\$[./A-Za-z0-9]{43})";
constexpr char kDesShape[] = R"([./0-9A-Za-z]{13})";

constexpr char kSha1Name[] = "sha1", kSha256Name[] = "sha256", kSha512Name[] = "sha512",
               kDjangoName[] = "pbkdf2_sha256";
constexpr char16_t kSha1Digest[] = u"sha1", kSha256Digest[] = u"sha256", kSha512Digest[] = u"sha512";

using TForm = TPBKDF2Format::TForm;
using TB64 = TSaltRule::TBase64;

// Defaults: the libraries' own where they have one (SHA-crypt 5000 rounds, yescrypt 5,
// scrypt 7), bcrypt 10 as PHP's password_hash, Argon2 RFC 9106's second recommended choice
// (t=3, 64 MiB, 4 lanes), PBKDF2 the iterations OWASP recommends for each hash (2023) and
// Django's own, phpass WordPress's 8.
const TPasswordFormatInfo kFormats[] = {
#ifdef OSTREL_HAVE_CRYPT_LIBRARIES
    {u"md5crypt", u"md5crypt ($1$)", 500, nullptr, {}, {}, {}, {kCrypt64, 1, 8}, 0,
     &MakeCrypt<kMd5Prefix, kAfterLastDollar, kMd5Shape>},
    {u"sha256crypt", u"sha256crypt ($5$)", 7400, u"rounds", {1000, 999999999, 5000}, {}, {}, {kCrypt64, 1, 16}, 0,
     &MakeCrypt<kSha256Prefix, kAfterLastDollar, kSha256Shape>},
    {u"sha512crypt", u"sha512crypt ($6$)", 1800, u"rounds", {1000, 999999999, 5000}, {}, {}, {kCrypt64, 1, 16}, 0,
     &MakeCrypt<kSha512Prefix, kAfterLastDollar, kSha512Shape>},
    {u"bcrypt", u"bcrypt ($2b$)", 3200, u"log2 of the rounds", {4, 31, 10}, {}, {}, {kCrypt64, 22, 22, ".Oeu"}, 72,
     &MakeCrypt<kBcryptPrefix, kAfterLastDollar, kBcryptShape>},
    {u"scrypt", u"scrypt ($7$)", -1, u"log2 of N less 7 (libxcrypt's scale)", {6, 11, 7}, {}, {}, {kCrypt64, 1, 86},
     0, &MakeCrypt<kScryptPrefix, 14, kScryptShape>},
    {u"yescrypt", u"yescrypt ($y$)", -1, u"libxcrypt's cost", {1, 11, 5}, {}, {}, {kCrypt64, 1, 86}, 0,
     &MakeCrypt<kYescryptPrefix, kAfterLastDollar, kYescryptShape>},
    {u"descrypt", u"descrypt", 1500, nullptr, {}, {}, {}, {kCrypt64, 2, 2}, 8, &MakeCrypt<kDesPrefix, 0, kDesShape>},
    {u"argon2id", u"Argon2id", -1, u"passes (t)", {1, kMaxInt, 3}, {8, 4194304, 65536}, {1, 16777215, 4},
     {kBase64, 11, 86, nullptr, TB64::Unpadded, 8}, 0, &MakeArgon2<TArgon2Type::ID>},
    {u"argon2i", u"Argon2i", -1, u"passes (t)", {1, kMaxInt, 3}, {8, 4194304, 65536}, {1, 16777215, 4},
     {kBase64, 11, 86, nullptr, TB64::Unpadded, 8}, 0, &MakeArgon2<TArgon2Type::I>},
    {u"argon2d", u"Argon2d", -1, u"passes (t)", {1, kMaxInt, 3}, {8, 4194304, 65536}, {1, 16777215, 4},
     {kBase64, 11, 86, nullptr, TB64::Unpadded, 8}, 0, &MakeArgon2<TArgon2Type::D>},
#endif
    {u"pbkdf2-sha1", u"PBKDF2-HMAC-SHA1", 12000, u"iterations", {1, kMaxInt, 1300000}, {}, {},
     {kBase64Padded, 4, 88, nullptr, TB64::Padded, 1}, 0, &MakePBKDF2<TForm::Tools, kSha1Name, kSha1Digest>},
    {u"pbkdf2-sha256", u"PBKDF2-HMAC-SHA256", 10900, u"iterations", {1, kMaxInt, 600000}, {}, {},
     {kBase64Padded, 4, 88, nullptr, TB64::Padded, 1}, 0, &MakePBKDF2<TForm::Tools, kSha256Name, kSha256Digest>},
    {u"pbkdf2-sha512", u"PBKDF2-HMAC-SHA512", 12100, u"iterations", {1, kMaxInt, 210000}, {}, {},
     {kBase64Padded, 4, 88, nullptr, TB64::Padded, 1}, 0, &MakePBKDF2<TForm::Tools, kSha512Name, kSha512Digest>},
    {u"django-pbkdf2-sha256", u"Django PBKDF2-SHA256", 10000, u"iterations", {1, kMaxInt, 600000}, {}, {},
     {kLettersDigits, 1, 64}, 0, &MakePBKDF2<TForm::Django, kDjangoName, kSha256Digest>},
    {u"phpass", u"phpass ($P$)", 400, u"log2 of the rounds", {7, 30, 8}, {}, {}, {kCrypt64, 8, 8}, 0,
     &Make<TPhpassFormat>},
    {u"mysql41", u"MySQL 4.1+", 300, nullptr, {}, {}, {}, {}, 0, &Make<TMySQL41Format>},
};

}  // namespace

std::span<const TPasswordFormatInfo> RegisteredPasswordFormats() { return kFormats; }

}  // namespace ostrel
