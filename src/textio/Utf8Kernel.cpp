/*
 * Holds the portable UTF-8 validator and line-scan marker, and picks the kernel in force.
 * IsValidUtf8 goes through ChosenUtf8Kernel, which on first use fills the shared pointer Chosen
 * with the last entry of Utf8Kernels. SelectUtf8Kernel overwrites that pointer, so later calls run
 * the new kernel.
 */
#include "textio/Utf8Kernel.h"

#include <atomic>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define OSTREL_UTF8_SSE2 1
#endif

#include "rtl/CpuFeatures.h"

namespace ostrel {

namespace {

inline bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

bool IsValidPortable(const uint8_t* Data, size_t Size) {
  size_t i = 0;
  while (i < Size) {
    // ASCII eight bytes at a time.
    if (i + 8 <= Size) {
      uint64_t w;
      std::memcpy(&w, Data + i, sizeof w);
      // Only the top bits are tested, so byte order does not matter. A word holding a byte above
      // 0x7F falls through, and one character is taken before the next try.
      if ((w & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const uint8_t b = Data[i];
    if (b < 0x80) {
      ++i;
    } else if (b < 0xC2) {
      return false;  // a continuation byte, or an overlong two-byte form
    } else if (b < 0xE0) {
      // The length test comes first, so a sequence cut by the end fails without a read past Size.
      if (i + 1 >= Size || !IsContinuation(Data[i + 1])) return false;
      i += 2;
    } else if (b < 0xF0) {
      if (i + 2 >= Size || !IsContinuation(Data[i + 1]) || !IsContinuation(Data[i + 2])) return false;
      // E0 80 80 would spell U+0000 in three bytes; ED A0 80 would be U+D800.
      if (b == 0xE0 && Data[i + 1] < 0xA0) return false;   // overlong
      if (b == 0xED && Data[i + 1] >= 0xA0) return false;  // a surrogate
      i += 3;
    } else if (b < 0xF5) {
      if (i + 3 >= Size || !IsContinuation(Data[i + 1]) || !IsContinuation(Data[i + 2]) ||
          !IsContinuation(Data[i + 3]))
        return false;
      if (b == 0xF0 && Data[i + 1] < 0x90) return false;   // overlong
      if (b == 0xF4 && Data[i + 1] >= 0x90) return false;  // above U+10FFFF
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

TByteMarks MarkChunkPortable(const uint8_t* Data) {
  uint64_t breaks = 0, nul = 0, high = 0;
#ifdef OSTREL_UTF8_SSE2
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  for (unsigned k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + 16 * k));
    // For k = 2, bit 5 of the comparison lands on bit 37, the mark of Data[37].
    const auto mask = [k](__m128i m) { return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(m))} << (16 * k); };
    breaks |= mask(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    nul |= mask(_mm_cmpeq_epi8(v, zero));
    // movemask takes the top bit of each byte, so v itself yields the bytes from 0x80 up.
    high |= mask(v);
  }
#else
  for (unsigned i = 0; i < 64; ++i) {
    breaks |= uint64_t{Data[i] == '\n' || Data[i] == '\r'} << i;
    nul |= uint64_t{Data[i] == 0} << i;
    high |= uint64_t{Data[i] >= 0x80} << i;
  }
#endif
  return {breaks, nul, high};
}

void MarkPortable(const uint8_t* Data, size_t Count, TByteMarks* Marks) {
  for (size_t k = 0; k < Count; ++k, Data += 64) Marks[k] = MarkChunkPortable(Data);
}

// Null until the first choice. Relaxed order is enough, since the kernels are constant objects and
// nothing else is published with the pointer.
std::atomic<const TUtf8Kernel*> Chosen{nullptr};

}  // namespace

const TUtf8Kernel Utf8KernelPortable{"portable", &IsValidPortable, &MarkPortable};

// SelectUtf8Kernel takes back() as the default, so entries must stay in rising order of
// preference.
std::vector<const TUtf8Kernel*> Utf8Kernels() {
  std::vector<const TUtf8Kernel*> kernels = {&Utf8KernelPortable};
#ifdef OSTREL_UTF8_X86
  if (CpuFeatures().Avx2) kernels.push_back(&Utf8KernelAvx2);
  if (CpuFeatures().Avx512) kernels.push_back(&Utf8KernelAvx512);
#endif
  return kernels;
}

void SelectUtf8Kernel(const TUtf8Kernel* Kernel) {
  Chosen.store(Kernel != nullptr ? Kernel : Utf8Kernels().back(), std::memory_order_relaxed);
}

const TUtf8Kernel& ChosenUtf8Kernel() {
  const TUtf8Kernel* kernel = Chosen.load(std::memory_order_relaxed);
  if (kernel == nullptr) {
    SelectUtf8Kernel(nullptr);
    kernel = Chosen.load(std::memory_order_relaxed);
  }
  return *kernel;
}

bool IsValidUtf8(const uint8_t* Data, size_t Size) { return ChosenUtf8Kernel().IsValid(Data, Size); }

}  // namespace ostrel
