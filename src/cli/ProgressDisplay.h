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

// Each drawing returns to the start of the line and erases what is left of the last one: by
// the terminal's erase-line sequence, which a Windows console is asked to understand; a
// console that cannot is overwritten with spaces.
class TProgressDisplay {
 public:
  explicit TProgressDisplay(std::FILE* Out);
  // Gives a Windows console its former mode back.
  ~TProgressDisplay();
  TProgressDisplay(const TProgressDisplay&) = delete;
  TProgressDisplay& operator=(const TProgressDisplay&) = delete;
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
  bool FEscapes = true;    // the erase-line sequence works
  size_t FWidth = 0;       // of the last drawing, to overwrite without the sequence
#ifdef _WIN32
  uint32_t FOldMode = 0;   // the console's mode before we asked for the sequence
  bool FModeChanged = false;
#endif
};

}  // namespace ostrel
