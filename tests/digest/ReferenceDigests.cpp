/*
 * Computes digests and HMACs by a second route, for tests to compare with. In a build with
 * OpenSSL, a name is looked up in one process-wide cache and the caller gets a closure that runs
 * the algorithm; otherwise the same functions return empty ones, which must be tested before they
 * are called. The Keccak part needs no library: it pads the message, xors each block into a 5 by 5
 * array of lanes and applies 24 rounds. ReferenceHMAC works over whatever digest function it is
 * handed.
 */
#include "ReferenceDigests.h"

#ifdef OSTREL_TESTS_HAVE_OPENSSL
#include <openssl/evp.h>
#include <openssl/provider.h>
#endif

#include <array>
#include <map>
#include <mutex>
#include <string>

namespace ostrel::digest_test {

#ifdef OSTREL_TESTS_HAVE_OPENSSL

namespace {

// The providers and the digests fetched from them, loaded on first use and released at exit
// (a sanitizer run counts whatever is not). MD4 lives in the legacy provider; explicitly
// loading any provider stops the default one from loading by itself, so it is loaded too.
class TOpenSSL {
 public:
  TOpenSSL()
      : FDefault(OSSL_PROVIDER_load(nullptr, "default")),
        FLegacy(OSSL_PROVIDER_load(nullptr, "legacy")) {}  // absent on some systems: its digests are skipped
  // The digests go before the providers that implement them. EVP_MD_free accepts the null entries
  // kept for unknown names.
  ~TOpenSSL() {
    for (auto& [name, md] : FFetched) EVP_MD_free(md);
    if (FLegacy) OSSL_PROVIDER_unload(FLegacy);
    if (FDefault) OSSL_PROVIDER_unload(FDefault);
  }
  TOpenSSL(const TOpenSSL&) = delete;
  TOpenSSL& operator=(const TOpenSSL&) = delete;

  // A failed fetch is cached as well, so an unknown name is looked up once. The map keeps
  // ownership: callers must not free the result.
  const EVP_MD* Fetch(const char* Name) {
    std::lock_guard<std::mutex> guard(FLock);
    auto it = FFetched.find(Name);
    if (it == FFetched.end()) it = FFetched.emplace(Name, EVP_MD_fetch(nullptr, Name, nullptr)).first;
    return it->second;
  }

 private:
  OSSL_PROVIDER* FDefault;
  OSSL_PROVIDER* FLegacy;
  std::mutex FLock;
  std::map<std::string, EVP_MD*> FFetched;  // nil for a name OpenSSL does not have
};

const EVP_MD* Fetch(const char* Name) {
  // Built on the first call, which C++ makes thread-safe, and destroyed at exit; pointers handed
  // out are valid until then.
  static TOpenSSL openssl;
  return openssl.Fetch(Name);
}

}  // namespace

TReferenceFunction OpenSSLDigest(const char* Name) {
  const EVP_MD* md = Fetch(Name);
  if (md == nullptr) return {};
  return [md](const TByteVector& message) {
    TByteVector out(static_cast<size_t>(EVP_MD_get_size(md)));
    unsigned int length = 0;
    if (EVP_Digest(message.data(), message.size(), out.data(), &length, md, nullptr) != 1) out.clear();
    out.resize(length);
    return out;
  };
}

std::function<TByteVector(const TByteVector&, const TByteVector&)> OpenSSLHMAC(const char* Name) {
  if (Fetch(Name) == nullptr) return {};
  // Copied because the closure may outlive the caller's string. EVP_Q_mac takes the digest by
  // name, so the fetch above serves to load the providers and to check that the name exists.
  const std::string name = Name;
  return [name](const TByteVector& key, const TByteVector& data) {
    TByteVector out(EVP_MAX_MD_SIZE);
    size_t length = 0;
    // A zero-length key still needs a valid pointer.
    const uint8_t none = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, name.c_str(), nullptr, key.empty() ? &none : key.data(), key.size(),
                  data.data(), data.size(), out.data(), out.size(), &length) == nullptr)
      length = 0;
    out.resize(length);
    return out;
  };
}

bool HaveOpenSSL() { return true; }

#else

TReferenceFunction OpenSSLDigest(const char*) { return {}; }
std::function<TByteVector(const TByteVector&, const TByteVector&)> OpenSSLHMAC(const char*) { return {}; }
bool HaveOpenSSL() { return false; }

#endif

