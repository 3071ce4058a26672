// --lanes: our DigestMessages over batches of MaxLanes messages against intel-ipsec-mb's job
// API, a multi-buffer library, hashing the same messages (1,024 per pass, each job submitted
// as it comes and the manager flushed at the end of the pass). Messages of 8, 16, 64, 100 and
// 1,000 bytes; MD5, SHA-1, SHA-256, SHA-512; messages per second of both and ours over theirs.
// The library has no plain MD5 job: it runs HMAC-MD5 with the key's pads hashed beforehand,
// which costs one block more per message than plain MD5, so that row also shows the ratio per
// block compressed. The library's digests for each size are checked against ours before timing.
// The library has no SHA-3, MD4, RIPEMD-160 or BLAKE2: those rows hold each of our kernels
// against our one-message code (the digest's own loop of Init, Update and Final) over the same
// messages.
// Options: --rounds N (samples per side, default 15), --ms N (milliseconds per sample, default 10).
#include <cstdio>

#include "BenchModes.h"

#if OSTREL_HAVE_IPSEC_MB

#include <intel-ipsec-mb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "digest/BLAKE2Digest.h"
#include "digest/CompressionVariants.h"
#include "digest/MD4Digest.h"
#include "digest/Keccak256Digest.h"
#include "digest/MD5Digest.h"
#include "digest/RIPEMD160Digest.h"
#include "digest/SHA1Digest.h"
#include "digest/SHA256Digest.h"
#include "digest/SHA3Digest.h"
#include "digest/SHA512Digest.h"

