// ostrel-bench --digests: each of our digests against OpenSSL's EVP interface, message by
// message (Init, one Update, Final on a reused object), printing our throughput over
// OpenSSL's as "digest <name> <bytes> ratio=<r>".
//
// Options: --rounds N (samples per side, default 15), --ms N (milliseconds per sample,
// default 10), --portable (the portable compression functions only, not the versions for
// particular x86 instructions), --legacy-md (OpenSSL's EVP_md5()-style getters instead of
// digests fetched once beforehand; each Init then looks the algorithm up again),
// --only NAME[,NAME...] (those digests only, by their registered names), --verbose (timings
// to stderr).
//
// OpenSSL before 3.2 has no Keccak-256: its row then runs against SHA3-256, the same
// permutation and rate with another padding byte, and says so. NTLM runs against MD4, which
// is what it computes over the bytes it is given.
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchModes.h"
#include "BenchSupport.h"
#include <string>

#include "digest/CompressionVariants.h"
#include "digest/DigestRegistry.h"

namespace {

using namespace ostrel;
using bench::Calibrate;
using bench::Sink;
using bench::ThreadSeconds;

struct TAlgorithm {
  const char* Name;         // as registered
  const char* OpenSSLName;  // what it is measured against
  const EVP_MD* (*Legacy)();
  const char* Substitute;   // measured against this when OpenSSL lacks OpenSSLName, or nil
};

const TAlgorithm Algorithms[] = {
    {"md5", "MD5", &EVP_md5, nullptr},
    {"sha1", "SHA1", &EVP_sha1, nullptr},
    {"sha256", "SHA256", &EVP_sha256, nullptr},
    {"sha384", "SHA384", &EVP_sha384, nullptr},
    {"sha512", "SHA512", &EVP_sha512, nullptr},
    {"sha224", "SHA224", &EVP_sha224, nullptr},
    {"sha512-224", "SHA512-224", &EVP_sha512_224, nullptr},
    {"sha512-256", "SHA512-256", &EVP_sha512_256, nullptr},
    {"sha3-224", "SHA3-224", &EVP_sha3_224, nullptr},
    {"sha3-256", "SHA3-256", &EVP_sha3_256, nullptr},
    {"sha3-384", "SHA3-384", &EVP_sha3_384, nullptr},
    {"sha3-512", "SHA3-512", &EVP_sha3_512, nullptr},
    {"keccak256", "KECCAK-256", nullptr, "SHA3-256"},
    {"blake2b", "BLAKE2B-512", &EVP_blake2b512, nullptr},
    {"blake2s", "BLAKE2S-256", &EVP_blake2s256, nullptr},
    {"md4", "MD4", &EVP_md4, nullptr},
    {"ntlm", "MD4", &EVP_md4, nullptr},
    {"ripemd160", "RIPEMD160", &EVP_ripemd160, nullptr},
};

// Whether Name is in the comma-separated List (an empty list holds every name).
bool Listed(const std::string& List, const char* Name) {
  if (List.empty()) return true;
  const std::string list = "," + List + ",";
  return list.find("," + std::string(Name) + ",") != std::string::npos;
}

const uint32_t MessageSizes[] = {16, 64, 1024, 1048576};

// Seconds per message over Count messages.
double TimeOurs(THashDigest& digest, const uint8_t* data, uint32_t size, uint64_t count) {
  uint8_t out[64];
  uint8_t acc = 0;
  const double start = ThreadSeconds();
  for (uint64_t i = 0; i < count; ++i) {
    digest.Init();
    digest.Update(data, size);
    digest.Final(out);
    acc ^= out[0];
  }
  const double seconds = ThreadSeconds() - start;
  Sink = Sink ^ acc;
  return seconds / static_cast<double>(count);
}

double TimeOpenSSL(EVP_MD_CTX* ctx, const EVP_MD* md, const uint8_t* data, uint32_t size, uint64_t count) {
  uint8_t out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  uint8_t acc = 0;
  const double start = ThreadSeconds();
  for (uint64_t i = 0; i < count; ++i) {
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, data, size);
    EVP_DigestFinal_ex(ctx, out, &len);
    acc ^= out[0];
  }
  const double seconds = ThreadSeconds() - start;
  Sink = Sink ^ acc;
  return seconds / static_cast<double>(count);
}

}  // namespace

