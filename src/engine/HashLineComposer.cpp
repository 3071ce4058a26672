#include "engine/HashLineComposer.h"

#include <cstring>

#include "digest/DigestRegistry.h"
#include "digest/HMACDigest.h"
#include "engine/DigestSet.h"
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

namespace {

std::unique_ptr<THashDigest> CreateOneDigest(uint8_t HashType, const THashListOptions& Options) {
  auto digest = CreateHashDigest(HashType);
  if (digest == nullptr || Options.HmacKey == nullptr) return digest;
  return std::make_unique<THMACDigest>(std::move(digest), Options.HmacKey->Data(),
                                       static_cast<uint32_t>(Options.HmacKey->Size()));
}

}  // namespace

std::unique_ptr<THashDigest> CreateHashDigest(const THashListOptions& Options) {
  if (Options.HashTypes.size() <= 1) return CreateOneDigest(Options.HashType, Options);
  std::vector<std::unique_ptr<THashDigest>> parts;
  for (const uint8_t type : Options.HashTypes) {
    auto part = CreateOneDigest(type, Options);
    if (part == nullptr) return nullptr;
    if (part->GetTextForm() != TDigestTextForm::Encoded)
      throw EDigestError(part->GetAlgorithm() + u" hashes UTF-16 text and cannot be one of several digests");
    parts.push_back(std::move(part));
  }
  return std::make_unique<TDigestSet>(std::move(parts));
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
      FPartSizes(DigestPartSizes(Digest)),
      FDigestEncoding(Options.DigestEncoding()),
      FHexDigits(FDigestEncoding == TDigestEncoding::HexUpper ? kUpperHex : kLowerHex),
      FDigests(BatchSize * FDigestSize),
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
  FDigest.DigestMessages(FMessages, FSizes, ready, FDigests.data());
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

void THashLineComposer::AppendDigest(const uint8_t* Digest, size_t Size, String& Out) {
  Char text[EncodedDigestSizeLimit];
  if (FDigestEncoding == TDigestEncoding::Hex || FDigestEncoding == TDigestEncoding::HexUpper) {
    for (size_t i = 0; i < Size; ++i) std::memcpy(text + 2 * i, &FHexPairs[Digest[i]], sizeof(uint32_t));
    Out.append(text, 2 * Size);
    return;
  }
  uint8_t bytes[EncodedDigestSizeLimit];
  const size_t n = static_cast<size_t>(EncodeDigest(FDigestEncoding, Digest, Size, bytes) - bytes);
  for (size_t i = 0; i < n; ++i) text[i] = bytes[i];
  Out.append(text, n);
}

void THashLineComposer::FormatLine(StringView S, size_t Index) {
  const StringView salt = !FSaltLayout.Salted() ? StringView() : FRandomSalt ? StringView(FSalts[Index]) : FOptions.Salt;
  String& out = FOutputs[Index];
  out.clear();
  if (FOptions.OutSource && !FOptions.HashFirst) {
    AppendSource(S, out);
    out.append(FOptions.Delimiter);
  }
  const uint8_t* digest = FDigests.data() + Index * FDigestSize;
  for (size_t k = 0; k < FPartSizes.size(); ++k) {
    if (k > 0) out.append(FOptions.Delimiter);
    if (FSaltLayout.SaltBeforeHash()) out.append(salt);
    AppendDigest(digest, FPartSizes[k], out);
    if (FSaltLayout.SaltAfterHash()) out.append(salt);
    digest += FPartSizes[k];
  }
  if (FOptions.HashFirst) {
    out.append(FOptions.Delimiter);
    AppendSource(S, out);
  }
}

}  // namespace ostrel
