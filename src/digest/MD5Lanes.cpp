// MD5 of several independent messages at once: the portable reference for the vector
// kernels (MD5LanesAvx2.cpp, MD5LanesAvx512.cpp).
#include "digest/CompressionVariants.h"
#include "digest/MD5Digest.h"

namespace ostrel::digest_internal {

namespace {

// The reference for the vector kernels: each lane on its own.
void MD5LanesPortableRun(uint32_t* States, const TLaneMessage* Messages) {
  for (uint32_t lane = 0; lane < 8; ++lane) {
    const TLaneMessage& m = Messages[lane];
    if (m.BodyBlocks) TMD5Traits::Compress(States + 4 * lane, m.Body, m.BodyBlocks);
    if (m.TailBlocks) TMD5Traits::Compress(States + 4 * lane, m.Tail, m.TailBlocks);
  }
}

}  // namespace

const TLanesKernel<uint32_t> MD5LanesPortable{"portable", 8, &MD5LanesPortableRun};

}  // namespace ostrel::digest_internal
