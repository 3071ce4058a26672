#pragma once
// NTLM's password hash (NTOWFv1 of MS-NLMP): MD4 of the text's UTF-16LE code units.
//
// A digest sees bytes only, so NTLM is MD4 over whatever bytes it is given and says through
// GetTextForm() that they must be the UTF-16LE code units of the text, whatever encoding the
// run reads or writes: a front end encodes each composed line with TEncoding::Unicode() (or
// calls UpdateStr(const String&)) for it, never with the run's output encoding, and keeps it
// off any path that hands UTF-8 bytes straight to the digest.
#include "digest/MD4Digest.h"

namespace ostrel {

class TNTLMDigest : public digest_internal::TBlockHashDigest<digest_internal::TMD4Traits> {
 public:
  using TBlockHashDigest::TBlockHashDigest;

  OSTREL_DIGEST_IDENTITY(51, u"NTLM", 128)

  TDigestTextForm GetTextForm() const override { return TDigestTextForm::UTF16LE; }
  void Init() override;
  void Final(void* Digest) override;
  // The messages are UTF-16LE already, as for Update.
  void DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                      uint8_t* Digests) override;
};

}  // namespace ostrel
