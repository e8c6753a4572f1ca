#pragma once

#include "model/tideclock.h"
#include "platform/ctime.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// The state every in-process benchmark starts from (in UTC, which main() pins): a clock that
// stands still and a reference tide typed and read as start-up reads it.
namespace benchsetup
{

// 1993-03-07 12:51:15 UTC, 3 h 6 min 15 s after the reference: present mode then shows a
// falling tide halfway down, so the water and the sand each cover a fair part of the picture.
inline constexpr std::int64_t kNow = 731508675;

inline std::int64_t standingClock()
{
    return kNow;
}

// Present mode, with the reference high tide at 1993-03-07 9:45 AM and a prediction typed
// for the next day.
inline void presentModeAtMidTide()
{
    CTime::SetClock(standingClock);
    theTideClock.m_bUseNow = TRUE;
    theTideClock.m_strPlace = "Deep Run";
    theTideClock.m_strDate = "3/7/93";
    theTideClock.m_strTime = "9:45";
    theTideClock.m_nAmPm = 0;
    theTideClock.m_strPredictDate = "3/8/93";
    theTideClock.m_strPredictTime = "4:30";
    theTideClock.m_nPredictAmPm = 1;
    theTideClock.SetTimes(FALSE);
}

// Every benchmark runs five times over and is judged by its median.
inline void measured(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kNanosecond)
        ->MinTime(0.2);
}

} // namespace benchsetup
