#pragma once
// The digests of a table run's fields: each of the run's algorithms over a batch of messages at
// once (so that digests that work on several messages together can), and each digest's text,
// encoded, with the salt where the run's layout writes it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "digest/HashDigest.h"
#include "engine/DigestText.h"
#include "engine/SaltLayout.h"
#include "engine/TableOptions.h"

namespace ostrel {

class TFieldDigests {
 public:
  // Raises Exception for a digest number nothing is registered as, or a digest of UTF-16 text.
  explicit TFieldDigests(const TTableOptions& Options);
  ~TFieldDigests();

  // The bytes of each digest, in the run's order.
  const std::vector<size_t>& Sizes() const { return FSizes; }

  // Digests Messages[Starts[m], Starts[m + 1]) for m < Count with each of the run's digests.
  void Digest(const std::string& Messages, const std::vector<size_t>& Starts, size_t Count);

  // Appends the text of message M's digest by digest K of the last Digest call.
  void AppendText(size_t K, size_t M, std::string& Out) const;

 private:
  const TSaltLayout FSaltLayout;
  const std::string FSalt;
  const TDigestEncoding FEncoding;
  std::vector<std::unique_ptr<THashDigest>> FDigests;
  std::vector<size_t> FSizes;
  std::vector<const uint8_t*> FPointers;
  std::vector<uint32_t> FMessageSizes;
  std::vector<std::vector<uint8_t>> FOut;  // per digest: the batch's digests
};

}  // namespace ostrel