namespace {

using TState = std::array<std::array<uint64_t, 5>, 5>;  // A[x][y]

uint64_t RotateLeft(uint64_t v, unsigned n) {
  // A shift by 64 is undefined in C++, hence the separate case for zero.
  n %= 64;
  return n == 0 ? v : (v << n) | (v >> (64 - n));
}

// rc(t) of FIPS 202 algorithm 2, bit by bit.
int rc(unsigned t) {
  if (t % 255 == 0) return 1;
  std::vector<int> R = {1, 0, 0, 0, 0, 0, 0, 0};
  for (unsigned i = 1; i <= t % 255; ++i) {
    // Inserting in front makes R nine long; R[8] is the bit pushed out, fed back into four places
    // before R is cut to eight again. The initial 1 gets there at step 8, so rc(1) to rc(7) are 0
    // and rc(8) is 1.
    R.insert(R.begin(), 0);
    R[0] ^= R[8];
    R[4] ^= R[8];
    R[5] ^= R[8];
    R[6] ^= R[8];
    R.resize(8);
  }
  return R[0];
}

void Round(TState& A, unsigned ir) {
  // theta
  uint64_t C[5], D[5];
  // All column parities are taken before any lane changes, as each D mixes two columns.
  for (int x = 0; x < 5; ++x) C[x] = A[x][0] ^ A[x][1] ^ A[x][2] ^ A[x][3] ^ A[x][4];
  for (int x = 0; x < 5; ++x) D[x] = C[(x + 4) % 5] ^ RotateLeft(C[(x + 1) % 5], 1);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) A[x][y] ^= D[x];
  // rho
  int x = 1, y = 0;
  // The walk visits every lane but A[0][0], which is not rotated: (1,0) by 1, then (0,2) by 3,
  // then (2,1) by 6.
  for (unsigned t = 0; t < 24; ++t) {
    A[x][y] = RotateLeft(A[x][y], ((t + 1) * (t + 2) / 2) % 64);
    const int nx = y, ny = (2 * x + 3 * y) % 5;
    x = nx;
    y = ny;
  }
  // pi
  TState B = A;
  // Reads from the copy B, since writing in place would overwrite lanes still needed; the same
  // holds for chi.
  for (x = 0; x < 5; ++x)
    for (y = 0; y < 5; ++y) A[x][y] = B[(x + 3 * y) % 5][x];
  // chi
  B = A;
  for (x = 0; x < 5; ++x)
    for (y = 0; y < 5; ++y) A[x][y] = B[x][y] ^ (~B[(x + 1) % 5][y] & B[(x + 2) % 5][y]);
  // iota; the constants are worked out once, they take longer than the rest of a round
  static const std::vector<uint64_t> constants = [] {
    std::vector<uint64_t> RC(24, 0);
    // The bits land at positions 0, 1, 3, 7, 15, 31 and 63. For round 0 only rc(0) is 1, so the
    // constant is 1.
    for (unsigned i = 0; i < 24; ++i)
      for (unsigned j = 0; j <= 6; ++j) RC[i] |= static_cast<uint64_t>(rc(j + 7 * i)) << ((1u << j) - 1);
    return RC;
  }();
  A[0][0] ^= constants[ir];
}

}  // namespace

TByteVector TextbookKeccak(const TByteVector& Message, size_t Rate, uint8_t Pad, size_t OutputBytes) {
  TByteVector padded = Message;
  // Added even when the message already fills its last block, which then brings a whole extra
  // block.
  padded.push_back(Pad);
  while (padded.size() % Rate != 0) padded.push_back(0);
  // Xor, not assignment: if the message is one byte short of a block, Pad is itself the last byte,
  // and 0x06 becomes 0x86.
  padded.back() ^= 0x80;
  TState A{};
  for (size_t block = 0; block < padded.size(); block += Rate) {
    for (size_t i = 0; i < Rate; ++i) {
      const size_t lane = i / 8;
      // Lanes fill along x first, low byte first: byte 42 is in lane 5, A[0][1], shifted by 16.
      A[lane % 5][lane / 5] ^= static_cast<uint64_t>(padded[block + i]) << (8 * (i % 8));
    }
    for (unsigned ir = 0; ir < 24; ++ir) Round(A, ir);
  }
  TByteVector out;
  // Reads the state once with no further permutation, which is why the output may not exceed the
  // rate.
  for (size_t i = 0; i < OutputBytes; ++i) {
    const size_t lane = i / 8;
    out.push_back(static_cast<uint8_t>(A[lane % 5][lane / 5] >> (8 * (i % 8))));
  }
  return out;
}

TByteVector ReferenceHMAC(const TReferenceFunction& Hash, size_t BlockSize, const TByteVector& Key,
                          const TByteVector& Data) {
  // A key of exactly BlockSize bytes is used as it is; only a longer one is hashed. Either way it
  // is then filled with zeros to one full block.
  TByteVector key = Key.size() > BlockSize ? Hash(Key) : Key;
  key.resize(BlockSize, 0);
  TByteVector inner, outer;
  for (uint8_t b : key) inner.push_back(b ^ 0x36);
  for (uint8_t b : key) outer.push_back(b ^ 0x5c);
  inner.insert(inner.end(), Data.begin(), Data.end());
  const TByteVector innerDigest = Hash(inner);
  outer.insert(outer.end(), innerDigest.begin(), innerDigest.end());
  return Hash(outer);
}

}  // namespace ostrel::digest_test
