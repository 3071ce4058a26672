#include "app/engine/HashLineComposer.h"

#include "digest/MD5Digest.h"
#include "digest/SHA1Digest.h"
#include "digest/SHA256Digest.h"
#include "digest/SHA512Digest.h"
#include "rtl/Random.h"

namespace ostrel {

namespace {

constexpr Char kLowerHex[] = u"0123456789abcdef";
constexpr Char kUpperHex[] = u"0123456789ABCDEF";

}  // namespace

std::unique_ptr<THashDigest> CreateHashDigest(uint8_t HashType) {
  switch (HashType) {
    case 0: return std::make_unique<TMD5Digest>();
    case 1: return std::make_unique<TSHA1Digest>();
    case 2: return std::make_unique<TSHA256Digest>();
    case 3: return std::make_unique<TSHA384Digest>();
    case 4: return std::make_unique<TSHA512Digest>();
    default: return nullptr;
  }
}

void GenerateRandomSalt(int32_t Count, bool LowerCase, String& Salt) {
  if (Count <= 0) {
    Salt.clear();
    return;
  }
  const Char* digits = LowerCase ? kLowerHex : kUpperHex;
  Salt.resize(static_cast<size_t>(Count));
  for (auto& c : Salt) c = digits[Random(16)];
}

THashLineComposer::THashLineComposer(THashDigest& Digest, TEncoding& Encoding, const THashListOptions& Options)
    : FDigest(Digest),
      FEncoding(Encoding),
      FOptions(Options),
      FSaltType(Options.SaltType >= 1 && Options.SaltType <= 6 ? Options.SaltType : 0),
      FDigestSize(static_cast<uint32_t>(Digest.GetHashSize() / 8)),
      FHexDigits(Options.LowerCase ? kLowerHex : kUpperHex),
      FSaltInForce(Options.Salt) {}

StringView THashLineComposer::ComposeLine(StringView S) {
  // Layouts: 1, 3, 5 digest S + T; 2, 4, 6 digest T + S; 3, 4 write T + H; 5, 6 write H + T.
  if (FOptions.RandomSalt && FSaltType != 0) GenerateRandomSalt(FOptions.SaltLength, FOptions.LowerCase, FSaltInForce);
  const StringView salt = FSaltType == 0 ? StringView() : StringView(FSaltInForce);
  const bool saltFirst = FSaltType == 2 || FSaltType == 4 || FSaltType == 6;

  // Composed as one string before encoding, so a surrogate pair split across the source
  // and the salt still encodes as one character.
  StringView message = S;
  if (!salt.empty()) {
    FComposed.assign(saltFirst ? salt : S);
    FComposed.append(saltFirst ? S : salt);
    message = FComposed;
  }
  FBytes.clear();
  FEncoding.GetBytesAppend(message, FBytes);

  FDigest.Init();
  FDigest.Update(FBytes.data(), static_cast<uint32_t>(FBytes.size()));
  FDigest.Final(FDigestBuffer);

  for (uint32_t i = 0; i < FDigestSize; ++i) {
    FHex[2 * i] = FHexDigits[FDigestBuffer[i] >> 4];
    FHex[2 * i + 1] = FHexDigits[FDigestBuffer[i] & 0x0F];
  }
  FHex[2 * FDigestSize] = u'\0';
  const StringView hex(FHex, 2 * FDigestSize);

  FOutput.clear();
  if (FOptions.OutSource) {
    FOutput.append(S);
    FOutput.append(FOptions.Delimiter);
  }
  if (FSaltType == 3 || FSaltType == 4) FOutput.append(salt);
  FOutput.append(hex);
  if (FSaltType == 5 || FSaltType == 6) FOutput.append(salt);
  return FOutput;
}

}  // namespace ostrel
