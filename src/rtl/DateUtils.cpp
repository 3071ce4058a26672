#include "rtl/DateUtils.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>

namespace ostrel {

namespace {

long LocalOffsetSeconds(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
  return static_cast<long>(_mkgmtime(&local) - t);
#else
  localtime_r(&t, &local);
  return local.tm_gmtoff;
#endif
}

// Writers stamp every line with Now(), so the time-zone lookup is cached. Offsets change
// only on quarter-hour boundaries, so a cached value holds until the next one.
struct OffsetCache {
  std::atomic<int64_t> validUntil{INT64_MIN};
  std::atomic<long> offset{0};
};

}  // namespace

TDateTime Now() {
  using namespace std::chrono;
  static OffsetCache cache;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  long offset;
  if (static_cast<int64_t>(t) < cache.validUntil.load(std::memory_order_acquire)) {
    offset = cache.offset.load(std::memory_order_relaxed);
  } else {
    offset = LocalOffsetSeconds(t);
    cache.offset.store(offset, std::memory_order_relaxed);
    cache.validUntil.store((static_cast<int64_t>(t) / 900 + 1) * 900, std::memory_order_release);
  }
  const double micros = static_cast<double>(duration_cast<microseconds>(now.time_since_epoch()).count());
  return UnixDateDelta + (micros / 1e6 + static_cast<double>(offset)) / SecsPerDay;
}

}  // namespace ostrel
