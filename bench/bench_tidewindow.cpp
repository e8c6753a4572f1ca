// The tide window's costs: the week's chart with its marks painted at 1000 x 400, and the
// window opened and painted whole, its week computed from a real station (or a current); the
// tide book: a year of a real station computed and written as PDF, and a month painted as the
// month view shows it.

#include "benchsetup.h"

#include "app/cli/tidebook.h"
#include "app/cli/tidedayschart.h"
#include "app/core/tidedays.h"
#include "app/picture/tidebookpdf.h"
#include "app/window/tidewindow.h"
#include "display/tidechart.h"
#include "display/tidemonthview.h"
#include "tides/harmonics.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// Both statics are built on the first call and live until the program exits, so the address given
// to the window stays valid.
const tides::Station& sanFrancisco()
{
    static const tides::Harmonics harmonics;
    static const tides::Station station =
        harmonics.station(harmonics.find("San Francisco, San Francisco Bay, California").station);
    return station;
}

void TideChartWeekPaint(benchmark::State& state)
{
    // Stops the clock before the current time is read, so that every run charts the same seven
    // days.
    benchsetup::presentModeAtMidTide();
    const CTime now = CTime::GetCurrentTime();
    const TideDays days =
        ComputeTideDays(theTideClock, &sanFrancisco(), DayOf(now, TideZone(&sanFrancisco())), 7,
                        HeightUnits::Metres);
    const TideChart chart = MakeTideChart(days, now, QStringLiteral("Now"));
    QImage image(1000, 400, QImage::Format_ARGB32_Premultiplied);
    const QPalette palette = QApplication::palette();
    // Days, chart and image are made once outside the loop: only painting is timed, each pass over
    // the last one's pixels.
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

void TideBookYearPdf(benchmark::State& state)
{
    benchsetup::presentModeAtMidTide();
    sanFrancisco();
    const QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("year.pdf"));
    for (auto _ : state) {
        const TideBook book =
            MakeTideBook(theTideClock, &sanFrancisco(), QDate(2027, 1, 1), 12, HeightUnits::Metres);
        if (!WriteTideBookPdf(path, book).isEmpty()) {
            state.SkipWithError("the PDF was not written");
        }
    }
}

void TideMonthViewPaint(benchmark::State& state)
{
    benchsetup::presentModeAtMidTide();
    TideMonthView view;
    view.resize(view.sizeHint());
    view.setBook(
        MakeTideBook(theTideClock, &sanFrancisco(), QDate(2027, 1, 1), 1, HeightUnits::Metres),
        QDate(2027, 1, 15));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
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
BENCHMARK(TideBookYearPdf)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(TideMonthViewPaint)
    ->UseRealTime()
    ->MinTime(0.2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(CurrentWindowOpenAndPaint)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kNanosecond);
