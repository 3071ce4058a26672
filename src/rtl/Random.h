#pragma once
// The process-wide pseudo-random generator.
#include <cstdint>

namespace ostrel {

// Reseeds from a high-resolution clock mixed with std::random_device.
void Randomize();
void RandSeed(uint64_t Seed);
// A uniform integer in 0..Range-1 (0 when Range <= 0).
int32_t Random(int32_t Range);
// A uniform number in [0, 1).
double Random();

}  // namespace ostrel
