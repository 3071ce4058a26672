/*
 * Draws from a state of four 64-bit words: the process's own, or the one a TThreadRandom has
 * installed for the current thread. State chooses between them at every draw and every reseeding.
 * Until it is reseeded, the process state starts from seed 0 and repeats the same sequence in
 * every run.
 */
#include "rtl/Random.h"

#include <chrono>
#include <random>

namespace ostrel {

namespace {

// xoshiro256** : fast, small state, good statistical quality; seeded through splitmix64.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void Seed(uint64_t* s, uint64_t seed) {
  // SplitMix advances seed by reference, so the four words come from different inputs. At most one
  // can be zero, which keeps the generator out of the all-zero state it could not leave.
  for (int i = 0; i < 4; ++i) s[i] = SplitMix(seed);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t Next(uint64_t* s) {
  const uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

uint64_t* ProcessState() {
  static uint64_t state[4] = {};
  static const bool seeded = (Seed(state, 0), true);
  (void)seeded;
  return state;
}

thread_local uint64_t* tThreadState = nullptr;

uint64_t* State() { return tThreadState ? tThreadState : ProcessState(); }

}  // namespace

TThreadRandom::TThreadRandom(uint64_t ASeed) : FState{}, FPrevious(tThreadState) {
  Seed(FState, ASeed);
  tThreadState = FState;
}

// Restores the generator that was active before, so nested objects must end in reverse order of
// creation.
TThreadRandom::~TThreadRandom() { tThreadState = FPrevious; }

void RandSeed(uint64_t ASeed) { Seed(State(), ASeed); }

void Randomize() {
  const uint64_t clock = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  std::random_device device;
  const uint64_t entropy = (static_cast<uint64_t>(device()) << 32) ^ device();
  RandSeed(clock ^ entropy);
}

int32_t Random(int32_t Range) {
  if (Range <= 0) return 0;
  uint64_t* s = State();
  // Lemire's multiply-shift with rejection: exactly uniform.
  const uint64_t range = static_cast<uint64_t>(Range);
  uint64_t x = Next(s) >> 32;
  uint64_t m = x * range;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < range) {
    // This is 2^32 mod range. For range 6 it is 4: redrawing while low < 4 leaves 4294967292
    // values of x, exactly 715827882 per result. The test low < range above avoids this division
    // for most draws with a small range.
    const uint32_t threshold = static_cast<uint32_t>(-static_cast<uint32_t>(range) % range);
    while (low < threshold) {
      x = Next(s) >> 32;
      m = x * range;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int32_t>(m >> 32);
}

// The top 53 bits fit a double exactly; the largest result is 1 - 2^-53, so 1 is not reached.
double Random() { return static_cast<double>(Next(State()) >> 11) * 0x1.0p-53; }

uint64_t RandomUInt64() { return Next(State()); }

}  // namespace ostrel
