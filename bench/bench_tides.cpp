// Real stations: one level, a year's highs and lows and level windows in daylight (and of a
// current station its slacks and maxima, at most twice a year of tides), the harmonics file
// before and at its first use, and --stations over the whole file as a process of its own.

#include "tides/harmonics.h"
#include "tides/levelwindows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr const char* kSanFrancisco = "San Francisco, San Francisco Bay, California";
// 2026-12-20 00:00:00 UTC.
constexpr tides::Instant kStart{std::chrono::seconds{1797724800}};

const tides::Station& sanFrancisco()
{
    static const tides::Harmonics harmonics;
    static const tides::Station station = harmonics.station(harmonics.find(kSanFrancisco).station);
    return station;
}

void StationLevel(benchmark::State& state)
{
    const tides::Station& station = sanFrancisco();
    tides::Instant time = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(station.level(time));
        // A new moment each time, as a clock's ticks or a curve's points ask.
        time += std::chrono::seconds{37};
    }
}

void StationYearTable(benchmark::State& state)
{
    const tides::Station& station = sanFrancisco();
    tides::Instant start = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(station.extremes(start, start + std::chrono::days{365}));
        // Another window each time: the station keeps the last one's highs and lows.
        start += std::chrono::hours{1};
    }
}

// When the water is below 1 m in daylight, over a year: the highs and lows, the crossings
// between them, the year's sunrises and sunsets and their common parts.
void StationYearLevelWindows(benchmark::State& state)
{
    const tides::Station& station = sanFrancisco();
    const tides::StationInfo& info = station.info();
    tides::Instant start = kStart;
    for (auto _ : state) {
        const tides::Instant end = start + std::chrono::days{365};
        benchmark::DoNotOptimize(tides::CommonSpans(
            tides::LevelWindows(station, 1.0, tides::LevelSide::Below, start, end),
            tides::DaylightSpans(info.latitude, info.longitude, start, end)));
        start += std::chrono::hours{1};
    }
}

// Deception Pass, the strongest current of its sound and the users' first example.
void CurrentYearTable(benchmark::State& state)
{
    static const tides::Catalogue catalogue({std::string(tides::Harmonics::kDefaultPath)});
    static const tides::CurrentStation station =
        catalogue.current(catalogue.findCurrent("Deception Pass (Narrows) (Depth 47.1ft)").station);
    tides::Instant start = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(station.events(start, start + std::chrono::days{365}));
        start += std::chrono::hours{1};
    }
}

void HarmonicsUnused(benchmark::State& state)
{
    for (auto _ : state) {
        const tides::Harmonics harmonics;
        benchmark::DoNotOptimize(&harmonics);
    }
}

void HarmonicsFirstStation(benchmark::State& state)
{
    for (auto _ : state) {
        const tides::Harmonics harmonics;
        benchmark::DoNotOptimize(harmonics.station(harmonics.find(kSanFrancisco).station));
    }
}

// The program beside this benchmark's directory, as the build lays them out.
std::string executable()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    self.erase(self.find_last_of('/') == std::string::npos ? 0 : self.find_last_of('/'));
    return self.substr(0, self.find_last_of('/') + 1) + "ebbmark";
}

// The process time (user and system) of one `ebbmark --stations`, its output thrown away.
void StationsListing(benchmark::State& state)
{
    const std::string program = executable();
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            if (std::freopen("/dev/null", "w", stdout)) {
                execl(program.c_str(), program.c_str(), "--stations", static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("ebbmark --stations failed");
            break;
        }
        const auto seconds = [](const timeval& time) {
            return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
        };
        state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
    }
}

void measured(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);
}

} // namespace

BENCHMARK(StationLevel)->UseRealTime()->MinTime(0.2)->Apply(measured);
BENCHMARK(StationYearTable)->UseRealTime()->MinTime(0.2)->Apply(measured);
BENCHMARK(StationYearLevelWindows)->UseRealTime()->MinTime(0.2)->Apply(measured);
BENCHMARK(CurrentYearTable)->UseRealTime()->MinTime(0.2)->Apply(measured);
BENCHMARK(HarmonicsUnused)->UseRealTime()->MinTime(0.2)->Apply(measured);
BENCHMARK(HarmonicsFirstStation)->UseRealTime()->Iterations(10)->Apply(measured);
BENCHMARK(StationsListing)->UseManualTime()->Iterations(10)->Apply(measured);
