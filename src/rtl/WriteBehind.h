#pragma once
// Writing behind a long sequential output: what has been written is handed to the disk a
// window at a time and, once there, dropped from the page cache.
#include <cstdint>
#include <memory>

namespace ostrel {

// Without it the page cache takes a huge output whole, every page a fresh one, and the
// kernel writes it back in bursts once too much is dirty; with it the output holds at most
// kWindowsInFlight windows of the cache (usually one or two), and the same pages serve it
// over again.
constexpr int64_t DefaultWriteBehindWindow = int64_t{16} << 20;

class TWriteBehind {
 public:
  // Window 0 or less: off.
  explicit TWriteBehind(int64_t Window = 0);
  ~TWriteBehind();
  TWriteBehind(const TWriteBehind&) = delete;
  TWriteBehind& operator=(const TWriteBehind&) = delete;

  // Whatever was handed to the disk before is first waited for and dropped from the cache.
  void SetWindow(int64_t Window);

  // The descriptor Handle has just taken Count bytes that end at its position. Each window
  // of them goes to a helper thread, which hands it to the disk and, once the window before
  // it is there, drops that one from the cache; the writer waits only while more than
  // kWindowsInFlight windows are not yet on the disk. Returns 0, or the system's error code
  // when bytes written before failed on their way to the disk. Nothing happens but on Linux
  // and for a regular file; a file system that takes no part is left to itself.
  int32_t Written(intptr_t Handle, int64_t Count);

  // Enough to ride out a while of a disk busy with other writers.
  static constexpr int64_t kWindowsInFlight = 16;

 private:
  struct THelper;
  enum class TState { Unknown, On, Off };

  // Waits for the helper to finish what it was given and lets it go; its error, or 0.
  int32_t StopHelper();

  int64_t FWindow;
  TState FState = TState::Unknown;
  int64_t FHanded = -1;  // bytes before it have gone to the helper
  int64_t FEnd = -1;     // the position after the last write
  std::unique_ptr<THelper> FHelper;
};

}  // namespace ostrel
