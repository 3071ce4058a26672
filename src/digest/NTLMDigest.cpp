#include "digest/NTLMDigest.h"

namespace ostrel {

void TNTLMDigest::Init() { InitHash(digest_internal::MD4Initial); }

void TNTLMDigest::Final(void* Digest) { FinalHash(Digest, 16); }

void TNTLMDigest::DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                                 uint8_t* Digests) {
  digest_internal::MD4DigestMessages(*this, Messages, Sizes, Count, Digests);
}

// The vectors are text: CheckVectors feeds them as UTF-16LE, the digest's text form. The
// second is the password hash of MS-NLMP's example ("Password").
bool TNTLMDigest::ClassSelfTest() {
  TNTLMDigest digest;
  return digest_internal::CheckVectors(
      digest, {{"", "31d6cfe0d16ae931b73c59d7e0c089c0"}, {"Password", "a4f49c406510bdcab6824ee7c30fd852"}});
}

}  // namespace ostrel
