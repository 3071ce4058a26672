#pragma once
// A one-line progress display for a terminal: a bar, the percentage, the lines done and the
// lines per second.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ostrel {

// The text of one drawing. Position and Size in bytes; Seconds since the start.
std::string FormatProgress(int64_t Position, int64_t Size, int64_t Lines, double Seconds);

class TProgressDisplay {
 public:
  explicit TProgressDisplay(std::FILE* Out);
  // Draws when a tenth of a second has passed since the last drawing (or the start).
  void Update(int64_t Position, int64_t Size, int64_t Lines);
  // Removes the line, when one was drawn.
  void Clear();

 private:
  using TClock = std::chrono::steady_clock;
  std::FILE* FOut;
  TClock::time_point FStart;
  TClock::time_point FLast;
  bool FDrawn = false;
};

}  // namespace ostrel
