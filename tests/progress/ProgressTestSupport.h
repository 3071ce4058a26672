#pragma once
// Waits on a condition while the event loop runs, so timers and queued calls are served.
// The limit only keeps a broken test from hanging; it is not a timing assertion.
#include <chrono>
#include <functional>

#include <QCoreApplication>

namespace ostrel::test {

inline bool RunEventsUntil(const std::function<bool()>& Condition, std::chrono::seconds Limit = std::chrono::seconds(30)) {
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace ostrel::test
