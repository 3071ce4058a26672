/*
 * Converts between TDateTime, a double counting days from 1899-12-30, and calendar fields, linear
 * milliseconds and Unix seconds, and reads the local clock. Before day zero the whole part is
 * negative but the fraction still counts forward from midnight: -1.25 is 06:00 on 1899-12-29.
 * Decoding first rounds to whole milliseconds, so date and time agree about a value just short of
 * midnight. Only Now keeps state, a zone offset shared by all threads and a last result per
 * thread.
 */
#include "rtl/DateUtils.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>

#include "rtl/SysUtils.h"

namespace ostrel {

const char16_t* const SDateEncodeError = u"Invalid argument to date encode";
const char16_t* const STimeEncodeError = u"Invalid argument to time encode";

namespace {

// Seconds to add to UTC for local time, 7200 at UTC+2. The Windows branch reads the local fields
// back as if they were UTC, and the difference from t is the offset.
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
  // Starts below every real time, so the first Now always looks the offset up.
  std::atomic<int64_t> validUntil{INT64_MIN};
  std::atomic<long> offset{0};
};

// The platform's clock ticks in milliseconds at best; the coarse clock is as fine as that
// and several times cheaper to read. Its readings as a count of microseconds.
int64_t CoarseNowMicros() {
#if defined(CLOCK_REALTIME_COARSE)
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME_COARSE, &ts) == 0)
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
#endif
  using namespace std::chrono;
  // Used where there is no coarse clock, or when reading it fails.
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

constexpr int32_t DateDelta = 693594;  // days from 0001-01-01 (day 1) to 1899-12-30

const int32_t MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                  {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Value * MSecsPerDay rounded, kept inside the 64-bit range.
int64_t RoundedMSecs(TDateTime Value) {
  const double ms = Value * static_cast<double>(MSecsPerDay);
  // NaN fails both range tests below and would reach llround, which has no defined result for it
  // or for values beyond 64 bits. The 9.2e18 limits lie just inside the int64_t range.
  if (std::isnan(ms)) return 0;
  if (ms >= 9.2e18) return static_cast<int64_t>(9.2e18);
  if (ms <= -9.2e18) return static_cast<int64_t>(-9.2e18);
  return std::llround(ms);
}

}  // namespace

TDateTime Now() {
  static OffsetCache cache;
  // The coarse clock moves every few milliseconds: between its ticks the last result holds.
  thread_local int64_t lastMicros = INT64_MIN;
  thread_local TDateTime lastValue = 0;
  const int64_t micros = CoarseNowMicros();
  if (micros == lastMicros) return lastValue;
  // Floor division, so times before 1970 fall in the right second: -1 microsecond gives second -1,
  // not 0.
  const int64_t t = micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000;
  long offset;
  // Acquire pairs with the release store below: a thread that sees the new limit also sees the
  // offset stored before it. Keep those two stores in that order.
  if (t < cache.validUntil.load(std::memory_order_acquire)) {
    offset = cache.offset.load(std::memory_order_relaxed);
  } else {
    offset = LocalOffsetSeconds(static_cast<std::time_t>(t));
    cache.offset.store(offset, std::memory_order_relaxed);
    // The next multiple of 900 seconds after t: 1000 gives 1800, and 1800 itself gives 2700.
    cache.validUntil.store((t / 900 + 1) * 900, std::memory_order_release);
  }
  lastMicros = micros;
  lastValue = UnixDateDelta + (static_cast<double>(micros) / 1e6 + static_cast<double>(offset)) / SecsPerDay;
  return lastValue;
}

bool IsLeapYear(int32_t Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int32_t DaysInAMonth(int32_t Year, int32_t Month) {
  if (Month < 1 || Month > 12) return 0;
  return MonthDays[IsLeapYear(Year) ? 1 : 0][Month - 1];
}

// Accepts years 1 to 9999 and leaves Date untouched when it returns false.
bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12) return false;
  const int32_t* days = MonthDays[IsLeapYear(Year) ? 1 : 0];
  if (Day < 1 || Day > days[Month - 1]) return false;
  // Turns Day into the day of the year: 1 March 2024 becomes 1 + 31 + 29 = 61.
  for (int32_t m = 1; m < Month; ++m) Day += days[m - 1];
  const int32_t i = Year - 1;
  // Days in the i full years before, with their leap days, plus the day of the year. For
  // 1970-01-01 that is 719162 + 1 - 693594 = 25569.
  Date = static_cast<double>(i * 365 + i / 4 - i / 100 + i / 400 + Day - DateDelta);
  return true;
}

TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day) {
  TDateTime r;
  if (!TryEncodeDate(Year, Month, Day, r)) throw EConvertError(SDateEncodeError);
  return r;
}

bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, TDateTime& Time) {
  if (Hour < 0 || Hour >= HoursPerDay || Min < 0 || Min >= MinsPerHour || Sec < 0 || Sec >= SecsPerMin || MSec < 0 ||
      MSec >= MSecsPerSec)
    return false;
  const int64_t ms = ((static_cast<int64_t>(Hour) * MinsPerHour + Min) * SecsPerMin + Sec) * MSecsPerSec + MSec;
  Time = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
  return true;
}

TDateTime EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec) {
  TDateTime r;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, r)) throw EConvertError(STimeEncodeError);
  return r;
}

TDateTime EncodeDateTime(int32_t Year, int32_t Month, int32_t Day, int32_t Hour, int32_t Min, int32_t Sec,
                         int32_t MSec) {
  const TDateTime date = EncodeDate(Year, Month, Day);
  const TDateTime time = EncodeTime(Hour, Min, Sec, MSec);
  // Before day zero the time is subtracted, so the fraction grows away from zero: -1 and 06:00
  // give -1.25.
  return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime Date, int32_t& Year, int32_t& Month, int32_t& Day) {
  const int64_t ms = RoundedMSecs(Date);
  // Division truncates toward zero, which drops the time on either side of day zero: -1.25 yields
  // day -1.
  const int64_t d = ms / MSecsPerDay + DateDelta;  // day 1 is 0001-01-01
  if (d <= 0) {
    Year = Month = Day = 0;
    return;
  }
  // Days in 1, 4, 100 and 400 years: 365, 1461, 36524 and 146097.
  constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  int64_t t = d - 1;
  int64_t y = 1;
  y += (t / D400) * 400;
  t %= D400;
  int64_t i = t / D100;
  t %= D100;
  // The last day of a 400-year cycle divides out as a fifth century. For 2000-12-31, t is 146096,
  // giving i = 4 and remainder 0; stepping back keeps it in the fourth century.
  if (i == 4) {
    --i;
    t += D100;
  }
  y += i * 100;
  y += (t / D4) * 4;
  t %= D4;
  i = t / D1;
  t %= D1;
  // The same correction for the last day of a leap year, day 1460 of its four-year group.
  if (i == 4) {
    --i;
    t += D1;
  }
  y += i;
  Year = static_cast<int32_t>(y);
  const int32_t* days = MonthDays[IsLeapYear(Year) ? 1 : 0];
  int32_t m = 1;
  // t counts from 0, so 31 leaves January and becomes 1 February.
  while (t >= days[m - 1]) {
    t -= days[m - 1];
    ++m;
  }
  Month = m;
  Day = static_cast<int32_t>(t + 1);
}

void DecodeTime(TDateTime Time, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec) {
  const int64_t ms = RoundedMSecs(Time);
  // The sign belongs to the date alone, so the time comes from the magnitude.
  int64_t t = (ms < 0 ? -ms : ms) % MSecsPerDay;
  MSec = static_cast<int32_t>(t % MSecsPerSec);
  t /= MSecsPerSec;
  Sec = static_cast<int32_t>(t % SecsPerMin);
  t /= SecsPerMin;
  Min = static_cast<int32_t>(t % MinsPerHour);
  Hour = static_cast<int32_t>(t / MinsPerHour);
}

// Gives a linear count that can be subtracted and compared across day zero: -1.25 becomes
// -86400000 + 21600000 = -64800000.
int64_t DateTimeToMilliseconds(TDateTime Value) {
  const int64_t ms = RoundedMSecs(Value);
  const int64_t days = ms / MSecsPerDay;  // toward zero: the date part
  const int64_t time = (ms < 0 ? -ms : ms) % MSecsPerDay;
  return days * MSecsPerDay + time;
}

TDateTime MillisecondsToDateTime(int64_t MSecs) {
  int64_t days = MSecs / MSecsPerDay;
  int64_t time = MSecs % MSecsPerDay;
  // Keeps the time of day non-negative: -64800000 becomes day -1 and 21600000 ms, which the last
  // line turns back into -1.25.
  if (time < 0) {  // floor division
    --days;
    time += MSecsPerDay;
  }
  const double frac = static_cast<double>(time) / static_cast<double>(MSecsPerDay);
  return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

int64_t DateTimeToUnix(TDateTime Value) {
  // No zone conversion takes place: a value from Now is local, so its result includes the local
  // offset.
  return (DateTimeToMilliseconds(Value) - static_cast<int64_t>(UnixDateDelta) * MSecsPerDay) / MSecsPerSec;
}

TDateTime UnixToDateTime(int64_t Value) {
  // Keeps Value * 1000 under half the 64-bit range, leaving room to add the epoch shift. Larger
  // values take the floating-point path below.
  constexpr int64_t Limit = INT64_MAX / 2000;
  if (Value > -Limit && Value < Limit)
    return MillisecondsToDateTime(Value * MSecsPerSec + static_cast<int64_t>(UnixDateDelta) * MSecsPerDay);
  return UnixDateDelta + static_cast<double>(Value) / SecsPerDay;
}

}  // namespace ostrel
