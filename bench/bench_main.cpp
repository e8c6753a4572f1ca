// Runs the drawing and model benchmarks and turns their medians into rows of the benchmark
// table: goal, measured, ratio, holds, separated by tabs.

#include <QGuiApplication>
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

// A paint may cost this many fills of the same image.
constexpr double kPaintPerFill = 3.0;
// Real stations' goals, in nanoseconds.
constexpr double kStationLevelNs = 2e3;
constexpr double kStationYearNs = 20e6;
constexpr double kStationsListingNs = 50e6;
// A harmonics file not used yet costs no more than making an empty string.
constexpr double kUnusedHarmonicsNs = 1e3;

// Keeps the medians of every benchmark's time and counters, by name and arguments, while
// printing as usual.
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
            Median& median = m_medians[run.run_name.function_name + '/' + run.run_name.args];
            median.ns =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) {
                median.counters[name] = counter.value;
            }
        }
    }

    // 0 when the benchmark did not run.
    double MedianNs(const std::string& name) const
    {
        const auto found = m_medians.find(name);
        return found == m_medians.end() ? 0.0 : found->second.ns;
    }

    // 0 when the benchmark did not run or has no such counter.
    double MedianCounter(const std::string& name, const std::string& counter) const
    {
        const auto found = m_medians.find(name);
        if (found == m_medians.end()) {
            return 0.0;
        }
        const auto value = found->second.counters.find(counter);
        return value == found->second.counters.end() ? 0.0 : value->second;
    }

private:
    struct Median {
        double ns = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Median> m_medians;
};

std::string duration(double ns)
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

std::string times(double ratio)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    return text;
}

void printRow(std::FILE* out, const std::string& goal, const std::string& measured,
              const std::string& ratio, const std::string& holds)
{
    std::fprintf(out, "%s\t%s\t%s\t%s\n", goal.c_str(), measured.c_str(), ratio.c_str(),
                 holds.c_str());
}

void printRows(std::FILE* out, const MedianReporter& medians)
{
    const struct {
        const char* name;
        const char* goal;
        bool judged;
    } pictures[] = {
        {"PaintView/875/570", "view paint 875 x 570: at most 3x one fill", true},
        {"PaintView/3840/2160", "view paint 3840 x 2160: at most 3x one fill", true},
        {"MinimisedPicture/32/32", "minimised picture 32 x 32 (no goal)", false},
        {"MinimisedPicture/256/256", "minimised picture 256 x 256 (no goal)", false},
    };
    for (const auto& picture : pictures) {
        const double paint = medians.MedianNs(picture.name);
        const double fill = medians.MedianCounter(picture.name, "fill_ns");
        const double ratio = medians.MedianCounter(picture.name, "per_fill");
        if (paint <= 0 || fill <= 0) {
            continue;
        }
        printRow(out, picture.goal, duration(paint) + " (fill " + duration(fill) + ")",
                 times(ratio),
                 !picture.judged          ? "-"
                 : ratio <= kPaintPerFill ? "yes"
                                          : "no");
    }
    const double background = medians.MedianNs("ViewPart/part:0");
    const double water = medians.MedianNs("ViewPart/part:1");
    const double beach = medians.MedianNs("ViewPart/part:2");
    const double texts = medians.MedianNs("ViewPart/part:3");
    if (background > 0 && water > 0 && beach > 0 && texts > 0) {
        printRow(out, "  its parts at 875 x 570, each alone (no goal)",
                 "background " + duration(background) + ", water and arrow " + duration(water) +
                     ", sand and frame " + duration(beach) + ", texts " + duration(texts),
                 "-", "-");
    }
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
            printRow(out, entry.goal, duration(ns), "-", "-");
        }
    }
    const struct {
        const char* name;
        const char* goal;
        double limitNs;
    } stations[] = {
        {"StationLevel/", "station level: at most 2 us", kStationLevelNs},
        {"StationYearTable/", "a year's highs and lows of a station: at most 20 ms",
         kStationYearNs},
        {"StationsListing/", "--stations over the whole file: at most 50 ms of process time",
         kStationsListingNs},
        {"HarmonicsUnused/", "harmonics file not used yet: nothing read, at most 1 us",
         kUnusedHarmonicsNs},
        {"HarmonicsFirstStation/", "  the file read at its first station (no goal)", 0},
    };
    for (const auto& entry : stations) {
        const double ns = medians.MedianNs(entry.name);
        if (ns <= 0) {
            continue;
        }
        if (entry.limitNs <= 0) {
            printRow(out, entry.goal, duration(ns), "-", "-");
        } else {
            printRow(out, entry.goal, duration(ns), times(ns / entry.limitNs),
                     ns <= entry.limitNs ? "yes" : "no");
        }
    }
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
    QGuiApplication application(count, arguments.data());

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::FILE* out = rowsPath ? std::fopen(rowsPath, "w") : stdout;
    if (!out) {
        std::perror(rowsPath);
        return 1;
    }
    printRows(out, reporter);
    if (out != stdout) {
        std::fclose(out);
    }
    return 0;
}
