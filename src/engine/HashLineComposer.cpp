#include "engine/HashLineComposer.h"

#include <cstring>

#include "digest/DigestRegistry.h"
#include "digest/HMACDigest.h"
#include "engine/HexLines.h"
#include "rtl/Random.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

constexpr Char kLowerHex[] = u"0123456789abcdef";
constexpr Char kUpperHex[] = u"0123456789ABCDEF";

}  // namespace

std::unique_ptr<THashDigest> CreateHashDigest(uint8_t HashType) {
  const auto digests = RegisteredDigests();
  return HashType < digests.size() ? digests[HashType].Create() : nullptr;
}

std::unique_ptr<THashDigest> CreateHashDigest(const THashListOptions& Options) {
  auto digest = CreateHashDigest(Options.HashType);
  if (digest == nullptr || Options.HmacKey == nullptr) return digest;
  return std::make_unique<THMACDigest>(std::move(digest), Options.HmacKey->Data(),
                                       static_cast<uint32_t>(Options.HmacKey->Size()));
}

bool DigestTakesBytes(uint8_t HashType) {
  const auto digest = CreateHashDigest(HashType);
  return digest != nullptr && digest->GetTextForm() == TDigestTextForm::Encoded;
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
      // A digest defined over UTF-16 (NTLM) is fed UTF-16LE whatever the run writes.
      FEncoding(Digest.GetTextForm() == TDigestTextForm::UTF16LE ? *TEncoding::Unicode() : Encoding),
      FOptions(Options),
      FSaltLayout(Options.SaltType),
      FRandomSalt(Options.RandomSalt && FSaltLayout.Salted()),
      FDigestSize(static_cast<uint32_t>(Digest.GetHashSize() / 8)),
      FHexDigits(Options.LowerCase ? kLowerHex : kUpperHex),
      FNormaliser(Options.Normalise),
      FNormalise(Options.Normalise.Any()) {
  // Both characters of a byte's hex text, in memory order, for one store per byte.
  for (uint32_t b = 0; b < 256; ++b) {
    const Char pair[2] = {FHexDigits[b >> 4], FHexDigits[b & 0x0F]};
    std::memcpy(&FHexPairs[b], pair, sizeof pair);
  }
}

StringView THashLineComposer::ComposeLine(StringView S) {
  if (ComposeLines(&S, 1) == 0) throw EMalformedHexLine(1);
  return FOutputs[0];
}

size_t THashLineComposer::ComposeLines(const StringView* Lines, size_t Count) {
  size_t ready = 0;
  while (ready < Count && PrepareMessage(Lines[ready], ready)) ++ready;
  FDigest.DigestMessages(FMessages, FSizes, ready, FDigests);
  for (size_t i = 0; i < ready; ++i) FormatLine(Lines[i], i);
  return ready;
}

bool THashLineComposer::PrepareMessage(StringView S, size_t Index) {
  if (FRandomSalt) GenerateRandomSalt(FOptions.SaltLength, FOptions.LowerCase, FSalts[Index]);
  const StringView salt = !FSaltLayout.Salted() ? StringView() : FRandomSalt ? StringView(FSalts[Index]) : FOptions.Salt;
  const bool saltFirst = FSaltLayout.SaltFirst();
  std::string& bytes = FBytes[Index];
  bytes.clear();
  const auto done = [&] {
    FMessages[Index] = reinterpret_cast<const uint8_t*>(bytes.data());
    FSizes[Index] = static_cast<uint32_t>(bytes.size());
    return true;
  };

  if (FOptions.HexInput != THexInput::Off) {
    switch (DecodeHexLine(S, FHexBytes)) {
      case THexLineKind::Hex:
        // The decoded bytes are the line; the salt is text around them.
        if (saltFirst) FEncoding.GetBytesAppend(salt, bytes);
        bytes.append(FHexBytes);
        if (!saltFirst) FEncoding.GetBytesAppend(salt, bytes);
        return done();
      case THexLineKind::Malformed:
        if (FOptions.HexInput == THexInput::Strict) return false;
        break;
      case THexLineKind::Text:
        break;
    }
  }

  // Composed as one string before encoding, so a surrogate pair split across the source
  // and the salt still encodes as one character.
  StringView message = FNormalise ? FNormaliser.Normalise(S) : S;
  if (!salt.empty()) {
    FComposed.assign(saltFirst ? salt : message);
    FComposed.append(saltFirst ? message : salt);
    message = FComposed;
  }
  FEncoding.GetBytesAppend(message, bytes);
  return done();
}

void THashLineComposer::AppendSource(StringView S, String& Out) {
  if (!FOptions.HexOutput || !NeedsHexLine(S, FOptions.Delimiter, FOptions.HexInput)) {
    Out.append(S);
    return;
  }
  FHexBytes.clear();
  Utf8EncodeAppend(S, FHexBytes);
  AppendHexLine(FHexBytes, Out);
}

void THashLineComposer::FormatLine(StringView S, size_t Index) {
  const StringView salt = !FSaltLayout.Salted() ? StringView() : FRandomSalt ? StringView(FSalts[Index]) : FOptions.Salt;
  String& out = FOutputs[Index];
  out.clear();
  if (FOptions.OutSource && !FOptions.HashFirst) {
    AppendSource(S, out);
    out.append(FOptions.Delimiter);
  }
  if (FSaltLayout.SaltBeforeHash()) out.append(salt);
  const uint8_t* digest = FDigests + Index * FDigestSize;
  Char hex[2 * 64];
  for (uint32_t i = 0; i < FDigestSize; ++i) std::memcpy(hex + 2 * i, &FHexPairs[digest[i]], sizeof(uint32_t));
  out.append(hex, 2 * FDigestSize);
  if (FSaltLayout.SaltAfterHash()) out.append(salt);
  if (FOptions.HashFirst) {
    out.append(FOptions.Delimiter);
    AppendSource(S, out);
  }
}

}  // namespace ostrel
