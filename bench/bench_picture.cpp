// The cost of painting, judged against one fill of the same image: the least any paint of
// it can cost. The image has the format of the window's real backing store under X11
// (ARGB32_Premultiplied), and fills and paints alternate in short runs, so that both meet the
// same moods of a shared machine; each pair of runs gives one ratio, and the table shows
// their median with the lowest and the highest.

#include "benchsetup.h"

#include "display/beach.h"
#include "display/tideclockdraw.h"
#include "display/tidepicture.h"
#include "platform/qtdc.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace
{

constexpr QImage::Format kBackingStoreFormat = QImage::Format_ARGB32_Premultiplied;
void fill(QImage& image)
{
    image.fill(Qt::white);
    benchmark::DoNotOptimize(image.constBits());
    benchmark::ClobberMemory();
}

// A clock that moves on by one repaint period at each reading, within the hour after kNow:
// each paint then shows another minute, as each timer tick does.
std::int64_t tickingClock()
{
    static int tick = 0;
    tick = (tick + 1) % 60;
    return benchsetup::kNow + tick * 59;
}

// As the view paints itself: a painter begun on the device, then the whole picture, the texts
// that did not change kept from the paint before. On a timer tick the picture is a minute on;
// otherwise (uncovered, restored) the same.
// One image for each size, painted by every benchmark of that size: where the buffer of a new
// image lands in memory alone moves a fill of 875 x 570 between 28 and 40 us.
QImage& backingStore(QSize size)
{
    static std::map<std::pair<int, int>, QImage> images;
    QImage& image = images[{size.width(), size.height()}];
    if (image.isNull()) {
        image = QImage(size, kBackingStoreFormat);
    }
    return image;
}

benchsetup::Comparison viewAgainstFill(QSize size, bool tick)
{
    benchsetup::presentModeAtMidTide();
    if (tick) {
        CTime::SetClock(tickingClock);
    }
    QImage& image = backingStore(size);
    const QPalette palette = QGuiApplication::palette();
    CQtTextCache texts;
    return benchsetup::Alternate([&image] { fill(image); },
                                 [&] {
                                     QPainter painter(&image);
                                     PaintClockPicture(theTideClock, painter, size, palette,
                                                       &texts);
                                     painter.end();
                                     benchmark::DoNotOptimize(image.constBits());
                                     benchmark::ClobberMemory();
                                 });
}

// One part of the view's paint at 875 x 570 alone, to show where the time of the whole goes.
enum class Part { Background, WaterAndArrow, SandAndFrame, Texts };

benchsetup::Comparison partAgainstFill(Part part)
{
    benchsetup::presentModeAtMidTide();
    QImage& image = backingStore(QSize(875, 570));
    const QPalette palette = QGuiApplication::palette();
    CQtTextCache texts;
    return benchsetup::Alternate([&image] { fill(image); },
                                 [&] {
                                     QPainter painter(&image);
                                     CQtDC dc(painter, palette.color(QPalette::Text), &texts);
                                     dc.SetMapMode(MM_ANISOTROPIC);
                                     dc.SetViewportExt(image.width(), image.height());
                                     dc.SetWindowExt(875, 570);
                                     switch (part) {
                                     case Part::Background:
                                         painter.fillRect(image.rect(), Qt::white);
                                         break;
                                     case Part::WaterAndArrow:
                                         DrawWater(theTideClock, &dc);
                                         break;
                                     case Part::SandAndFrame:
                                         CBeach().Draw(&dc);
                                         break;
                                     case Part::Texts:
                                         DrawLabels(theTideClock, &dc);
                                         break;
                                     }
                                     painter.end();
                                     benchmark::DoNotOptimize(image.constBits());
                                 });
}

benchsetup::Comparison minimisedAgainstFill(QSize size)
{
    benchsetup::presentModeAtMidTide();
    QImage image(size, kBackingStoreFormat);
    return benchsetup::Alternate([&image] { fill(image); },
                                 [size] {
                                     QImage picture = RenderMinimisedPicture(theTideClock, size);
                                     benchmark::DoNotOptimize(picture.constBits());
                                 });
}

} // namespace

void PrintPictureRows(std::FILE* out)
{
    using benchsetup::PrintRow;
    const struct {
        QSize size;
        bool tick;
        const char* what;
    } paints[] = {
        {QSize(875, 570), true, "on a timer tick"},
        {QSize(875, 570), false, "the same minute again"},
        {QSize(3840, 2160), true, "on a timer tick"},
    };
    for (const auto& [size, tick, what] : paints) {
        const benchsetup::Comparison paint = viewAgainstFill(size, tick);
        PrintRow(out,
                 "view paint " + std::to_string(size.width()) + " x " +
                     std::to_string(size.height()) + " " + what + " against one fill (no goal)",
                 benchsetup::Duration(paint.bNs) + " (fill " + benchsetup::Duration(paint.aNs) +
                     ")",
                 paint.ratio, "-");
    }
    const struct {
        Part part;
        const char* name;
    } parts[] = {
        {Part::Background, "  its parts at 875 x 570, each alone: the background"},
        {Part::WaterAndArrow, "  water and arrow"},
        {Part::SandAndFrame, "  sand and frame"},
        {Part::Texts, "  texts"},
    };
    for (const auto& [part, name] : parts) {
        const benchsetup::Comparison alone = partAgainstFill(part);
        PrintRow(out, std::string(name) + " (no goal)", benchsetup::Duration(alone.bNs),
                 alone.ratio, "-");
    }
    for (const int side : {32, 256}) {
        const benchsetup::Comparison picture = minimisedAgainstFill(QSize(side, side));
        PrintRow(out,
                 "minimised picture " + std::to_string(side) + " x " + std::to_string(side) +
                     " (no goal)",
                 benchsetup::Duration(picture.bNs) + " (fill " + benchsetup::Duration(picture.aNs) +
                     ")",
                 picture.ratio, "-");
    }
}
