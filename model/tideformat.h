#pragma once

#include "platform/ctime.h"

#include <string>

// The clock's texts for a time: "9:45 AM" (12-hour dial, two-digit minutes, no seconds)
// and "3-7-1993" (month-day-year). Empty where the time has no local calendar fields.
std::string FormatTimeOfDay(CTime time);
std::string FormatDate(CTime time);
