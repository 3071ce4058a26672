#pragma once
// The instruction-set extensions this processor has and the operating system saves the
// registers of, read once from cpuid: the digests and the text scanners choose their versions
// by them.

namespace ostrel {

struct TCpuFeatures {
  bool ShaNi = false;   // SHA instructions with SSE4.1
  bool Avx = false;     // AVX with BMI1 and BMI2, and the OS saves the YMM state
  bool Avx512 = false;  // and AVX-512 F, BW and VL, and the OS saves the ZMM state
  bool Avx2 = false;    // AVX2, and the OS saves the YMM state
  bool Bmi = false;     // BMI1 and BMI2
};

// All false on other processors.
const TCpuFeatures& CpuFeatures();

}  // namespace ostrel
