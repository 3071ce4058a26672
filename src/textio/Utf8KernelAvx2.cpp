// UTF-8 in AVX2 registers, 32 bytes at a time: the classes of Utf8Classes.h looked up by
// vpshufb, blocks of ASCII passed over with one test.
#include "textio/Utf8Kernel.h"

#ifdef OSTREL_UTF8_X86

#include <immintrin.h>

#include <cstring>

#include "textio/Utf8Classes.h"

namespace ostrel {

namespace {

using namespace utf8_internal;

#define OSTREL_AVX2 __attribute__((target("avx2")))

OSTREL_AVX2 inline __m256i Table(const uint8_t (&T)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(T)));
}

struct TTables {
  __m256i FirstHigh, FirstLow, SecondHigh, Nibble, ThirdBias, FourthBias;
};

OSTREL_AVX2 inline TTables LoadTables() {
  return {Table(utf8_internal::FirstHigh), Table(utf8_internal::FirstLow), Table(utf8_internal::SecondHigh),
          _mm256_set1_epi8(0x0F),          _mm256_set1_epi8(static_cast<char>(ThirdByteBias)),
          _mm256_set1_epi8(static_cast<char>(FourthByteBias))};
}

// Non-zero bytes where Cur, after the bytes Prev1, Prev2 and Prev3 (each byte's one, two and
// three before), is ill-formed.
OSTREL_AVX2 inline __m256i Errors(const TTables& T, __m256i Cur, __m256i Prev1, __m256i Prev2, __m256i Prev3) {
  const __m256i high1 = _mm256_and_si256(_mm256_srli_epi16(Prev1, 4), T.Nibble);
  const __m256i low1 = _mm256_and_si256(Prev1, T.Nibble);
  const __m256i high2 = _mm256_and_si256(_mm256_srli_epi16(Cur, 4), T.Nibble);
  const __m256i pairs = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(T.FirstHigh, high1), _mm256_shuffle_epi8(T.FirstLow, low1)),
      _mm256_shuffle_epi8(T.SecondHigh, high2));
  const __m256i must = _mm256_or_si256(_mm256_subs_epu8(Prev2, T.ThirdBias), _mm256_subs_epu8(Prev3, T.FourthBias));
  // Where a continuation must follow, TwoConts says one does.
  return _mm256_xor_si256(_mm256_and_si256(must, _mm256_set1_epi8(static_cast<char>(0x80))), pairs);
}

// Cur's bytes N before each, the first ones from Prev.
template <int N>
OSTREL_AVX2 inline __m256i Before(__m256i Cur, __m256i Prev) {
  return _mm256_alignr_epi8(Cur, _mm256_permute2x128_si256(Prev, Cur, 0x21), 16 - N);
}

// Non-zero bytes where Cur ends in a sequence it does not hold whole.
OSTREL_AVX2 inline __m256i Incomplete(__m256i Cur) {
  const __m256i last = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(LastOfFour),
                                        static_cast<char>(LastOfThree), static_cast<char>(LastOfTwo));
  return _mm256_subs_epu8(Cur, last);
}

struct TState {
  __m256i Prev, Error, PrevIncomplete;
};

OSTREL_AVX2 inline void Step(const TTables& T, TState& S, __m256i Cur) {
  if (_mm256_movemask_epi8(Cur) == 0) {
    S.Error = _mm256_or_si256(S.Error, S.PrevIncomplete);  // ASCII after a cut sequence
    S.PrevIncomplete = _mm256_setzero_si256();
  } else {
    S.Error = _mm256_or_si256(
        S.Error, Errors(T, Cur, Before<1>(Cur, S.Prev), Before<2>(Cur, S.Prev), Before<3>(Cur, S.Prev)));
    S.PrevIncomplete = Incomplete(Cur);
  }
  S.Prev = Cur;
}

OSTREL_AVX2 bool IsValidAvx2(const uint8_t* Data, size_t Size) {
  const TTables t = LoadTables();
  TState s{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
  size_t i = 0;
  for (; i + 64 <= Size; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + i + 32));
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) {
      s.Error = _mm256_or_si256(s.Error, s.PrevIncomplete);
      s.PrevIncomplete = _mm256_setzero_si256();
      s.Prev = b;
      continue;
    }
    Step(t, s, a);
    Step(t, s, b);
  }
  for (; i + 32 <= Size; i += 32) Step(t, s, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + i)));
  if (i < Size) {
    // The rest, followed by zeros: a sequence cut by the end shows before the first of them.
    alignas(32) uint8_t last[32] = {};
    std::memcpy(last, Data + i, Size - i);
    Step(t, s, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
  }
  return _mm256_testz_si256(_mm256_or_si256(s.Error, s.PrevIncomplete), _mm256_set1_epi8(-1)) != 0;
}

OSTREL_AVX2 inline uint64_t Mask(__m256i Low, __m256i High) {
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(Low))} |
         (uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(High))} << 32);
}

OSTREL_AVX2 inline __m256i Load(const uint8_t* P) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P)); }

OSTREL_AVX2 void MarkAvx2(const uint8_t* Data, size_t Count, TByteMarks* Marks) {
  const TTables t = LoadTables();
  const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r'), zero = _mm256_setzero_si256();
  for (size_t k = 0; k < Count; ++k, Data += 64) {
    const __m256i a = Load(Data), b = Load(Data + 32);
    Marks[k].Breaks = Mask(_mm256_or_si256(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(a, cr)),
                           _mm256_or_si256(_mm256_cmpeq_epi8(b, lf), _mm256_cmpeq_epi8(b, cr)));
    Marks[k].Nul = Mask(_mm256_cmpeq_epi8(a, zero), _mm256_cmpeq_epi8(b, zero));
    // ASCII after ASCII is well-formed.
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), Load(Data - 3))) == 0) {
      Marks[k].Suspect = 0;
      continue;
    }
    const __m256i ea = Errors(t, a, Load(Data - 1), Load(Data - 2), Load(Data - 3));
    const __m256i eb = Errors(t, b, Load(Data + 31), Load(Data + 30), Load(Data + 29));
    Marks[k].Suspect = ~Mask(_mm256_cmpeq_epi8(ea, zero), _mm256_cmpeq_epi8(eb, zero));
  }
}

}  // namespace

const TUtf8Kernel Utf8KernelAvx2{"avx2", &IsValidAvx2, &MarkAvx2};

}  // namespace ostrel

#endif
