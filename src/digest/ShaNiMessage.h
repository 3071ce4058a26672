#pragma once
// What the SHA-1 and SHA-256 versions for the x86 SHA instructions share (SHA1BlocksShaNi.cpp,
// SHA256BlocksShaNi.cpp). Included only by those two.
#include <cstdint>

#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86

#include <immintrin.h>

namespace ostrel::digest_internal {

namespace {

// Sixteen message bytes, read as two 8-byte halves: a partial block was written to the
// buffer in aligned 8-byte words, and reads of the same shape are served from the store
// queue at once (see TBlockHashDigest::Append).
OSTREL_TARGET("sha,sse4.1,ssse3") inline __m128i LoadMessage(const uint8_t* p) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8)));
}

}  // namespace

}  // namespace ostrel::digest_internal

#endif  // OSTREL_DIGEST_X86
