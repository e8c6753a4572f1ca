// The tide window's costs: the week's chart with its marks painted at 1000 x 400, and the
// window opened and painted whole, its week computed from a real station (or a current).

#include "benchsetup.h"

#include "app/cli/tidedayschart.h"
#include "app/core/tidedays.h"
#include "app/window/tidewindow.h"
#include "display/tidechart.h"
#include "tides/harmonics.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <benchmark/benchmark.h>

namespace
{

const tides::Station& sanFrancisco()
{
    static const tides::Harmonics harmonics;
    static const tides::Station station =
        harmonics.station(harmonics.find("San Francisco, San Francisco Bay, California").station);
    return station;
}

void TideChartWeekPaint(benchmark::State& state)
{
    benchsetup::presentModeAtMidTide();
    const CTime now = CTime::GetCurrentTime();
    const TideDays days =
        ComputeTideDays(theTideClock, &sanFrancisco(), DayOf(now, TideZone(&sanFrancisco())), 7,
                        HeightUnits::Metres);
    const TideChart chart = MakeTideChart(days, now, QStringLiteral("Now"));
    QImage image(1000, 400, QImage::Format_ARGB32_Premultiplied);
    const QPalette palette = QApplication::palette();
    for (auto _ : state) {
        QPainter painter(&image);
        PaintTideChart(painter, image.rect(), chart, palette);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
}

void TideWindowOpenAndPaint(benchmark::State& state)
{
    benchsetup::presentModeAtMidTide();
    sanFrancisco();
    for (auto _ : state) {
        TideWindow window([] { return &sanFrancisco(); }, [] { return HeightUnits::Metres; });
        window.SetDayCount(7);
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// As the Station dialog opens it: the window first on the tides, then on the current.
void CurrentWindowOpenAndPaint(benchmark::State& state)
{
    benchsetup::presentModeAtMidTide();
    static const tides::Catalogue catalogue({std::string(tides::Harmonics::kDefaultPath)});
    static const tides::CurrentStation current =
        catalogue.current(catalogue.findCurrent("Deception Pass (Narrows) (Depth 47.1ft)").station);
    sanFrancisco();
    for (auto _ : state) {
        TideWindow window([] { return &sanFrancisco(); }, [] { return HeightUnits::Metres; });
        window.SetDayCount(7);
        window.ShowCurrent(current);
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(TideChartWeekPaint)
    ->UseRealTime()
    ->MinTime(0.2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(TideWindowOpenAndPaint)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(CurrentWindowOpenAndPaint)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kNanosecond);
