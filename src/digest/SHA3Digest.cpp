/*
 * Binds the shared Keccak sponge to four fixed output lengths: Init starts a message, and Final
 * writes 28, 32, 48 or 64 bytes to the caller's buffer, which must have that much room. The rate
 * and the padding byte come from the template arguments in the header.
 */
#include "digest/SHA3Digest.h"

namespace ostrel {

void TSHA3_224Digest::Init() { InitSponge(); }
// The length ties three numbers together: 28 bytes are the 224 bits of the identity, and 200 - 2 *
// 28 = 144 is the rate given as template argument.
void TSHA3_224Digest::Final(void* Digest) { FinalSponge(Digest, 28); }

void TSHA3_256Digest::Init() { InitSponge(); }
void TSHA3_256Digest::Final(void* Digest) { FinalSponge(Digest, 32); }

void TSHA3_384Digest::Init() { InitSponge(); }
void TSHA3_384Digest::Final(void* Digest) { FinalSponge(Digest, 48); }

void TSHA3_512Digest::Init() { InitSponge(); }
// Even the longest digest, 64 bytes, fits in the smallest rate, 72, so one squeezed block holds
// it.
void TSHA3_512Digest::Final(void* Digest) { FinalSponge(Digest, 64); }

// Each with the empty message and "abc", the examples published with the standard.
bool TSHA3_224Digest::ClassSelfTest() {
  TSHA3_224Digest digest;
  // The empty message checks a block of padding alone, "abc" one where padding follows message
  // bytes.
  return digest_internal::CheckVectors(digest,
                                       {{"", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
                                        {"abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"}});
}

bool TSHA3_256Digest::ClassSelfTest() {
  TSHA3_256Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
               {"abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"}});
}

bool TSHA3_384Digest::ClassSelfTest() {
  TSHA3_384Digest digest;
  return digest_internal::CheckVectors(
      digest,
      {{"", "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004"},
       {"abc", "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"}});
}

bool TSHA3_512Digest::ClassSelfTest() {
  TSHA3_512Digest digest;
  return digest_internal::CheckVectors(
      digest, {{"",
                "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
                "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
               {"abc",
                "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
                "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"}});
}

}  // namespace ostrel
