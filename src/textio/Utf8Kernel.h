#pragma once
// UTF-8 validation and the byte marks of the line scanner, in versions for particular x86
// instructions: a portable one that checks byte by byte, and vector ones that classify every
// byte by its nibbles and those of the bytes before it. The choice is made once, on the first
// use, from cpuid; tests and the benchmark may put any version this CPU can run in force.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel {

// The marks of 64 bytes for the line scanner, bit i for byte i.
struct TByteMarks {
  uint64_t Breaks;  // LF and CR
  uint64_t Nul;
  // Every byte where the text, read from the start of its line, stops being well-formed
  // UTF-8, and possibly others: a stray or bad byte is marked where it stands, a sequence cut
  // short at the byte after it (a line's break). Bytes of a well-formed line are marked only
  // in its first three, after a line that ends in a cut sequence. The portable version marks
  // every byte above 0x7F.
  uint64_t Suspect;
};

struct TUtf8Kernel {
  const char* Name;
  // Whether Data[0, Size) is well-formed UTF-8 (no overlong forms, surrogates or code points
  // above U+10FFFF).
  bool (*IsValid)(const uint8_t* Data, size_t Size);
  // The marks of Count times 64 bytes from Data, into Marks[0, Count); Data[-3, 0) must be
  // readable, and count as the end of the previous line (zeros at a block's start).
  void (*Mark)(const uint8_t* Data, size_t Count, TByteMarks* Marks);
};

extern const TUtf8Kernel Utf8KernelPortable;
#if defined(__x86_64__) || defined(_M_X64)
#define OSTREL_UTF8_X86 1
extern const TUtf8Kernel Utf8KernelAvx2;    // AVX2
extern const TUtf8Kernel Utf8KernelAvx512;  // AVX-512 F and BW
#endif

// The versions this CPU can run, the portable one first and the default last.
std::vector<const TUtf8Kernel*> Utf8Kernels();
// Puts Kernel in force; nil puts the default back.
void SelectUtf8Kernel(const TUtf8Kernel* Kernel);
// The version in force.
const TUtf8Kernel& ChosenUtf8Kernel();

// Whether Data[0, Size) is well-formed UTF-8, by the version in force.
bool IsValidUtf8(const uint8_t* Data, size_t Size);

}  // namespace ostrel
