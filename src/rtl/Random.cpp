#include "rtl/Random.h"

#include <chrono>
#include <random>

namespace ostrel {

namespace {

// xoshiro256** : fast, small state, good statistical quality; seeded through splitmix64.
struct Xoshiro256 {
  uint64_t s[4];

  static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  void Seed(uint64_t seed) {
    for (auto& w : s) w = SplitMix(seed);
  }
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t Next() {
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
};

Xoshiro256& Generator() {
  static Xoshiro256 gen = [] {
    Xoshiro256 g{};
    g.Seed(0);
    return g;
  }();
  return gen;
}

}  // namespace

void RandSeed(uint64_t Seed) { Generator().Seed(Seed); }

void Randomize() {
  const uint64_t clock = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  std::random_device device;
  const uint64_t entropy = (static_cast<uint64_t>(device()) << 32) ^ device();
  RandSeed(clock ^ entropy);
}

int32_t Random(int32_t Range) {
  if (Range <= 0) return 0;
  // Lemire's multiply-shift with rejection: exactly uniform.
  const uint64_t range = static_cast<uint64_t>(Range);
  uint64_t x = Generator().Next() >> 32;
  uint64_t m = x * range;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < range) {
    const uint32_t threshold = static_cast<uint32_t>(-static_cast<uint32_t>(range) % range);
    while (low < threshold) {
      x = Generator().Next() >> 32;
      m = x * range;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int32_t>(m >> 32);
}

double Random() { return static_cast<double>(Generator().Next() >> 11) * 0x1.0p-53; }

}  // namespace ostrel
