#include "digest/CompressionVariants.h"

#include <cstring>

#include "rtl/CpuFeatures.h"

namespace ostrel::digest_internal {

namespace {

const TCpuFeatures& Cpu() { return CpuFeatures(); }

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
constexpr TKeccakLanesKernel kOneByOneKeccak{"one-by-one", 1, nullptr};

template <const TKeccakLanesKernel& Kernel>
void SelectKeccakLanes() {
  KeccakLanes.store(&Kernel, std::memory_order_relaxed);
}

// The versions of the families with an AVX2 and an AVX-512 kernel in two widths each (MD5,
// MD4, RIPEMD-160): one by one, portable lanes, then the vector kernels this CPU runs, given
// narrow to wide, AVX2 first; the last, the default, is the widest AVX-512 one where it runs.
template <std::atomic<const TLanesKernel<uint32_t>*>& Pointer, const TLanesKernel<uint32_t>& Portable,
          const TLanesKernel<uint32_t>&... Vector>
void AddWidthLanes(std::vector<TCompressionVariant>& Variants) {
  Variants.push_back({"one-by-one", &SelectLanes<uint32_t, Pointer, kOneByOne32>});
  Variants.push_back({Portable.Name, &SelectLanes<uint32_t, Pointer, Portable>});
  const auto runs = [](const TLanesKernel<uint32_t>& Kernel) {
    const bool avx512 = std::strncmp(Kernel.Name, "avx512", 6) == 0;
    return Cpu().Avx2 && (!avx512 || Cpu().Avx512);
  };
  ((runs(Vector) ? Variants.push_back({Vector.Name, &SelectLanes<uint32_t, Pointer, Vector>}) : void()), ...);
}

#ifdef OSTREL_DIGEST_X86
// Kernels: the family's pointer, and the start of its kernels' names.
#define OSTREL_WIDTH_LANES(Kernels)                                                                        \
  AddWidthLanes<Kernels, Kernels##Portable, Kernels##Avx2x8, Kernels##Avx2x16, Kernels##Avx512x16, \
                Kernels##Avx512x32>(variants)
#else
#define OSTREL_WIDTH_LANES(Kernels) AddWidthLanes<Kernels, Kernels##Portable>(variants)
#endif

}  // namespace

std::atomic<TBlockFunction32> SHA1Blocks{&SHA1BlocksFirst};
std::atomic<TBlockFunction32> SHA256Blocks{&SHA256BlocksFirst};
std::atomic<TBlockFunction64> SHA512Blocks{&SHA512BlocksFirst};
std::atomic<TKeccakFunction> KeccakBlocks{&KeccakBlocksFirst};
std::atomic<const TLanesKernel<uint32_t>*> MD5Lanes{nullptr};
std::atomic<const TLanesKernel<uint32_t>*> SHA1Lanes{nullptr};
std::atomic<const TLanesKernel<uint32_t>*> SHA256Lanes{nullptr};
std::atomic<const TLanesKernel<uint64_t>*> SHA512Lanes{nullptr};
std::atomic<const TLanesKernel<uint32_t>*> MD4Lanes{nullptr};
std::atomic<const TLanesKernel<uint32_t>*> RIPEMD160Lanes{nullptr};
std::atomic<const TKeccakLanesKernel*> KeccakLanes{nullptr};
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
    case TCompressionFamily::MD4Lanes: return "MD4 lanes";
    case TCompressionFamily::RIPEMD160Lanes: return "RIPEMD160 lanes";
    case TCompressionFamily::KeccakLanes: return "Keccak lanes";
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
      if (Cpu().Avx && Cpu().Avx2)
        variants.push_back({"avx2", &Select<TBlockFunction64, SHA512Blocks, &SHA512BlocksAvx2>});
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
    case TCompressionFamily::MD5Lanes:
      OSTREL_WIDTH_LANES(MD5Lanes);
      break;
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
    case TCompressionFamily::MD4Lanes:
      OSTREL_WIDTH_LANES(MD4Lanes);
      break;
    case TCompressionFamily::RIPEMD160Lanes:
      OSTREL_WIDTH_LANES(RIPEMD160Lanes);
      break;
    case TCompressionFamily::KeccakLanes: {
      variants.push_back({"one-by-one", &SelectKeccakLanes<kOneByOneKeccak>});
#ifdef OSTREL_DIGEST_X86
      if (Cpu().Avx2) variants.push_back({"avx2", &SelectKeccakLanes<KeccakLanesAvx2>});
      if (Cpu().Avx512) variants.push_back({"avx512", &SelectKeccakLanes<KeccakLanesAvx512>});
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
