#pragma once
// Date-time values: days since 1899-12-30 00:00, the fraction being the time of day.
#include "rtl/Types.h"

namespace ostrel {

constexpr double UnixDateDelta = 25569.0;  // 1970-01-01 as a TDateTime
constexpr double SecsPerDay = 86400.0;

// The current local date and time.
TDateTime Now();

}  // namespace ostrel
