#include "digest/CompressionVariants.h"

#ifdef OSTREL_DIGEST_X86
#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace ostrel::digest_internal {

namespace {

struct TCpuFeatures {
  bool ShaNi = false;   // SHA instructions with SSE4.1
  bool Avx = false;     // AVX with BMI1 and BMI2, and the OS saves the YMM state
  bool Avx512 = false;  // and AVX-512 F, BW and VL, and the OS saves the ZMM state
  bool Avx2 = false;    // AVX2, and the OS saves the YMM state
  bool Bmi = false;     // BMI1 and BMI2
};

#ifdef OSTREL_DIGEST_X86

void CpuId(unsigned leaf, unsigned sub, unsigned r[4]) {
#if defined(_MSC_VER) && !defined(__clang__)
  int v[4];
  __cpuidex(v, static_cast<int>(leaf), static_cast<int>(sub));
  for (int i = 0; i < 4; ++i) r[i] = static_cast<unsigned>(v[i]);
#else
  __cpuid_count(leaf, sub, r[0], r[1], r[2], r[3]);
#endif
}

uint64_t EnabledStates() {
#if defined(_MSC_VER) && !defined(__clang__)
  return _xgetbv(0);
#else
  unsigned lo, hi;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t{hi} << 32) | lo;
#endif
}

TCpuFeatures DetectCpu() {
  TCpuFeatures f;
  unsigned r[4];
  CpuId(0, 0, r);
  if (r[0] < 7) return f;
  CpuId(1, 0, r);
  const unsigned ecx1 = r[2];
  CpuId(7, 0, r);
  const unsigned ebx7 = r[1];
  auto bit = [](unsigned v, int n) { return ((v >> n) & 1) != 0; };
  f.ShaNi = bit(ebx7, 29) && bit(ecx1, 19) && bit(ecx1, 9);
  f.Bmi = bit(ebx7, 3) && bit(ebx7, 8);
  const bool osSaves = bit(ecx1, 27);  // OSXSAVE: xgetbv may be used
  const uint64_t states = osSaves ? EnabledStates() : 0;
  f.Avx = bit(ecx1, 28) && bit(ebx7, 3) && bit(ebx7, 8) && (states & 0x6) == 0x6;
  f.Avx2 = bit(ecx1, 28) && bit(ebx7, 5) && (states & 0x6) == 0x6;
  f.Avx512 = f.Avx && bit(ebx7, 16) && bit(ebx7, 30) && bit(ebx7, 31) && (states & 0xe6) == 0xe6;
  return f;
}

#else

TCpuFeatures DetectCpu() { return {}; }

#endif

const TCpuFeatures& Cpu() {
  static const TCpuFeatures features = DetectCpu();
  return features;
}

// The pointers start here: the first block anywhere settles the choice for every algorithm.
void SHA1BlocksFirst(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  SelectDefaultCompression();
  SHA1Blocks.load(std::memory_order_relaxed)(State, Blocks, Count);
}

void SHA256BlocksFirst(uint32_t* State, const uint8_t* Blocks, size_t Count) {
  SelectDefaultCompression();
  SHA256Blocks.load(std::memory_order_relaxed)(State, Blocks, Count);
}

void SHA512BlocksFirst(uint64_t* State, const uint8_t* Blocks, size_t Count) {
  SelectDefaultCompression();
  SHA512Blocks.load(std::memory_order_relaxed)(State, Blocks, Count);
}

void KeccakBlocksFirst(uint64_t* State, const uint8_t* Blocks, size_t Count, uint32_t RateWords) {
  SelectDefaultCompression();
  KeccakBlocks.load(std::memory_order_relaxed)(State, Blocks, Count, RateWords);
}

template <typename TFunction, std::atomic<TFunction>& Pointer, TFunction Function>
void Select() {
  Pointer.store(Function, std::memory_order_relaxed);
}

template <typename TWord, std::atomic<const TLanesKernel<TWord>*>& Pointer, const TLanesKernel<TWord>& Kernel>
void SelectLanes() {
  Pointer.store(&Kernel, std::memory_order_relaxed);
}

// The "kernel" that leaves every message to the digest's one-at-a-time loop.
constexpr TLanesKernel<uint32_t> kOneByOne32{"one-by-one", 1, nullptr};
constexpr TLanesKernel<uint64_t> kOneByOne64{"one-by-one", 1, nullptr};

}  // namespace

