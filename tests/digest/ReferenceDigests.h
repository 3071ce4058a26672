#pragma once
// Second implementations to compare our digests with: OpenSSL's libcrypto where it has the
// algorithm, and for Keccak a sponge written straight from the steps of FIPS 202, slow and
// plain, sharing nothing with the digest classes.
#include <cstdint>
#include <functional>
#include <vector>

namespace ostrel::digest_test {

using TByteVector = std::vector<uint8_t>;
using TReferenceFunction = std::function<TByteVector(const TByteVector&)>;

// Whether this test build has OpenSSL (the Windows cross build has none): without it the two
// functions below return empty functions.
bool HaveOpenSSL();

// OpenSSL's digest of that name ("SHA3-256", "MD4" ...), from the default or the legacy
// provider; an empty function when this OpenSSL has no such digest.
TReferenceFunction OpenSSLDigest(const char* Name);

// OpenSSL's HMAC over the digest of that name; an empty function when it has no such digest.
std::function<TByteVector(const TByteVector& Key, const TByteVector& Data)> OpenSSLHMAC(const char* Name);

// The Keccak sponge over the whole message: Rate bytes per block, Pad the first padding byte
// (0x06 for SHA-3, 0x01 for the original Keccak), OutputBytes no more than the rate.
TByteVector TextbookKeccak(const TByteVector& Message, size_t Rate, uint8_t Pad, size_t OutputBytes);

// HMAC by RFC 2104 over a reference digest of BlockSize-byte blocks.
TByteVector ReferenceHMAC(const TReferenceFunction& Hash, size_t BlockSize, const TByteVector& Key,
                          const TByteVector& Data);

}  // namespace ostrel::digest_test
