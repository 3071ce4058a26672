#include "engine/FieldDigests.h"

#include "engine/HashLineComposer.h"
#include "rtl/Unicode.h"

namespace ostrel {

TFieldDigests::TFieldDigests(const TTableOptions& Options)
    : FSaltLayout(Options.Hash.SaltType),
      FSalt(FSaltLayout.Salted() ? Utf8Encode(Options.Hash.Salt) : std::string()),
      FEncoding(Options.DigestEncoding()) {
  for (const uint8_t type : Options.Digests()) {
    THashListOptions hash = Options.Hash;
    hash.HashType = type;
    hash.HashTypes.clear();  // one digest each
    auto digest = CreateHashDigest(hash);
    if (!digest) throw Exception(u"No digest is registered as number " + IntToStr(type));
    if (digest->GetTextForm() != TDigestTextForm::Encoded)
      throw Exception(digest->GetAlgorithm() + u" hashes UTF-16 text and cannot hash a table's fields");
    FSizes.push_back(static_cast<size_t>(digest->GetHashSize() / 8));
    FDigests.push_back(std::move(digest));
  }
  FOut.resize(FDigests.size());
}

TFieldDigests::~TFieldDigests() = default;

void TFieldDigests::Digest(const std::string& Messages, const std::vector<size_t>& Starts, size_t Count) {
  if (Count == 0) return;
  FPointers.resize(Count);
  FMessageSizes.resize(Count);
  const auto* base = reinterpret_cast<const uint8_t*>(Messages.data());
  for (size_t m = 0; m < Count; ++m) {
    FPointers[m] = base + Starts[m];
    FMessageSizes[m] = static_cast<uint32_t>(Starts[m + 1] - Starts[m]);
  }
  for (size_t k = 0; k < FDigests.size(); ++k) {
    if (FOut[k].size() < Count * FSizes[k]) FOut[k].resize(Count * FSizes[k]);
    FDigests[k]->DigestMessages(FPointers.data(), FMessageSizes.data(), Count, FOut[k].data());
  }
}

void TFieldDigests::AppendText(size_t K, size_t M, std::string& Out) const {
  const size_t size = FSizes[K];
  if (FSaltLayout.SaltBeforeHash()) Out.append(FSalt);
  // Encoded in place: a digest's text is written once.
  const size_t at = Out.size();
  Out.resize(at + EncodedDigestSize(FEncoding, size));
  EncodeDigest(FEncoding, FOut[K].data() + M * size, size, reinterpret_cast<uint8_t*>(Out.data() + at));
  if (FSaltLayout.SaltAfterHash()) Out.append(FSalt);
}

}  // namespace ostrel
