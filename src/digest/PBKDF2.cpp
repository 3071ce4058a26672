#include "digest/PBKDF2.h"

#include <algorithm>
#include <cstring>

#include "digest/DigestRegistry.h"
#include "digest/HMACDigest.h"
#include "rtl/Base64.h"
#include "rtl/SecureZero.h"

namespace ostrel {

namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kMaxDigestBytes = 64;
// Django's own salts: 22 letters and digits (about 131 bits).
constexpr char kDjangoSaltAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kDjangoSaltLength = 22;

}  // namespace

void PBKDF2(std::unique_ptr<THashDigest> Hash, std::string_view Password, std::string_view Salt, uint32_t Iterations,
            uint8_t* Out, size_t Size) {
  THMACDigest prf(std::move(Hash), Password.data(), static_cast<uint32_t>(Password.size()));
  const size_t h = static_cast<size_t>(prf.GetHashSize() / 8);
  uint8_t u[kMaxDigestBytes], t[kMaxDigestBytes];
  for (uint32_t block = 1; Size != 0; ++block) {
    const uint8_t index[4] = {static_cast<uint8_t>(block >> 24), static_cast<uint8_t>(block >> 16),
                              static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)};
    prf.Init();
    prf.Update(Salt.data(), static_cast<uint32_t>(Salt.size()));
    prf.Update(index, 4);
    prf.Final(u);
    std::memcpy(t, u, h);
    for (uint32_t i = 1; i < Iterations; ++i) {
      prf.Init();
      prf.Update(u, static_cast<uint32_t>(h));
      prf.Final(u);
      for (size_t k = 0; k < h; ++k) t[k] ^= u[k];
    }
    const size_t take = std::min(h, Size);
    std::memcpy(Out, t, take);
    Out += take;
    Size -= take;
  }
  SecureZero(u, sizeof u);
  SecureZero(t, sizeof t);
}

TPBKDF2Format::TPBKDF2Format(const TPasswordFormatInfo& Info, const TPasswordParams& Params, TForm Form,
                             const char* Name, const char16_t* Digest)
    : TPasswordFormat(Info, Params),
      FForm(Form),
      FName(Name),
      FDigest(Digest),
      FHashSize(static_cast<size_t>(CreateDigest(Digest)->GetHashSize() / 8)),
      FSeparator(Form == TForm::Django ? '$' : ':'),
      FShape(Form == TForm::Django ? FName + "\\$[0-9]{1,10}\\$[A-Za-z0-9]+\\$[A-Za-z0-9+/]+={0,2}"
                                   : FName + ":[0-9]{1,10}:[A-Za-z0-9+/]+={0,2}:[A-Za-z0-9+/]+={0,2}",
             std::regex::ECMAScript | std::regex::optimize) {}

std::string TPBKDF2Format::Derive(std::string_view Password, std::string_view SaltBytes, uint32_t Iterations,
                                  size_t Size) const {
  std::string out(Size, '\0');
  PBKDF2(CreateDigest(FDigest), Password, SaltBytes, Iterations, reinterpret_cast<uint8_t*>(out.data()), Size);
  return out;
}

std::string TPBKDF2Format::Encode(uint32_t Iterations, std::string_view SaltBytes, std::string_view Hash) const {
  const std::string salt = FForm == TForm::Django ? std::string(SaltBytes) : Base64Encode(SaltBytes, true);
  return FName + FSeparator + std::to_string(Iterations) + FSeparator + salt + FSeparator + Base64Encode(Hash, true);
}

std::string TPBKDF2Format::Hash(std::string_view Password, std::string_view Salt) {
  std::string salt;
  if (FForm == TForm::Django) {
    if (Salt.empty()) {
      // Each letter from one random byte, taken only below the largest multiple of the
      // alphabet's size, so that every letter is equally likely.
      constexpr size_t n = sizeof kDjangoSaltAlphabet - 1;
      while (salt.size() < kDjangoSaltLength) {
        uint8_t b[32];
        RandomSaltBytes(b, sizeof b);
        for (const uint8_t v : b)
          if (v < 256 / n * n && salt.size() < kDjangoSaltLength) salt += kDjangoSaltAlphabet[v % n];
      }
    } else {
      salt = Salt;
    }
  } else if (Salt.empty()) {
    salt.resize(kSaltBytes);
    RandomSaltBytes(salt.data(), salt.size());
  } else if (!Base64Decode(Salt, true, salt)) {
    throw EPasswordFormatError(u"the salt is not Base64 with '=' padding");
  }
  const auto iterations = static_cast<uint32_t>(FParams.Cost);
  std::string hash = Derive(Password, salt, iterations, FHashSize);
  std::string out = Encode(iterations, salt, hash);
  SecureZero(hash.data(), hash.size());
  return out;
}

bool TPBKDF2Format::Verify(std::string_view Encoded, std::string_view Password) {
  if (!Recognises(Encoded)) return false;
  // name SEP iterations SEP salt SEP hash: the shape says there are exactly three separators.
  const size_t a = Encoded.find(FSeparator), b = Encoded.find(FSeparator, a + 1), c = Encoded.find(FSeparator, b + 1);
  const std::string_view count = Encoded.substr(a + 1, b - a - 1);
  const uint64_t iterations = std::stoull(std::string(count));
  if (iterations == 0 || iterations > 0xFFFFFFFFu) return false;
  std::string salt, expected;
  if (FForm == TForm::Django)
    salt = Encoded.substr(b + 1, c - b - 1);
  else if (!Base64Decode(Encoded.substr(b + 1, c - b - 1), true, salt))
    return false;
  if (!Base64Decode(Encoded.substr(c + 1), true, expected) || expected.empty()) return false;
  std::string actual = Derive(Password, salt, static_cast<uint32_t>(iterations), expected.size());
  const bool same = SameHashString(actual, expected);
  SecureZero(actual.data(), actual.size());
  return same;
}

bool TPBKDF2Format::Recognises(std::string_view Text) const {
  return std::regex_match(Text.begin(), Text.end(), FShape);
}

}  // namespace ostrel
