#pragma once

#include "model/tideclock.h"
#include "platform/ctime.h"
#include "support/fakeclock.h"
#include "support/prediction.h"
#include "support/zoneguard.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <ctime>

// Shared pieces of the model tests.
namespace modeltest
{

// "1992-12-12 12:21" for the local calendar fields of `time`, with ":ss" when the seconds
// are not 0 so that a stray second shows in a failure.
inline QString localText(CTime time)
{
    std::tm fields{};
    if (!time.GetLocalTm(&fields)) {
        return QStringLiteral("(no local time)");
    }
    char text[40];
    std::strftime(text, sizeof text, fields.tm_sec ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M",
                  &fields);
    return QString::fromLatin1(text);
}

// Result members no prediction can produce.
inline void fillWithMarkers(CTideClock& clock)
{
    clock.m_timeNextHigh = CTime(-111);
    clock.m_timeNextLow = CTime(-222);
    clock.m_bRising = 7;
    clock.m_dWaterX = -3.5;
    clock.m_dWaterY = -4.5;
}

// 2100-01-01 00:00:00 UTC: later than every entry the validation accepts.
inline constexpr CTime kFarFuture{4102444800};

} // namespace modeltest
