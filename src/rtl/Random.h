#pragma once
// The process-wide pseudo-random generator, and generators of a thread's own.
#include <cstdint>

namespace ostrel {

// Reseeds from a high-resolution clock mixed with std::random_device.
void Randomize();
void RandSeed(uint64_t Seed);
// A uniform integer in 0..Range-1 (0 when Range <= 0).
int32_t Random(int32_t Range);
// A uniform number in [0, 1).
double Random();
// A uniform 64-bit value, for seeding the generators of threads.
uint64_t RandomUInt64();

// The process-wide generator is not locked. A thread that draws while others do gives
// itself a generator of its own: while a TThreadRandom lives, the functions above draw
// from it on the thread that created it, and other threads are unaffected. Create and
// destroy it on the same thread; scopes may nest.
class TThreadRandom {
 public:
  explicit TThreadRandom(uint64_t Seed);
  ~TThreadRandom();
  TThreadRandom(const TThreadRandom&) = delete;
  TThreadRandom& operator=(const TThreadRandom&) = delete;

 private:
  uint64_t FState[4];
  uint64_t* FPrevious;
};

}  // namespace ostrel
