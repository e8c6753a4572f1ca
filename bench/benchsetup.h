#pragma once

#include "model/tideclock.h"
#include "platform/ctime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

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

// The lowest, the middle and the highest of a set of ratios.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// Two pieces of work timed against each other: the median time of one of each, and the
// spread of the ratio B / A over the pairs of runs.
struct Comparison {
    double aNs = 0;
    double bNs = 0;
    Spread ratio;
};

// The processor time this thread has used, in nanoseconds: unlike the wall clock it stands
// still while the thread waits for the processor, which on a shared machine is most of the
// noise.
inline double ThreadNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Times `a` and `b` in alternating runs of about 2 ms of processor time each, the order
// swapped from one pair to the next, so that a busy moment of the machine weighs on both
// alike. Each is run once untimed first: the first paint loads the fonts, which is start-up's
// cost, not a paint's.
template <typename A, typename B> Comparison Alternate(A a, B b)
{
    static constexpr double kRunNs = 2e6;
    static constexpr int kPairs = 101;
    const auto timed = [](auto& work, int count) {
        const double start = ThreadNs();
        for (int i = 0; i < count; ++i) {
            work();
        }
        return (ThreadNs() - start) / count;
    };
    const auto runLength = [&timed](auto& work) {
        work();
        return std::max(1, int(kRunNs / timed(work, 1)));
    };
    const int countA = runLength(a);
    const int countB = runLength(b);
    std::vector<double> aNs;
    std::vector<double> bNs;
    std::vector<double> ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
        double timeA = 0;
        double timeB = 0;
        if (pair % 2 == 0) {
            timeA = timed(a, countA);
            timeB = timed(b, countB);
        } else {
            timeB = timed(b, countB);
            timeA = timed(a, countA);
        }
        aNs.push_back(timeA);
        bNs.push_back(timeB);
        ratios.push_back(timeB / timeA);
    }
    return {SpreadOf(aNs).median, SpreadOf(bNs).median, SpreadOf(ratios)};
}

inline std::string Duration(double ns)
{
    char text[32];
    if (ns < 1e3) {
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    } else if (ns < 1e6) {
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    }
    return text;
}

// One row of the benchmark table: goal, measured, ratio (median), its spread, holds; the
// cells separated by tabs.
inline void PrintRow(std::FILE* out, const std::string& goal, const std::string& measured,
                     const Spread& ratio, const std::string& holds)
{
    std::fprintf(out, "%s\t%s\t%.2fx\t%.2f .. %.2f\t%s\n", goal.c_str(), measured.c_str(),
                 ratio.median, ratio.min, ratio.max, holds.c_str());
}

// A row with a ratio to a fixed limit, not to a second run: it has no spread.
inline void PrintRow(std::FILE* out, const std::string& goal, const std::string& measured,
                     double ratio, const std::string& holds)
{
    std::fprintf(out, "%s\t%s\t%.2fx\t-\t%s\n", goal.c_str(), measured.c_str(), ratio,
                 holds.c_str());
}

// A row without a ratio.
inline void PrintRow(std::FILE* out, const std::string& goal, const std::string& measured)
{
    std::fprintf(out, "%s\t%s\t-\t-\t-\n", goal.c_str(), measured.c_str());
}

} // namespace benchsetup

// The picture rows of the table: paints against fills, in alternating runs.
void PrintPictureRows(std::FILE* out);
