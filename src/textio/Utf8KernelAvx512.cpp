// UTF-8 in AVX-512 registers, 64 bytes at a time: the classes of Utf8Classes.h looked up by
// vpshufb, as in the AVX2 version, with mask registers for the marks and the last bytes.
#include "textio/Utf8Kernel.h"

#ifdef OSTREL_UTF8_X86

#include <immintrin.h>

#include "textio/Utf8Classes.h"

// GCC 12 takes the undefined pass-through operand of the plain 512-bit intrinsics for an
// uninitialised variable once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace ostrel {

namespace {

using namespace utf8_internal;

#define OSTREL_AVX512 __attribute__((target("avx512f,avx512bw")))

OSTREL_AVX512 inline __m512i Table(const uint8_t (&T)[16]) {
  return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(T)));
}

struct TTables {
  __m512i FirstHigh, FirstLow, SecondHigh, Nibble, ThirdBias, FourthBias;
};

OSTREL_AVX512 inline TTables LoadTables() {
  return {Table(utf8_internal::FirstHigh), Table(utf8_internal::FirstLow), Table(utf8_internal::SecondHigh),
          _mm512_set1_epi8(0x0F),          _mm512_set1_epi8(static_cast<char>(ThirdByteBias)),
          _mm512_set1_epi8(static_cast<char>(FourthByteBias))};
}

// The bytes where Cur, after the bytes Prev1, Prev2 and Prev3 (each byte's one, two and
// three before), is ill-formed.
OSTREL_AVX512 inline __mmask64 Errors(const TTables& T, __m512i Cur, __m512i Prev1, __m512i Prev2, __m512i Prev3) {
  const __m512i high1 = _mm512_and_si512(_mm512_srli_epi16(Prev1, 4), T.Nibble);
  const __m512i low1 = _mm512_and_si512(Prev1, T.Nibble);
  const __m512i high2 = _mm512_and_si512(_mm512_srli_epi16(Cur, 4), T.Nibble);
  const __m512i pairs = _mm512_and_si512(
      _mm512_and_si512(_mm512_shuffle_epi8(T.FirstHigh, high1), _mm512_shuffle_epi8(T.FirstLow, low1)),
      _mm512_shuffle_epi8(T.SecondHigh, high2));
  const __m512i must = _mm512_or_si512(_mm512_subs_epu8(Prev2, T.ThirdBias), _mm512_subs_epu8(Prev3, T.FourthBias));
  // Where a continuation must follow, TwoConts says one does.
  const __m512i errors = _mm512_xor_si512(_mm512_and_si512(must, _mm512_set1_epi8(static_cast<char>(0x80))), pairs);
  return _mm512_test_epi8_mask(errors, errors);
}

// Cur's bytes N before each, the first ones from Prev.
template <int N>
OSTREL_AVX512 inline __m512i Before(__m512i Cur, __m512i Prev) {
  // Each 128-bit part beside the one before it, then the bytes across the two.
  return _mm512_alignr_epi8(Cur, _mm512_alignr_epi64(Cur, Prev, 6), 16 - N);
}

// Subtracted from a block, the last bytes that start a sequence it cannot hold whole stay
// non-zero: byte 63 from C0, byte 62 from E0, byte 61 from F0.
struct TLastBytes {
  alignas(64) uint8_t Bytes[64];
  constexpr TLastBytes() : Bytes() {
    for (uint8_t& b : Bytes) b = 0xFF;
    Bytes[61] = LastOfFour;
    Bytes[62] = LastOfThree;
    Bytes[63] = LastOfTwo;
  }
};
constexpr TLastBytes kLastBytes;

// The bytes where Cur ends in a sequence it does not hold whole.
OSTREL_AVX512 inline __mmask64 Incomplete(__m512i Cur) {
  const __m512i rest = _mm512_subs_epu8(Cur, _mm512_load_si512(kLastBytes.Bytes));
  return _mm512_test_epi8_mask(rest, rest);
}

OSTREL_AVX512 bool IsValidAvx512(const uint8_t* Data, size_t Size) {
  const TTables t = LoadTables();
  __m512i prev = _mm512_setzero_si512();
  __mmask64 error = 0, prevIncomplete = 0;
  for (size_t i = 0; i < Size; i += 64) {
    const size_t n = Size - i;
    // The rest of a block is followed by zeros: a sequence cut by the end shows before them.
    const __m512i cur = n >= 64 ? _mm512_loadu_si512(Data + i)
                                : _mm512_maskz_loadu_epi8(~__mmask64{0} >> (64 - n), Data + i);
    if (_mm512_movepi8_mask(cur) == 0) {
      error |= prevIncomplete;  // ASCII after a cut sequence
      prevIncomplete = 0;
    } else {
      error |= Errors(t, cur, Before<1>(cur, prev), Before<2>(cur, prev), Before<3>(cur, prev));
      prevIncomplete = Incomplete(cur);
    }
    prev = cur;
  }
  return (error | prevIncomplete) == 0;
}

OSTREL_AVX512 void MarkAvx512(const uint8_t* Data, size_t Count, TByteMarks* Marks) {
  const TTables t = LoadTables();
  const __m512i lf = _mm512_set1_epi8('\n'), cr = _mm512_set1_epi8('\r');
  for (size_t k = 0; k < Count; ++k, Data += 64) {
    const __m512i v = _mm512_loadu_si512(Data);
    Marks[k].Breaks = _mm512_cmpeq_epi8_mask(v, lf) | _mm512_cmpeq_epi8_mask(v, cr);
    Marks[k].Nul = _mm512_testn_epi8_mask(v, v);
    const __m512i before = _mm512_loadu_si512(Data - 3);
    // ASCII after ASCII is well-formed.
    if (_mm512_movepi8_mask(_mm512_or_si512(v, before)) == 0) {
      Marks[k].Suspect = 0;
      continue;
    }
    Marks[k].Suspect = Errors(t, v, _mm512_loadu_si512(Data - 1), _mm512_loadu_si512(Data - 2), before);
  }
}

}  // namespace

const TUtf8Kernel Utf8KernelAvx512{"avx512", &IsValidAvx512, &MarkAvx512};

}  // namespace ostrel

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
