#include "tideformat.h"

#include <cstdio>

std::string FormatTimeOfDay(CTime time)
{
    std::tm fields{};
    if (!time.GetLocalTm(&fields)) {
        return {};
    }
    int hour = fields.tm_hour;
    const char* suffix = hour >= 12 ? "PM" : "AM";
    if (hour == 0) {
        hour = 12;
    } else if (hour > 12) {
        hour -= 12;
    }
    char text[32];
    std::snprintf(text, sizeof text, fields.tm_min > 9 ? "%d:%d %s" : "%d:0%d %s", hour,
                  fields.tm_min, suffix);
    return text;
}

std::string FormatDate(CTime time)
{
    std::tm fields{};
    if (!time.GetLocalTm(&fields)) {
        return {};
    }
    char text[48];
    std::snprintf(text, sizeof text, "%d-%d-%d", fields.tm_mon + 1, fields.tm_mday,
                  fields.tm_year + 1900);
    return text;
}
