#include "app/engine/HashLineComposer.h"

#include <cstring>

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

// Draws one Random(16) per character, front to back, and none for a count of zero or less.
// TByteLineComposer::Compose repeats these draws, so a change in their number or order here must
// be made there too.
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
      FRandomSalt(Options.RandomSalt && FSaltType != 0),
      FDigestSize(static_cast<uint32_t>(Digest.GetHashSize() / 8)),
      FHexDigits(Options.LowerCase ? kLowerHex : kUpperHex) {
  // Both characters of a byte's hex text, in memory order, for one store per byte.
  for (uint32_t b = 0; b < 256; ++b) {
    const Char pair[2] = {FHexDigits[b >> 4], FHexDigits[b & 0x0F]};
    std::memcpy(&FHexPairs[b], pair, sizeof pair);
  }
}

StringView THashLineComposer::ComposeLine(StringView S) {
  ComposeLines(&S, 1);
  return FOutputs[0];
}

void THashLineComposer::ComposeLines(const StringView* Lines, size_t Count) {
  for (size_t i = 0; i < Count; ++i) PrepareMessage(Lines[i], i);
  FDigest.DigestMessages(FMessages, FSizes, Count, FDigests);
  for (size_t i = 0; i < Count; ++i) FormatLine(Lines[i], i);
}

// Layouts: 1, 3, 5 digest S + T; 2, 4, 6 digest T + S; 3, 4 write T + H; 5, 6 write H + T.
void THashLineComposer::PrepareMessage(StringView S, size_t Index) {
  if (FRandomSalt) GenerateRandomSalt(FOptions.SaltLength, FOptions.LowerCase, FSalts[Index]);
  const StringView salt = FSaltType == 0 ? StringView() : FRandomSalt ? StringView(FSalts[Index]) : FOptions.Salt;
  const bool saltFirst = FSaltType == 2 || FSaltType == 4 || FSaltType == 6;

  // Composed as one string before encoding, so a surrogate pair split across the source
  // and the salt still encodes as one character.
  StringView message = S;
  if (!salt.empty()) {
    FComposed.assign(saltFirst ? salt : S);
    FComposed.append(saltFirst ? S : salt);
    message = FComposed;
  }
  std::string& bytes = FBytes[Index];
  bytes.clear();
  FEncoding.GetBytesAppend(message, bytes);
  FMessages[Index] = reinterpret_cast<const uint8_t*>(bytes.data());
  FSizes[Index] = static_cast<uint32_t>(bytes.size());
}

void THashLineComposer::FormatLine(StringView S, size_t Index) {
  const StringView salt = FSaltType == 0 ? StringView() : FRandomSalt ? StringView(FSalts[Index]) : FOptions.Salt;
  String& out = FOutputs[Index];
  out.clear();
  if (FOptions.OutSource) {
    out.append(S);
    out.append(FOptions.Delimiter);
  }
  if (FSaltType == 3 || FSaltType == 4) out.append(salt);
  const uint8_t* digest = FDigests + Index * FDigestSize;
  Char hex[2 * 64];
  for (uint32_t i = 0; i < FDigestSize; ++i) std::memcpy(hex + 2 * i, &FHexPairs[digest[i]], sizeof(uint32_t));
  out.append(hex, 2 * FDigestSize);
  if (FSaltType == 5 || FSaltType == 6) out.append(salt);
}

}  // namespace ostrel
