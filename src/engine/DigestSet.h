#pragma once
// Several digests of one message, their outputs one after another: a run that writes an MD5,
// a SHA-1 and a SHA-256 of every line digests it through one of these, and the composers cut
// its output into one field per digest.
#include <cstddef>
#include <memory>
#include <vector>

#include "digest/HashDigest.h"

namespace ostrel {

class TDigestSet : public THashDigest {
 public:
  explicit TDigestSet(std::vector<std::unique_ptr<THashDigest>> Parts);
  ~TDigestSet() override;

  // The algorithms' names joined by ','.
  String GetAlgorithm() const override;
  int32_t GetHashSize() const override;
  bool SelfTest() const override;
  // Bytes for the parts that are defined over bytes; NTLM is never a part.
  TDigestTextForm GetTextForm() const override { return TDigestTextForm::Encoded; }

  void Init() override;
  void Update(const void* Buffer, uint32_t Size) override;
  void Final(void* Digest) override;
  void Burn() override;
  void DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                      uint8_t* Digests) override;

  // Bytes of each part's digest, in order.
  const std::vector<size_t>& PartSizes() const { return FSizes; }

 private:
  std::vector<std::unique_ptr<THashDigest>> FParts;
  std::vector<size_t> FSizes;
  size_t FTotal = 0;
  std::vector<uint8_t> FScratch;
};

// Bytes of each digest a composer writes for Digest: a set's parts, else Digest's own size.
std::vector<size_t> DigestPartSizes(const THashDigest& Digest);

}  // namespace ostrel
