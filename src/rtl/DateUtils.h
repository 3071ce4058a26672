#pragma once
// Date-time values: days since 1899-12-30 00:00, the fraction being the time of day.
// A negative value counts whole days back from 1899-12-30 and still has its time of day
// in the fraction's magnitude (-1.25 is 1899-12-29 06:00), as the platform's date-time is.
#include <cstdint>

#include "rtl/Types.h"

namespace ostrel {

constexpr double UnixDateDelta = 25569.0;  // 1970-01-01 as a TDateTime
constexpr double SecsPerDay = 86400.0;
constexpr int32_t HoursPerDay = 24;
constexpr int32_t MinsPerHour = 60;
constexpr int32_t SecsPerMin = 60;
constexpr int32_t MSecsPerSec = 1000;
constexpr int64_t MSecsPerDay = 86400000;

extern const char16_t* const SDateEncodeError;  // Invalid argument to date encode
extern const char16_t* const STimeEncodeError;  // Invalid argument to time encode

// The current local date and time.
TDateTime Now();

bool IsLeapYear(int32_t Year);
// Days in the month (28 to 31); 0 for a month outside 1..12.
int32_t DaysInAMonth(int32_t Year, int32_t Month);

// Year 1..9999, month 1..12, day 1..days of that month; false (Date untouched) otherwise.
bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Date);
// Raises EConvertError "Invalid argument to date encode" where TryEncodeDate fails.
TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day);
// Hour 0..23, minute and second 0..59, millisecond 0..999.
bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, TDateTime& Time);
TDateTime EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec);  // EConvertError
TDateTime EncodeDateTime(int32_t Year, int32_t Month, int32_t Day, int32_t Hour, int32_t Min, int32_t Sec,
                         int32_t MSec);

// Splits a date-time rounded to the millisecond. A date before 0001-01-01 decodes as 0-0-0.
void DecodeDate(TDateTime Date, int32_t& Year, int32_t& Month, int32_t& Day);
void DecodeTime(TDateTime Time, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec);

// Milliseconds from 1899-12-30 00:00 to the instant the date-time names (rounded to the
// millisecond), and back.
int64_t DateTimeToMilliseconds(TDateTime Value);
TDateTime MillisecondsToDateTime(int64_t MSecs);

// Whole seconds from 1970-01-01 00:00:00, no time-zone conversion, fractions of a second
// truncated toward zero (negative before 1970); and back.
int64_t DateTimeToUnix(TDateTime Value);
TDateTime UnixToDateTime(int64_t Value);

}  // namespace ostrel
