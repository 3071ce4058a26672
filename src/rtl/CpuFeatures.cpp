#include "rtl/CpuFeatures.h"

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#define OSTREL_CPUID_X86 1
#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace ostrel {

namespace {

#ifdef OSTREL_CPUID_X86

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

}  // namespace

const TCpuFeatures& CpuFeatures() {
  static const TCpuFeatures features = DetectCpu();
  return features;
}

}  // namespace ostrel
