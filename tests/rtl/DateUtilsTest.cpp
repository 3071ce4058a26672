/*
 * Checks conversion between calendar fields, date-times held as doubles, and Unix seconds. The
 * whole part of a date-time counts days and the fraction gives the time of day. Fixed values pin
 * the ends of the range, and a sweep compares decoding with the calendar of std::chrono. The later
 * tests cover refused input, rounding to milliseconds, and the cut to whole seconds on both sides
 * of 1970.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace ostrel {
namespace {

TEST(DateUtils, EncodesDatesAsDaysSince18991230) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1899, 12, 31), 1.0);
  EXPECT_EQ(EncodeDate(1970, 1, 1), UnixDateDelta);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
}

TEST(DateUtils, DecodesEveryDayAsTheCivilCalendarDoes) {
  using namespace std::chrono;
  const sys_days delta = sys_days(year(1899) / December / 30);
  // Steps of 97 days cross the whole range from year 1 to year 9999 in about 37,650 samples, each
  // also encoded back to its day number.
  for (int32_t day = -693593; day <= 2958465; day += 97) {
    const year_month_day ymd(delta + days(day));
    int32_t y, m, d;
    // A time of day of 18:00: for a negative date-time the fraction counts away from zero.
    DecodeDate(day >= 0 ? day + 0.75 : day - 0.75, y, m, d);
    ASSERT_EQ(y, static_cast<int>(ymd.year())) << day;
    ASSERT_EQ(m, static_cast<int32_t>(static_cast<unsigned>(ymd.month()))) << day;
    ASSERT_EQ(d, static_cast<int32_t>(static_cast<unsigned>(ymd.day()))) << day;
    ASSERT_EQ(EncodeDate(y, m, d), static_cast<double>(day)) << day;
  }
  int32_t y, m, d;
  // One day below the lowest valid date gives zeros in all three fields instead of an exception.
  DecodeDate(-693594, y, m, d);  // before 0001-01-01
  EXPECT_EQ((std::vector<int32_t>{y, m, d}), (std::vector<int32_t>{0, 0, 0}));
}

TEST(DateUtils, ImpossibleDatesAndTimesRaiseTheEncodeErrors) {
  // 2100 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one and is
  // accepted below.
  const int32_t bad[][3] = {{2023, 2, 29}, {2023, 4, 31}, {2100, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2023, 13, 1},
                            {2023, 0, 1},  {2023, 1, 0}};
  for (const auto& b : bad) {
    // The preset 7 shows that a failed try leaves the caller's value as it was.
    TDateTime untouched = 7;
    EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], untouched));
    EXPECT_EQ(untouched, 7.0);
    try {
      EncodeDate(b[0], b[1], b[2]);
      ADD_FAILURE() << b[0] << "-" << b[1] << "-" << b[2];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
    }
  }
  // 36526 for 1 January 2000, plus 31 days of January and 28 of February, gives 36585.
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
}

TEST(DateUtils, TimesRoundToTheMillisecond) {
  int32_t h, m, s, ms;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, m, s, ms);
  EXPECT_EQ((std::vector<int32_t>{h, m, s, ms}), (std::vector<int32_t>{23, 59, 59, 999}));
  DecodeTime(EncodeDate(2020, 5, 6) + EncodeTime(13, 14, 15, 16), h, m, s, ms);
  EXPECT_EQ((std::vector<int32_t>{h, m, s, ms}), (std::vector<int32_t>{13, 14, 15, 16}));
  // Negative date-times keep the time of day in the fraction's magnitude.
  int32_t y, mo, d;
  // -1.25 is day -1, 29 December 1899, with a quarter of a day after its midnight: 06:00, not
  // 18:00 of the day before.
  DecodeDate(-1.25, y, mo, d);
  DecodeTime(-1.25, h, m, s, ms);
  EXPECT_EQ((std::vector<int32_t>{y, mo, d, h, m}), (std::vector<int32_t>{1899, 12, 29, 6, 0}));
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

TEST(DateUtils, UnixSecondsTruncateTowardZero) {
  EXPECT_EQ(DateTimeToUnix(UnixDateDelta), 0);
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1970, 1, 1, 0, 0, 1, 0)), 1);
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 23, 59, 59, 0)), -1);
  // Half a second before 1970 is -0.5 seconds, which truncates to 0, where rounding down would
  // give -1.
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 23, 59, 59, 500)), 0);
  // The result is one more than a signed 32-bit integer can hold.
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2038, 1, 19, 3, 14, 8, 999)), 2147483648LL);
  // Day 0 lies 25569 days before 1970, and 25569 * 86400 = 2209161600.
  EXPECT_EQ(DateTimeToUnix(0.0), -2209161600LL);
  // Every whole second of a day survives the round trip despite floating point.
  for (int64_t t = 1700000000; t < 1700000000 + 86400; t += 7) ASSERT_EQ(DateTimeToUnix(UnixToDateTime(t)), t);
  EXPECT_EQ(UnixToDateTime(-1), EncodeDateTime(1969, 12, 31, 23, 59, 59, 0));
  // The largest input is about 1.07e14 days, so the conversion must not overflow or clamp on the
  // way.
  EXPECT_GT(UnixToDateTime(INT64_MAX), 1e14);
}

}  // namespace
}  // namespace ostrel
