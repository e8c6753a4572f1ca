// Runs the drawing and model benchmarks and turns them into rows of the benchmark table:
// goal, measured, ratio (median), its spread, holds, separated by tabs.

#include "benchsetup.h"

#include <QApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace
{

// Real stations' goals, in nanoseconds.
constexpr double kStationLevelNs = 2e3;
constexpr double kStationYearNs = 20e6;
constexpr double kStationsListingNs = 50e6;
// A harmonics file not used yet costs no more than making an empty string.
constexpr double kUnusedHarmonicsNs = 1e3;
// Choosing a station.
constexpr double kFilterKeystrokeNs = 5e6;
constexpr double kNearestTwentyNs = 2e6;
constexpr double kStationDialogNs = 150e6;
constexpr double kStationMapPaintNs = 8e6;
constexpr double kStationMapStepNs = 16e6;
// The tide window's goals.
constexpr double kTideChartWeekNs = 3e6;
constexpr double kTideWindowOpenNs = 150e6;
constexpr double kTideBookYearNs = 1e9;
constexpr double kTideMonthPaintNs = 16e6;

// Keeps the median time of every benchmark, by name and arguments, while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" ||
                run.error_occurred) {
                continue;
            }
            m_medians[run.run_name.function_name + '/' + run.run_name.args] =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    // 0 when the benchmark did not run.
    double MedianNs(const std::string& name) const
    {
        const auto found = m_medians.find(name);
        return found == m_medians.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> m_medians;
};

// A benchmark's median against its limit; a limit of 0 shows the time with no goal.
struct GoalRow {
    const char* name;
    const char* goal;
    double limitNs;
};

template <std::size_t N>
void printGoalRows(std::FILE* out, const MedianReporter& medians, const GoalRow (&rows)[N])
{
    for (const GoalRow& entry : rows) {
        const double ns = medians.MedianNs(entry.name);
        if (ns <= 0) {
            continue;
        }
        if (entry.limitNs <= 0) {
            benchsetup::PrintRow(out, entry.goal, benchsetup::Duration(ns));
        } else {
            benchsetup::PrintRow(out, entry.goal, benchsetup::Duration(ns), ns / entry.limitNs,
                                 ns <= entry.limitNs ? "yes" : "no");
        }
    }
}

void printModelRows(std::FILE* out, const MedianReporter& medians)
{
    const struct {
        const char* name;
        const char* goal;
    } model[] = {
        {"Compute/", "Compute, per call (no goal)"},
        {"SetTimes/predict:0", "SetTimes(FALSE), per call (no goal)"},
        {"SetTimes/predict:1", "SetTimes(TRUE), per call (no goal)"},
    };
    for (const auto& entry : model) {
        const double ns = medians.MedianNs(entry.name);
        if (ns > 0) {
            benchsetup::PrintRow(out, entry.goal, benchsetup::Duration(ns));
        }
    }
    // A current's slacks lie between its maxima: found after them, at most as long again.
    const double currentYearNs = 2 * medians.MedianNs("StationYearTable/");
    const GoalRow stations[] = {
        {"StationLevel/", "station level: at most 2 us", kStationLevelNs},
        {"StationYearTable/", "a year's highs and lows of a station: at most 20 ms",
         kStationYearNs},
        {"CurrentYearTable/", "a year's slacks and maxima of a current: at most 2x the tides'",
         currentYearNs},
        {"StationsListing/", "--stations over the whole file: at most 50 ms of process time",
         kStationsListingNs},
        {"HarmonicsUnused/", "harmonics file not used yet: nothing read, at most 1 us",
         kUnusedHarmonicsNs},
        {"HarmonicsFirstStation/", "  the file read at its first station (no goal)", 0},
        {"TideChartWeekPaint/", "tide chart of 7 days with its marks at 1000 x 400: at most 3 ms",
         kTideChartWeekNs},
        {"TideWindowOpenAndPaint/", "tide window opened and painted, 7 days: at most 150 ms",
         kTideWindowOpenNs},
        {"TideBookYearPdf/", "tide book of 12 months computed and written as PDF: at most 1 s",
         kTideBookYearNs},
        {"TideMonthViewPaint/", "tide window's month view painted at 900 x 640: at most 16 ms",
         kTideMonthPaintNs},
        {"CurrentWindowOpenAndPaint/",
         "tide window opened on a current and painted, 7 days: at most 150 ms", kTideWindowOpenNs},
    };
    printGoalRows(out, medians, stations);
    // Against the year's highs and lows it is built on, measured in the same run.
    const double year = medians.MedianNs("StationYearTable/");
    const double windows = medians.MedianNs("StationYearLevelWindows/");
    if (year > 0 && windows > 0) {
        benchsetup::PrintRow(out,
                             "a year's level windows in daylight: at most 2x its highs and lows",
                             benchsetup::Duration(windows), windows / (2 * year),
                             windows <= 2 * year ? "yes" : "no");
    }
}

void printStationChoiceRows(std::FILE* out, const MedianReporter& medians)
{
    const GoalRow rows[] = {
        {"StationFilterKeystroke/1", "station list filtered per keystroke: at most 5 ms",
         kFilterKeystrokeNs},
        {"StationFilterKeystroke/10", "  the same over ten times the stations (no goal)", 0},
        {"NearestStations", "the 20 nearest stations: at most 2 ms", kNearestTwentyNs},
        {"StationMapPaint/1", "station map at 800 x 500, every station: at most 8 ms",
         kStationMapPaintNs},
        {"StationMapPaint/10", "  the same over ten times the stations: at most 8 ms",
         kStationMapPaintNs},
        {"StationMapStep/1/0", "station map panned a step and painted: at most 16 ms",
         kStationMapStepNs},
        {"StationMapStep/10/0", "  the same over ten times the stations: at most 16 ms",
         kStationMapStepNs},
        {"StationMapStep/1/1", "station map zoomed a step and painted: at most 16 ms",
         kStationMapStepNs},
        {"StationMapStep/10/1", "  the same over ten times the stations: at most 16 ms",
         kStationMapStepNs},
        {"StationDialogOpen/", "Station dialog open and filled, file read: at most 150 ms",
         kStationDialogNs},
    };
    printGoalRows(out, medians, rows);
}

} // namespace

// --rows=FILE sends the table rows to FILE rather than after the report on standard output.
int main(int argc, char* argv[])
{
    // Texts need fonts, hence a GUI application, but no display; the dates drawn are UTC.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    tzset();

    const char* rowsPath = nullptr;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0) {
            rowsPath = argv[i] + 7;
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }
    // The Station dialog and the tide window are measured too, so widgets are needed.
    QApplication application(count, arguments.data());

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::FILE* out = rowsPath ? std::fopen(rowsPath, "w") : stdout;
    if (!out) {
        std::perror(rowsPath);
        return 1;
    }
    PrintPictureRows(out);
    printModelRows(out, reporter);
    printStationChoiceRows(out, reporter);
    if (out != stdout) {
        std::fclose(out);
    }
    return 0;
}