int RunDigestBench(int argc, char** argv) {
  int rounds = 15;
  double sampleSeconds = 0.010;
  bool verbose = false, legacy = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--ms") == 0 && i + 1 < argc) {
      sampleSeconds = std::max(1, std::atoi(argv[++i])) / 1000.0;
    } else if (std::strcmp(argv[i], "--portable") == 0) {
      using enum digest_internal::TCompressionFamily;
      for (const digest_internal::TCompressionFamily family : {SHA1, SHA256, SHA512, Keccak})
        digest_internal::CompressionVariants(family).front().Select();
    } else if (std::strcmp(argv[i], "--legacy-md") == 0) {
      legacy = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else {
      std::fprintf(stderr, "ostrel-bench --digests: unknown option %s\n", argv[i]);
      return 2;
    }
  }

  std::vector<uint8_t> data(MessageSizes[std::size(MessageSizes) - 1]);
  uint32_t seed = 0x9e3779b9u;
  for (uint8_t& b : data) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }

  // MD4 lives in the legacy provider; loading one provider by hand stops the default one
  // from loading by itself, so both are loaded.
  OSSL_PROVIDER_load(nullptr, "default");
  if (OSSL_PROVIDER_load(nullptr, "legacy") == nullptr)
    std::fprintf(stderr, "ostrel-bench: OpenSSL's legacy provider is missing: no MD4 reference\n");

  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (const TAlgorithm& algorithm : Algorithms) {
    if (!Listed(only, algorithm.Name)) continue;
    const char* reference = algorithm.OpenSSLName;
    EVP_MD* fetched = legacy && algorithm.Legacy ? nullptr : EVP_MD_fetch(nullptr, reference, nullptr);
    if (fetched == nullptr && !(legacy && algorithm.Legacy) && algorithm.Substitute != nullptr) {
      reference = algorithm.Substitute;
      fetched = EVP_MD_fetch(nullptr, reference, nullptr);
    }
    const EVP_MD* md = legacy && algorithm.Legacy ? algorithm.Legacy() : fetched;
    if (md == nullptr) {
      std::fprintf(stderr, "ostrel-bench: OpenSSL has no %s\n", algorithm.OpenSSLName);
      return 1;
    }
    std::unique_ptr<THashDigest> digest = CreateDigest(String(algorithm.Name, algorithm.Name + std::strlen(algorithm.Name)));
    for (const uint32_t size : MessageSizes) {
      // Warm up both, then size the samples from the warm-up speed.
      const uint64_t probe = std::max<uint64_t>(1, (1u << 22) / size);
      const uint64_t oursCount = Calibrate(TimeOurs(*digest, data.data(), size, probe), sampleSeconds);
      const uint64_t theirsCount = Calibrate(TimeOpenSSL(ctx, md, data.data(), size, probe), sampleSeconds);
      // Best of several interleaved samples: on a busy machine the fastest sample is the one
      // least disturbed, and interleaving exposes both sides to the same conditions.
      double ours = 1e30, theirs = 1e30;
      for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
          ours = std::min(ours, TimeOurs(*digest, data.data(), size, oursCount));
          theirs = std::min(theirs, TimeOpenSSL(ctx, md, data.data(), size, theirsCount));
        } else {
          theirs = std::min(theirs, TimeOpenSSL(ctx, md, data.data(), size, theirsCount));
          ours = std::min(ours, TimeOurs(*digest, data.data(), size, oursCount));
        }
      }
      if (reference == algorithm.OpenSSLName)
        std::printf("digest %s %u ratio=%.2f\n", algorithm.Name, size, theirs / ours);
      else
        std::printf("digest %s %u ratio=%.2f (against %s)\n", algorithm.Name, size, theirs / ours, reference);
      std::fflush(stdout);
      if (verbose)
        std::fprintf(stderr, "  %s %u: ours %.1f ns (%.0f MB/s), openssl %.1f ns (%.0f MB/s)\n", algorithm.Name,
                     size, ours * 1e9, size / ours / 1e6, theirs * 1e9, size / theirs / 1e6);
    }
    EVP_MD_free(fetched);
  }
  EVP_MD_CTX_free(ctx);
  return 0;
}
