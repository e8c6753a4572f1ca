// How far the one-tide model drifts from a real station: the reference is a high water of the
// station, the model's highs and lows follow every 6 h 12 min 30 s, and each is set against
// the station's own high or low nearest to it. Prints a Markdown table for the README.

#include "model/tideclock.h"
#include "tides/harmonics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

using namespace std::chrono;

struct Kind {
    const char* name;
    const char* kind;
};

constexpr Kind kStations[] = {
    {"Boston, Boston Harbor, Massachusetts", "semidiurnal"},
    {"Key West, Florida", "mixed, mainly semidiurnal"},
    {"San Francisco, San Francisco Bay, California", "mixed"},
    {"Honolulu, Honolulu Harbor, Oahu Island, Hawaii", "mixed, strongly diurnal"},
    {"Pensacola, Florida", "diurnal"},
};
constexpr int kSpans[] = {1, 7, 30};
// 2026-06-01 00:00 UTC.
constexpr tides::Instant kStart{seconds{1780272000}};

// The largest gap, in minutes, between a tide of the model within the first days and the
// station's nearest tide of the same kind.
long worstMinutes(const std::vector<tides::Extreme>& real, tides::Instant reference, int days)
{
    seconds worst{0};
    const seconds half{kHalfPeriodSeconds};
    for (int k = 1; reference + half * k <= reference + std::chrono::days{days}; ++k) {
        const tides::Instant model = reference + half * k;
        const bool high = k % 2 == 0;
        seconds nearest = std::chrono::days{2};
        for (const tides::Extreme& extreme : real) {
            if (extreme.high == high) {
                nearest = std::min(nearest, abs(extreme.time - model));
            }
        }
        worst = std::max(worst, nearest);
    }
    return static_cast<long>(duration_cast<minutes>(worst).count());
}

} // namespace

int main()
{
    const tides::Harmonics harmonics;
    std::printf("| station | kind | after 1 day | 7 days | 30 days |\n|---|---|---|---|---|\n");
    for (const Kind& entry : kStations) {
        const tides::StationLookup lookup = harmonics.find(entry.name);
        if (lookup.outcome != tides::StationLookup::Outcome::Found) {
            std::fprintf(stderr, "no station %s\n", entry.name);
            return EXIT_FAILURE;
        }
        const tides::Station station = harmonics.station(lookup.station);
        const auto real = station.extremes(kStart, kStart + days{32});
        const auto firstHigh =
            std::find_if(real.begin(), real.end(), [](const tides::Extreme& e) { return e.high; });
        std::printf("| %s | %s |", entry.name, entry.kind);
        for (const int span : kSpans) {
            const long minutes = worstMinutes(real, firstHigh->time, span);
            std::printf(" %ld h %02ld min |", minutes / 60, minutes % 60);
        }
        std::printf("\n");
    }
    return EXIT_SUCCESS;
}