namespace {

using namespace ostrel;
using namespace ostrel::bench;

constexpr size_t kMessages = 1024;
const uint32_t MessageSizes[] = {8, 16, 64, 100, 1000};

struct TAlgorithm {
  const char* Name;
  IMB_HASH_ALG Job;
  bool Hmac;  // the job is HMAC over pads hashed beforehand
  uint32_t DigestSize;
  uint32_t (*Blocks)(uint32_t Size);  // compressions of one plain hash of Size bytes
  std::unique_ptr<THashDigest> (*Create)();
  const char* (*Kernel)();  // our multi-buffer kernel in force
};

template <typename TTraits>
uint32_t PlainBlocks(uint32_t Size) {
  return (Size + 2 * sizeof(typename TTraits::TLength)) / TTraits::BlockSize + 1;
}

template <typename T>
std::unique_ptr<THashDigest> Make() {
  return std::make_unique<T>();
}

const TAlgorithm Algorithms[] = {
    {"MD5", IMB_AUTH_MD5, true, 16, &PlainBlocks<digest_internal::TMD5Traits>, &Make<TMD5Digest>,
     [] { return digest_internal::ChosenLanes(digest_internal::MD5Lanes).Name; }},
    {"SHA-1", IMB_AUTH_SHA_1, false, 20, &PlainBlocks<digest_internal::TSHA1Traits>, &Make<TSHA1Digest>,
     [] { return digest_internal::ChosenLanes(digest_internal::SHA1Lanes).Name; }},
    {"SHA-256", IMB_AUTH_SHA_256, false, 32, &PlainBlocks<digest_internal::TSHA256Traits>, &Make<TSHA256Digest>,
     [] { return digest_internal::ChosenLanes(digest_internal::SHA256Lanes).Name; }},
    {"SHA-512", IMB_AUTH_SHA_512, false, 64, &PlainBlocks<digest_internal::TSHA512Traits>, &Make<TSHA512Digest>,
     [] { return digest_internal::ChosenLanes(digest_internal::SHA512Lanes).Name; }},
};

// Digests the library lacks, with the family of our kernels for them.
struct TOwnAlgorithm {
  const char* Name;
  std::unique_ptr<THashDigest> (*Create)();
  digest_internal::TCompressionFamily Lanes;
};

const TOwnAlgorithm OwnAlgorithms[] = {
    {"SHA3-224", &Make<TSHA3_224Digest>, digest_internal::TCompressionFamily::KeccakLanes},
    {"SHA3-256", &Make<TSHA3_256Digest>, digest_internal::TCompressionFamily::KeccakLanes},
    {"SHA3-384", &Make<TSHA3_384Digest>, digest_internal::TCompressionFamily::KeccakLanes},
    {"SHA3-512", &Make<TSHA3_512Digest>, digest_internal::TCompressionFamily::KeccakLanes},
    {"Keccak256", &Make<TKeccak256Digest>, digest_internal::TCompressionFamily::KeccakLanes},
    {"MD4", &Make<TMD4Digest>, digest_internal::TCompressionFamily::MD4Lanes},
    {"RIPEMD160", &Make<TRIPEMD160Digest>, digest_internal::TCompressionFamily::RIPEMD160Lanes},
    {"BLAKE2s", &Make<TBLAKE2sDigest>, digest_internal::TCompressionFamily::BLAKE2sLanes},
    {"BLAKE2b", &Make<TBLAKE2bDigest>, digest_internal::TCompressionFamily::BLAKE2bLanes},
};

// kMessages messages of one size, one after another in one buffer.
struct TPool {
  std::vector<uint8_t> Bytes;
  std::vector<const uint8_t*> Data;
  std::vector<uint32_t> Sizes;
};

void FillPool(uint32_t Size, TPool& Pool) {
  Pool.Bytes.resize(kMessages * Size);
  uint32_t seed = 0x9e3779b9u;
  for (uint8_t& b : Pool.Bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  Pool.Data.resize(kMessages);
  Pool.Sizes.assign(kMessages, Size);
  for (size_t i = 0; i < kMessages; ++i) Pool.Data[i] = Pool.Bytes.data() + i * Size;
}

// An HMAC key's inner and outer pad blocks and, for the library, their states after one block.
struct THmacKey {
  uint8_t InnerBlock[64], OuterBlock[64];
  alignas(16) uint8_t InnerState[16], OuterState[16];
};

void MakeHmacKey(IMB_MGR* Manager, THmacKey& Key) {
  for (uint32_t i = 0; i < 64; ++i) {
    const uint8_t k = static_cast<uint8_t>(i * 37 + 11);
    Key.InnerBlock[i] = k ^ 0x36;
    Key.OuterBlock[i] = k ^ 0x5c;
  }
  IMB_MD5_ONE_BLOCK(Manager, Key.InnerBlock, Key.InnerState);
  IMB_MD5_ONE_BLOCK(Manager, Key.OuterBlock, Key.OuterState);
}

void OursPass(THashDigest& Digest, const TPool& Pool, uint32_t DigestSize, uint8_t* Out) {
  constexpr size_t lanes = digest_internal::MaxLanes;
  for (size_t i = 0; i < kMessages; i += lanes)
    Digest.DigestMessages(Pool.Data.data() + i, Pool.Sizes.data() + i, std::min(lanes, kMessages - i),
                          Out + i * DigestSize);
}

// One pass of jobs. Returns the number of jobs that completed well; InFlight, when given, gets
// the number submitted by the time the first came back (1: the library hashed it at once).
size_t TheirsPass(IMB_MGR* Manager, const TAlgorithm& Algorithm, const TPool& Pool, const THmacKey& Key,
                  uint8_t* Out, size_t* InFlight = nullptr) {
  size_t completed = 0, returned = 0;
  auto take = [&](IMB_JOB* job) {
    for (; job != nullptr; job = IMB_GET_COMPLETED_JOB(Manager)) {
      ++returned;
      if (job->status == IMB_STATUS_COMPLETED) ++completed;
    }
  };
  for (size_t i = 0; i < kMessages; ++i) {
    IMB_JOB* job = IMB_GET_NEXT_JOB(Manager);
    job->cipher_mode = IMB_CIPHER_NULL;
    job->cipher_direction = IMB_DIR_ENCRYPT;
    job->chain_order = IMB_ORDER_HASH_CIPHER;
    job->enc_keys = nullptr;
    job->dec_keys = nullptr;
    job->key_len_in_bytes = 0;
    job->iv = nullptr;
    job->iv_len_in_bytes = 0;
    job->src = Pool.Data[i];
    job->dst = nullptr;
    job->cipher_start_src_offset_in_bytes = 0;
    job->msg_len_to_cipher_in_bytes = 0;
    job->hash_alg = Algorithm.Job;
    job->hash_start_src_offset_in_bytes = 0;
    job->msg_len_to_hash_in_bytes = Pool.Sizes[i];
    job->auth_tag_output = Out + i * Algorithm.DigestSize;
    job->auth_tag_output_len_in_bytes = Algorithm.DigestSize;
    if (Algorithm.Hmac) {
      job->u.HMAC._hashed_auth_key_xor_ipad = Key.InnerState;
      job->u.HMAC._hashed_auth_key_xor_opad = Key.OuterState;
    }
    job = IMB_SUBMIT_JOB(Manager);
    if (InFlight != nullptr && job != nullptr && returned == 0) *InFlight = i + 1;
    take(job);
  }
  for (IMB_JOB* job; (job = IMB_FLUSH_JOB(Manager)) != nullptr;) take(job);
  if (InFlight != nullptr && *InFlight == 0) *InFlight = kMessages;
  return completed;
}

// What the library should produce for message I: the plain digest, or HMAC-MD5 built from
// our MD5 as RFC 2104 defines it.
void Expected(THashDigest& Digest, const TAlgorithm& Algorithm, const THmacKey& Key, const uint8_t* Message,
              uint32_t Size, uint8_t* Out) {
  Digest.Init();
  if (Algorithm.Hmac) Digest.Update(Key.InnerBlock, 64);
  Digest.Update(Message, Size);
  Digest.Final(Out);
  if (!Algorithm.Hmac) return;
  uint8_t inner[16];
  std::memcpy(inner, Out, 16);
  Digest.Init();
  Digest.Update(Key.OuterBlock, 64);
  Digest.Update(inner, 16);
  Digest.Final(Out);
}

template <typename TPass>
double SecondsPerMessage(uint64_t Passes, TPass&& Pass) {
  const double start = ThreadSeconds();
  for (uint64_t i = 0; i < Passes; ++i) Pass();
  return (ThreadSeconds() - start) / static_cast<double>(Passes * kMessages);
}

struct TManagerFree {
  void operator()(IMB_MGR* Manager) const { free_mb_mgr(Manager); }
};
using TManager = std::unique_ptr<IMB_MGR, TManagerFree>;

// A job manager for the best code this CPU runs; Arch gets which that is.
TManager NewManager(IMB_ARCH& Arch) {
  TManager manager(alloc_mb_mgr(0));
  if (manager != nullptr) init_mb_mgr_auto(manager.get(), &Arch);
  return manager;
}

const char* ArchName(IMB_ARCH Arch) {
  switch (Arch) {
    case IMB_ARCH_NOAESNI: return "no AES-NI";
    case IMB_ARCH_SSE: return "SSE";
    case IMB_ARCH_AVX: return "AVX";
    case IMB_ARCH_AVX2: return "AVX2";
    case IMB_ARCH_AVX512: return "AVX-512";
    default: return "none";
  }
}

// Each kernel of the algorithm's family against its first version, the one-message code: the
// best of interleaved samples of each, and each kernel's speed over the first. Every kernel's
// digests are checked against the first's before timing. False when they differ.
bool OwnRows(const TOwnAlgorithm& Algorithm, int Rounds, double SampleSeconds) {
  const std::unique_ptr<THashDigest> digest = Algorithm.Create();
  const uint32_t digestSize = static_cast<uint32_t>(digest->GetHashSize() / 8);
  const std::vector<digest_internal::TCompressionVariant> variants = digest_internal::CompressionVariants(Algorithm.Lanes);
  TPool pool;
  std::vector<uint8_t> first(kMessages * digestSize), out(kMessages * digestSize);
  bool agree = true;
  for (const uint32_t size : MessageSizes) {
    FillPool(size, pool);
    std::vector<uint64_t> passes;
    for (size_t v = 0; v < variants.size(); ++v) {
      variants[v].Select();
      OursPass(*digest, pool, digestSize, v == 0 ? first.data() : out.data());
      if (v != 0 && out != first) {
        std::printf("  %-9s %5u  kernel %s gives other digests than %s\n", Algorithm.Name, size, variants[v].Name,
                    variants[0].Name);
        agree = false;
      }
      const uint64_t probe = std::max<uint64_t>(1, (uint64_t{1} << 22) / (size * kMessages));
      passes.push_back(Calibrate(
          SecondsPerMessage(probe, [&] { OursPass(*digest, pool, digestSize, out.data()); }) * kMessages, SampleSeconds));
    }
    std::vector<double> best(variants.size(), 1e30);
    for (int r = 0; r < Rounds; ++r)
      for (size_t i = 0; i < variants.size(); ++i) {
        const size_t v = r % 2 == 0 ? i : variants.size() - 1 - i;  // each order in turn
        variants[v].Select();
        best[v] = std::min(best[v], SecondsPerMessage(passes[v], [&] { OursPass(*digest, pool, digestSize, out.data()); }));
      }
    std::printf("  %-9s %5u", Algorithm.Name, size);
    for (size_t v = 0; v < variants.size(); ++v) {
      std::printf("   %s %10.0f", variants[v].Name, 1 / best[v]);
      if (v != 0) std::printf(" (%.2f)", best[0] / best[v]);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  digest_internal::SelectDefaultCompression();
  return agree;
}

}  // namespace

int RunLanesBench(int argc, char** argv) {
  int rounds = 15;
  double sampleSeconds = 0.010;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--ms") == 0 && i + 1 < argc) {
      sampleSeconds = std::max(1, std::atoi(argv[++i])) / 1000.0;
    } else {
      std::fprintf(stderr, "usage: ostrel-bench --lanes [--rounds N] [--ms N]\n");
      return 2;
    }
  }
  IMB_ARCH arch = IMB_ARCH_NONE;
  const TManager manager = NewManager(arch);
  if (manager == nullptr) {
    std::fprintf(stderr, "ostrel-bench --lanes: intel-ipsec-mb could not make a job manager\n");
    return 1;
  }
  std::printf("intel-ipsec-mb %s, %s job manager; %zu messages per pass, ours in batches of %u\n",
              imb_get_version_str(), ArchName(arch), kMessages, digest_internal::MaxLanes);
  std::printf("in flight: jobs submitted before the library returned the first (1: one message at a time)\n");
  std::printf("  %-8s %5s %14s %14s %9s %10s  %s\n", "hash", "bytes", "ours msg/s", "theirs msg/s", "ours/th",
              "in flight", "our kernel");

  THmacKey key;
  MakeHmacKey(manager.get(), key);
  TPool pool;
  std::vector<uint8_t> ours(kMessages * 64), theirs(kMessages * 64), expected(64);
  int status = 0;
  for (const TAlgorithm& algorithm : Algorithms) {
    const std::unique_ptr<THashDigest> digest = algorithm.Create();
    for (const uint32_t size : MessageSizes) {
      FillPool(size, pool);
      // The checked pass runs on a new manager, so that "in flight" starts from empty lanes.
      size_t inFlight = 0;
      std::fill(theirs.begin(), theirs.end(), 0);
      const TManager fresh = NewManager(arch);
      if (fresh == nullptr || TheirsPass(fresh.get(), algorithm, pool, key, theirs.data(), &inFlight) != kMessages) {
        std::printf("  %-8s %5u  the library failed the jobs: %s\n", algorithm.Name, size,
                    fresh == nullptr ? "no manager" : imb_get_strerror(imb_get_errno(fresh.get())));
        status = 1;
        continue;
      }
      bool agree = true;
      for (size_t i = 0; i < kMessages && agree; ++i) {
        Expected(*digest, algorithm, key, pool.Data[i], size, expected.data());
        agree = std::memcmp(expected.data(), theirs.data() + i * algorithm.DigestSize, algorithm.DigestSize) == 0;
      }
      OursPass(*digest, pool, algorithm.DigestSize, ours.data());
      if (!algorithm.Hmac)
        agree = agree && std::memcmp(ours.data(), theirs.data(), kMessages * algorithm.DigestSize) == 0;
      if (!agree) {
        std::printf("  %-8s %5u  the library's digests differ from ours: the comparison would mean nothing\n",
                    algorithm.Name, size);
        status = 1;
        continue;
      }
      auto oursPass = [&] { OursPass(*digest, pool, algorithm.DigestSize, ours.data()); };
      auto theirsPass = [&] { TheirsPass(manager.get(), algorithm, pool, key, theirs.data()); };
      // Size the samples from a warm-up, then take the best of interleaved samples.
      const uint64_t probe = std::max<uint64_t>(1, (uint64_t{1} << 22) / (size * kMessages));
      const uint64_t oursPasses = Calibrate(SecondsPerMessage(probe, oursPass) * kMessages, sampleSeconds);
      const uint64_t theirsPasses = Calibrate(SecondsPerMessage(probe, theirsPass) * kMessages, sampleSeconds);
      double oursBest = 1e30, theirsBest = 1e30;
      for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) oursBest = std::min(oursBest, SecondsPerMessage(oursPasses, oursPass));
        theirsBest = std::min(theirsBest, SecondsPerMessage(theirsPasses, theirsPass));
        if (r % 2 == 1) oursBest = std::min(oursBest, SecondsPerMessage(oursPasses, oursPass));
      }
      Sink = Sink ^ ours[0] ^ theirs[0];
      std::printf("  %-8s %5u %14.0f %14.0f %9.2f %10zu  %s", algorithm.Name, size, 1 / oursBest, 1 / theirsBest,
                  theirsBest / oursBest, inFlight, algorithm.Kernel());
      if (algorithm.Hmac) {
        // The HMAC job compresses the outer block as well.
        const uint32_t blocks = algorithm.Blocks(size);
        std::printf("   theirs HMAC: %u blocks to our %u; ours/theirs per block %.2f", blocks + 1, blocks,
                    theirsBest / oursBest * blocks / (blocks + 1));
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  std::printf("\nintel-ipsec-mb has no SHA-3, MD4 (so none for NTLM, MD4 over UTF-16LE), RIPEMD-160 or BLAKE2:\n"
              "our kernels against our one-message code (msg/s; in brackets over the first; the last listed\n"
              "is the default)\n");
  for (const TOwnAlgorithm& algorithm : OwnAlgorithms)
    if (!OwnRows(algorithm, rounds, sampleSeconds)) status = 1;
  return status;
}

#else

int RunLanesBench(int, char**) {
  std::fprintf(stderr,
               "ostrel-bench --lanes: this bench was built without intel-ipsec-mb, its reference; install "
               "libipsec-mb-dev (scripts/setup.sh) and configure the build again\n");
  return 1;
}

#endif