std::atomic<TBlockFunction32> SHA1Blocks{&SHA1BlocksFirst};
std::atomic<TBlockFunction32> SHA256Blocks{&SHA256BlocksFirst};
std::atomic<TBlockFunction64> SHA512Blocks{&SHA512BlocksFirst};
std::atomic<TKeccakFunction> KeccakBlocks{&KeccakBlocksFirst};
std::atomic<const TLanesKernel<uint32_t>*> MD5Lanes{nullptr};
std::atomic<const TLanesKernel<uint32_t>*> SHA1Lanes{nullptr};
std::atomic<const TLanesKernel<uint32_t>*> SHA256Lanes{nullptr};
std::atomic<const TLanesKernel<uint64_t>*> SHA512Lanes{nullptr};
std::atomic<const TLanesKernel<uint32_t>*> BLAKE2sLanes{nullptr};
std::atomic<const TLanesKernel<uint64_t>*> BLAKE2bLanes{nullptr};

const char* CompressionFamilyName(TCompressionFamily Family) {
  switch (Family) {
    case TCompressionFamily::SHA1: return "SHA1";
    case TCompressionFamily::SHA256: return "SHA256";
    case TCompressionFamily::SHA512: return "SHA512";
    case TCompressionFamily::Keccak: return "Keccak";
    case TCompressionFamily::MD5Lanes: return "MD5 lanes";
    case TCompressionFamily::SHA1Lanes: return "SHA1 lanes";
    case TCompressionFamily::SHA256Lanes: return "SHA256 lanes";
    case TCompressionFamily::SHA512Lanes: return "SHA512 lanes";
    case TCompressionFamily::BLAKE2sLanes: return "BLAKE2s lanes";
    case TCompressionFamily::BLAKE2bLanes: return "BLAKE2b lanes";
  }
  return "";
}

