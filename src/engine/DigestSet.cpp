#include "engine/DigestSet.h"

#include <cstring>

namespace ostrel {

TDigestSet::TDigestSet(std::vector<std::unique_ptr<THashDigest>> Parts) : FParts(std::move(Parts)) {
  for (const auto& part : FParts) {
    FSizes.push_back(static_cast<size_t>(part->GetHashSize() / 8));
    FTotal += FSizes.back();
  }
}

TDigestSet::~TDigestSet() = default;

String TDigestSet::GetAlgorithm() const {
  String names;
  for (const auto& part : FParts) names += (names.empty() ? u"" : u",") + part->GetAlgorithm();
  return names;
}

int32_t TDigestSet::GetHashSize() const { return static_cast<int32_t>(8 * FTotal); }

bool TDigestSet::SelfTest() const {
  for (const auto& part : FParts)
    if (!part->SelfTest()) return false;
  return true;
}

void TDigestSet::Init() {
  for (const auto& part : FParts) part->Init();
  fInitialized = true;
}

void TDigestSet::Update(const void* Buffer, uint32_t Size) {
  if (!fInitialized) RaiseNotInitialized();
  for (const auto& part : FParts) part->Update(Buffer, Size);
}

void TDigestSet::Final(void* Digest) {
  if (!fInitialized) RaiseNotInitialized();
  auto* out = static_cast<uint8_t*>(Digest);
  for (size_t k = 0; k < FParts.size(); ++k) {
    FParts[k]->Final(out);
    out += FSizes[k];
  }
  fInitialized = false;
}

void TDigestSet::Burn() {
  for (const auto& part : FParts) part->Burn();
  fInitialized = false;
}

void TDigestSet::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                uint8_t* Digests) {
  fInitialized = false;
  size_t offset = 0;
  for (size_t k = 0; k < FParts.size(); ++k) {
    // Each part works on the whole batch at once (its lanes), then its digests go into place.
    const size_t size = FSizes[k];
    FScratch.resize(Count * size);
    FParts[k]->DigestMessages(Messages, Sizes, Count, FScratch.data());
    for (size_t i = 0; i < Count; ++i) std::memcpy(Digests + i * FTotal + offset, FScratch.data() + i * size, size);
    offset += size;
  }
}

std::vector<size_t> DigestPartSizes(const THashDigest& Digest) {
  if (const auto* set = dynamic_cast<const TDigestSet*>(&Digest)) return set->PartSizes();
  return {static_cast<size_t>(Digest.GetHashSize() / 8)};
}

}  // namespace ostrel
