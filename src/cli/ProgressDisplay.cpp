#include "cli/ProgressDisplay.h"

#include <algorithm>

#ifdef _WIN32
#include <io.h>

#include "rtl/WindowsApi.h"
#endif

namespace ostrel {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

std::string FormatProgress(int64_t Position, int64_t Size, int64_t Lines, double Seconds) {
  // The reader reads ahead, so the position may pass the size a file had at the start.
  const double fraction = Size > 0 ? std::clamp(static_cast<double>(Position) / static_cast<double>(Size), 0.0, 1.0) : 0.0;
  const int filled = static_cast<int>(fraction * kBarWidth);
  std::string text = "[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), '.') + "]";
  char tail[96];
  const double rate = Seconds > 0 ? static_cast<double>(Lines) / Seconds : 0.0;
  std::snprintf(tail, sizeof tail, " %3d%%  %lld lines  %.0f lines/s", static_cast<int>(fraction * 100),
                static_cast<long long>(Lines), rate);
  return text + tail;
}

TProgressDisplay::TProgressDisplay(std::FILE* Out) : FOut(Out), FStart(TClock::now()), FLast(FStart) {
#ifdef _WIN32
  // A console understands the sequence once asked to (Windows 10 on); anything else that
  // draws it (a terminal emulator behind a pipe) is sent the sequence as on POSIX.
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(Out)));
  DWORD mode = 0;
  if (h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
    FModeChanged = ::SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    FOldMode = mode;
    FEscapes = FModeChanged;
  }
#endif
}

TProgressDisplay::~TProgressDisplay() {
#ifdef _WIN32
  if (FModeChanged) ::SetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(FOut))), FOldMode);
#endif
}

void TProgressDisplay::Update(int64_t Position, int64_t Size, int64_t Lines) {
  const auto now = TClock::now();
  if (now - FLast < std::chrono::milliseconds(100)) return;
  FLast = now;
  const double seconds = std::chrono::duration<double>(now - FStart).count();
  const std::string text = FormatProgress(Position, Size, Lines, seconds);
  if (FEscapes) {
    std::fprintf(FOut, "\r%s\033[K", text.c_str());
  } else {
    std::fprintf(FOut, "\r%s%s", text.c_str(), std::string(FWidth > text.size() ? FWidth - text.size() : 0, ' ').c_str());
    FWidth = text.size();
  }
  std::fflush(FOut);
  FDrawn = true;
}

void TProgressDisplay::Clear() {
  if (!FDrawn) return;
  if (FEscapes)
    std::fputs("\r\033[K", FOut);
  else
    std::fprintf(FOut, "\r%s\r", std::string(FWidth, ' ').c_str());
  std::fflush(FOut);
  FDrawn = false;
}

}  // namespace ostrel