std::vector<TCompressionVariant> CompressionVariants(TCompressionFamily Family) {
  std::vector<TCompressionVariant> variants;
  switch (Family) {
    case TCompressionFamily::SHA1: {
      variants.push_back({"portable", &Select<TBlockFunction32, SHA1Blocks, &SHA1BlocksPortable>});
#ifdef OSTREL_DIGEST_X86
      if (Cpu().ShaNi) variants.push_back({"sha-ni", &Select<TBlockFunction32, SHA1Blocks, &SHA1BlocksShaNi>});
#endif
      break;
    }
    case TCompressionFamily::SHA256: {
      variants.push_back({"portable", &Select<TBlockFunction32, SHA256Blocks, &SHA256BlocksPortable>});
#ifdef OSTREL_DIGEST_X86
      if (Cpu().ShaNi) variants.push_back({"sha-ni", &Select<TBlockFunction32, SHA256Blocks, &SHA256BlocksShaNi>});
#endif
      break;
    }
    case TCompressionFamily::SHA512: {
      variants.push_back({"portable", &Select<TBlockFunction64, SHA512Blocks, &SHA512BlocksPortable>});
#ifdef OSTREL_DIGEST_X86
      if (Cpu().Avx) variants.push_back({"avx", &Select<TBlockFunction64, SHA512Blocks, &SHA512BlocksAvx>});
      if (Cpu().Avx512) variants.push_back({"avx512", &Select<TBlockFunction64, SHA512Blocks, &SHA512BlocksAvx512>});
#endif
      break;
    }
    case TCompressionFamily::Keccak: {
      variants.push_back({"portable", &Select<TKeccakFunction, KeccakBlocks, &KeccakAbsorbPortable>});
#ifdef OSTREL_DIGEST_X86
      if (Cpu().Bmi) variants.push_back({"bmi", &Select<TKeccakFunction, KeccakBlocks, &KeccakAbsorbBmi>});
#endif
      break;
    }
    case TCompressionFamily::MD5Lanes: {
      variants.push_back({"one-by-one", &SelectLanes<uint32_t, MD5Lanes, kOneByOne32>});
      variants.push_back({"portable", &SelectLanes<uint32_t, MD5Lanes, MD5LanesPortable>});
#ifdef OSTREL_DIGEST_X86
      if (Cpu().Avx2) {
        variants.push_back({"avx2-8", &SelectLanes<uint32_t, MD5Lanes, MD5LanesAvx2x8>});
        variants.push_back({"avx2-16", &SelectLanes<uint32_t, MD5Lanes, MD5LanesAvx2x16>});
      }
      if (Cpu().Avx2 && Cpu().Avx512) {
        variants.push_back({"avx512-16", &SelectLanes<uint32_t, MD5Lanes, MD5LanesAvx512x16>});
        variants.push_back({"avx512-32", &SelectLanes<uint32_t, MD5Lanes, MD5LanesAvx512x32>});
      }
#endif
      break;
    }
    case TCompressionFamily::SHA1Lanes: {
      // On messages of a few blocks the SHA instructions, one message at a time, beat eight
      // AVX2 lanes but not sixteen AVX-512 lanes: then one-by-one goes last, as the default.
      const bool shaDefault = Cpu().ShaNi && !Cpu().Avx512;
      const TCompressionVariant oneByOne{"one-by-one", &SelectLanes<uint32_t, SHA1Lanes, kOneByOne32>};
      if (!shaDefault) variants.push_back(oneByOne);
#ifdef OSTREL_DIGEST_X86
      if (Cpu().Avx2) variants.push_back({"avx2", &SelectLanes<uint32_t, SHA1Lanes, SHA1LanesAvx2>});
      if (Cpu().Avx512) variants.push_back({"avx512", &SelectLanes<uint32_t, SHA1Lanes, SHA1LanesAvx512>});
#endif
      if (shaDefault) variants.push_back(oneByOne);
      break;
    }
    case TCompressionFamily::SHA256Lanes: {
      const bool shaDefault = Cpu().ShaNi && !Cpu().Avx512;  // as for SHA-1
      const TCompressionVariant oneByOne{"one-by-one", &SelectLanes<uint32_t, SHA256Lanes, kOneByOne32>};
      if (!shaDefault) variants.push_back(oneByOne);
#ifdef OSTREL_DIGEST_X86
      if (Cpu().Avx2) variants.push_back({"avx2", &SelectLanes<uint32_t, SHA256Lanes, SHA256LanesAvx2>});
      if (Cpu().Avx512) variants.push_back({"avx512", &SelectLanes<uint32_t, SHA256Lanes, SHA256LanesAvx512>});
#endif
      if (shaDefault) variants.push_back(oneByOne);
      break;
    }
    case TCompressionFamily::SHA512Lanes: {
      variants.push_back({"one-by-one", &SelectLanes<uint64_t, SHA512Lanes, kOneByOne64>});
#ifdef OSTREL_DIGEST_X86
      if (Cpu().Avx2) variants.push_back({"avx2", &SelectLanes<uint64_t, SHA512Lanes, SHA512LanesAvx2>});
      if (Cpu().Avx512 && Cpu().Avx2)
        variants.push_back({"avx512", &SelectLanes<uint64_t, SHA512Lanes, SHA512LanesAvx512>});
#endif
      break;
    }
    case TCompressionFamily::BLAKE2sLanes: {
      variants.push_back({"one-by-one", &SelectLanes<uint32_t, BLAKE2sLanes, kOneByOne32>});
#ifdef OSTREL_DIGEST_X86
      if (Cpu().Avx2) variants.push_back({"avx2", &SelectLanes<uint32_t, BLAKE2sLanes, BLAKE2sLanesAvx2>});
      if (Cpu().Avx512) variants.push_back({"avx512", &SelectLanes<uint32_t, BLAKE2sLanes, BLAKE2sLanesAvx512>});
#endif
      break;
    }
    case TCompressionFamily::BLAKE2bLanes: {
      variants.push_back({"one-by-one", &SelectLanes<uint64_t, BLAKE2bLanes, kOneByOne64>});
#ifdef OSTREL_DIGEST_X86
      if (Cpu().Avx2) variants.push_back({"avx2", &SelectLanes<uint64_t, BLAKE2bLanes, BLAKE2bLanesAvx2>});
      if (Cpu().Avx512) variants.push_back({"avx512", &SelectLanes<uint64_t, BLAKE2bLanes, BLAKE2bLanesAvx512>});
#endif
      break;
    }
  }
  return variants;
}

void SelectDefaultCompression() {
  for (const TCompressionFamily family : AllCompressionFamilies) CompressionVariants(family).back().Select();
}

}  // namespace ostrel::digest_internal
