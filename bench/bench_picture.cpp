// The cost of painting: one whole paint of the clock view into an image, against one fill of
// the same image, which is the least any paint of it can cost. Each iteration times a fill
// and then the paint, so both are measured under the same conditions of the machine; the
// benchmark's time is the paint's, and its counters give the fill and the median ratio.

#include "benchsetup.h"

#include "display/beach.h"
#include "display/tidepicture.h"
#include "platform/qtdc.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

const QColor kBackground(Qt::white);

double nanosecondsBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::nano>(end - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Runs `paint` as the timed work of every iteration after timing `fills` fills of `image`.
template <typename Paint> void againstFill(benchmark::State& state, QImage& image, Paint paint)
{
    // A fill of an icon takes less time than reading the clock: time several together.
    const int fills = std::max(1, 100000 / int(image.width() * image.height()));
    std::vector<double> ratios;
    double fillTotal = 0;
    // The first paint loads the fonts, once per process: part of start-up, measured apart.
    paint();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < fills; ++i) {
            image.fill(kBackground);
            benchmark::DoNotOptimize(image.constBits());
            benchmark::ClobberMemory();
        }
        const Clock::time_point filled = Clock::now();
        paint();
        const Clock::time_point painted = Clock::now();
        const double fill = nanosecondsBetween(start, filled) / fills;
        const double picture = nanosecondsBetween(filled, painted);
        state.SetIterationTime(picture * 1e-9);
        fillTotal += fill;
        ratios.push_back(picture / fill);
    }
    state.counters["fill_ns"] = fillTotal / double(state.iterations());
    state.counters["per_fill"] = median(ratios);
}

// As the view paints itself: a painter begun on the device, background, scene and texts.
void PaintView(benchmark::State& state)
{
    benchsetup::presentModeAtMidTide();
    QImage image(int(state.range(0)), int(state.range(1)), QImage::Format_RGB32);
    againstFill(state, image, [&image] {
        QPainter painter(&image);
        PaintClockPicture(painter, image.size(), QGuiApplication::palette());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    });
}

// One part of the view's paint at 875 x 570, to show where the time of the whole goes:
// 0 the background, 1 the water and the arrow, 2 the sand and the frame, 3 the texts.
void ViewPart(benchmark::State& state)
{
    benchsetup::presentModeAtMidTide();
    QImage image(875, 570, QImage::Format_RGB32);
    const auto paintPart = [&image, part = state.range(0)] {
        QPainter painter(&image);
        CQtDC dc(painter);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetViewportExt(image.width(), image.height());
        dc.SetWindowExt(875, 570);
        switch (part) {
        case 0:
            painter.fillRect(image.rect(), kBackground);
            break;
        case 1:
            theTideClock.DrawWater(&dc);
            break;
        case 2:
            CBeach().Draw(&dc);
            break;
        default:
            theTideClock.DrawLabels(&dc);
            break;
        }
    };
    paintPart();
    for (auto _ : state) {
        paintPart();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
}

void MinimisedPicture(benchmark::State& state)
{
    benchsetup::presentModeAtMidTide();
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    againstFill(state, image, [size] {
        QImage picture = RenderMinimisedPicture(size);
        benchmark::DoNotOptimize(picture.constBits());
    });
}

} // namespace

BENCHMARK(PaintView)
    ->Args({875, 570})
    ->Args({3840, 2160})
    ->UseManualTime()
    ->Apply(benchsetup::measured);
BENCHMARK(ViewPart)->ArgName("part")->DenseRange(0, 3)->UseRealTime()->Apply(benchsetup::measured);
BENCHMARK(MinimisedPicture)
    ->Args({32, 32})
    ->Args({256, 256})
    ->UseManualTime()
    ->Apply(benchsetup::measured);
