#include "display/tidebookpage.h"
#include "display/tidebookpaper.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace
{

const QColor kInk(0, 0, 0);
const QColor kGrey(95, 95, 95);
const QColor kRule(150, 150, 150);
const QColor kWeekend(238, 242, 248);
const QColor kToday(200, 30, 30);

// The glyph of a quarter as the chart draws it, seen from the northern hemisphere.
QString moonGlyph(TideChart::Quarter quarter)
{
    switch (quarter) {
    case TideChart::Quarter::New:
        return QStringLiteral("\u25cf");
    case TideChart::Quarter::FirstQuarter:
        return QStringLiteral("\u25d0");
    case TideChart::Quarter::Full:
        return QStringLiteral("\u25cb");
    case TideChart::Quarter::LastQuarter:
        break;
    }
    return QStringLiteral("\u25d1");
}

QString entryText(const TideBookEntry& entry)
{
    QString text = (entry.high ? QStringLiteral("H ") : QStringLiteral("L ")) + entry.time;
    if (!entry.height.isEmpty()) {
        text += u' ' + entry.height;
    }
    if (!entry.coefficient.isEmpty()) {
        text += QStringLiteral(" c") + entry.coefficient;
    }
    return text;
}

QFont fontOf(double points, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    // Unshaped, letters are never joined in a ligature, so that "fi" is found as two letters.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Draws a line of text from `top`, cut short where it would pass `width`; returns the next
// line's top.
double textLine(QPainter& painter, const QFont& font, double left, double top, double width,
                const QString& text, const QColor& colour = kInk)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(font, painter.device());
    painter.drawText(QPointF(left, top + metrics.ascent()),
                     metrics.elidedText(text, Qt::ElideRight, width));
    return top + metrics.lineSpacing();
}

// Draws `text` from `top`, its words wrapped within `width`; returns the next line's top.
double paragraph(QPainter& painter, const QFont& font, double left, double top, double width,
                 const QString& text, const QColor& colour = kInk)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QRectF room(left, top, width, 1e6);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QRectF used = painter.boundingRect(room, flags, text);
    painter.drawText(room, flags, text);
    return top + used.height();
}

// The largest size, from 8 points down to 4, at which a day's lines fit in a cell.
double cellPoints(const TideBook& book, QPaintDevice* device, QSizeF cell)
{
    qsizetype lines = 0;
    QStringList widest;
    for (const TideBookMonth& month : book.months) {
        for (const TideBookDay& day : month.days) {
            lines = std::max(lines, qsizetype(day.entries.size()));
            for (const TideBookEntry& entry : day.entries) {
                widest << entryText(entry);
            }
            widest << day.sun;
        }
    }
    // The day's number and the sun's line besides the highs and lows.
    lines += 2;
    double points = 8;
    for (; points > 4; points -= 0.25) {
        // Bold, as a high water is printed.
        const QFontMetricsF metrics(fontOf(points, true), device);
        const bool wideEnough = std::all_of(widest.begin(), widest.end(), [&](const QString& text) {
            return metrics.horizontalAdvance(text) <= cell.width() * 0.94;
        });
        if (wideEnough && metrics.lineSpacing() * (double(lines) + 0.4) <= cell.height()) {
            break;
        }
    }
    return points;
}

void paintDay(QPainter& painter, const TideBookDay& day, const QRectF& cell, double points)
{
    const double pad = cell.width() * 0.03;
    const double width = cell.width() - 2 * pad;
    const QFont plain = fontOf(points);
    const QFont bold = fontOf(points, true);
    double top = cell.top() + pad / 2;
    // The day, and the moon's quarter at the right.
    painter.setFont(bold);
    painter.setPen(kInk);
    const QFontMetricsF boldMetrics(bold, painter.device());
    const QString number = QString::number(day.date.day());
    painter.drawText(QPointF(cell.left() + pad, top + boldMetrics.ascent()), number);
    if (!day.period.isEmpty()) {
        painter.setFont(plain);
        painter.drawText(QPointF(cell.left() + pad + boldMetrics.horizontalAdvance(number + u' '),
                                 top + boldMetrics.ascent()),
                         day.period);
    }
    if (!day.moons.empty()) {
        const TideBookDay::Moon& moon = day.moons.front();
        const QString text = moonGlyph(moon.quarter) + u' ' + moon.time;
        painter.setFont(plain);
        const QFontMetricsF metrics(plain, painter.device());
        painter.drawText(QPointF(cell.right() - pad - metrics.horizontalAdvance(text),
                                 top + boldMetrics.ascent()),
                         text);
    }
    top += boldMetrics.lineSpacing();
    for (const TideBookEntry& entry : day.entries) {
        top = textLine(painter, entry.high ? bold : plain, cell.left() + pad, top, width,
                       entryText(entry));
    }
    if (!day.sun.isEmpty()) {
        const QFontMetricsF metrics(plain, painter.device());
        textLine(painter, plain, cell.left() + pad, cell.bottom() - pad / 2 - metrics.lineSpacing(),
                 width, day.sun, kGrey);
    }
}

// The month as a grid of weeks from Monday, weekend days shaded.
void paintMonth(QPainter& painter, const TideBookMonth& month, const QRectF& area, double points,
                QDate today)
{
    const int lead = month.first.dayOfWeek() - 1;
    const int weeks = (lead + int(month.days.size()) + 6) / 7;
    const QFont heading = fontOf(points, true);
    const QFontMetricsF headingMetrics(heading, painter.device());
    const double headRow = headingMetrics.lineSpacing() * 1.3;
    const double cellWidth = area.width() / 7;
    const double cellHeight = (area.height() - headRow) / weeks;
    painter.setFont(heading);
    painter.setPen(kInk);
    for (int column = 0; column < 7; ++column) {
        const QRectF head(area.left() + column * cellWidth, area.top(), cellWidth, headRow);
        painter.drawText(head, Qt::AlignCenter, QLocale::c().dayName(column + 1));
    }
    for (std::size_t i = 0; i < month.days.size(); ++i) {
        const int slot = lead + int(i);
        const QRectF cell(area.left() + (slot % 7) * cellWidth,
                          area.top() + headRow + (slot / 7) * cellHeight, cellWidth, cellHeight);
        if (slot % 7 >= 5) {
            painter.fillRect(cell, kWeekend);
        }
        painter.setPen(QPen(kRule, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell);
        paintDay(painter, month.days[i], cell, points);
        if (month.days[i].date == today) {
            painter.setPen(QPen(kToday, cellWidth * 0.02));
            painter.drawRect(cell.adjusted(1, 1, -1, -1));
        }
    }
}

// Each page: the station, where and in what its times and heights are given, where they come
// from, the month's grid and a legend.
void paintPage(QPainter& painter, const TideBook& book, const TideBookMonth& month,
               const QRectF& page, double points, QDate today)
{
    const double width = page.width();
    double top = page.top();
    top = textLine(painter, fontOf(15, true), page.left(), top, width, book.place);
    QStringList where;
    if (!book.position.isEmpty()) {
        where << book.position;
    }
    where << QStringLiteral("times in ") + book.zone << book.heights;
    top = textLine(painter, fontOf(9), page.left(), top, width,
                   where.join(QStringLiteral(" \u00b7 ")));
    top = paragraph(painter, fontOf(7.5), page.left(), top, width, book.source, kGrey);
    if (!book.licence.isEmpty()) {
        top = paragraph(painter, fontOf(7.5), page.left(), top, width,
                        QStringLiteral("Licence of the station's data: ") + book.licence, kGrey);
    }
    top += page.height() * 0.008;
    top = textLine(painter, fontOf(13, true), page.left(), top, width, month.name);

    // Only a station gives a place on Earth, hence heights and the sun.
    const bool station = !book.position.isEmpty();
    QStringList legend{
        QStringLiteral("H high water (bold), L low water, at the %1 given; times in ")
            .arg(station ? QStringLiteral("time and height") : QStringLiteral("time")) +
        book.zone + QStringLiteral(", on the clock of the day.")};
    if (station) {
        legend << QStringLiteral("\u2191 sunrise, \u2193 sunset. Moon: \u25cf new, \u25d0 first "
                                 "quarter, \u25cb full, \u25d1 last quarter, at its time.");
    } else {
        legend << QStringLiteral("Moon: \u25cf new, \u25d0 first quarter, \u25cb full, \u25d1 last "
                                 "quarter, at its time.");
    }
    const bool coefficients =
        std::any_of(month.days.begin(), month.days.end(), [](const TideBookDay& day) {
            return std::any_of(
                day.entries.begin(), day.entries.end(),
                [](const TideBookEntry& entry) { return !entry.coefficient.isEmpty(); });
        });
    if (coefficients) {
        legend << QStringLiteral("c95: the French tide coefficient of the high water, from 20 "
                                 "(smallest neap tide) to 120 (largest spring tide).");
    }
    if (station) {
        legend << QStringLiteral("Spring, Neap: the day a spring or neap tide peaks.");
    }
    for (const QString& change : month.clockChanges) {
        legend << change + u'.';
    }
    legend << QStringLiteral("Predictions, not observations: weather changes the water.");
    const QFont legendFont = fontOf(7.5);
    const double legendHeight =
        QFontMetricsF(legendFont, painter.device()).lineSpacing() * (double(legend.size()) + 0.5);
    const QRectF grid(page.left(), top + page.height() * 0.005, width,
                      page.bottom() - legendHeight - top - page.height() * 0.005);
    paintMonth(painter, month, grid, points, today);
    double legendTop = grid.bottom() + page.height() * 0.006;
    for (const QString& line : legend) {
        legendTop = paragraph(painter, legendFont, page.left(), legendTop, width, line);
    }
}

} // namespace

QPageSize::PageSizeId TideBookPaper(const QLocale& locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                   : QPageSize::A4;
}

double TideBookPoints(const TideBook& book, QPaintDevice* device, QSizeF page)
{
    // A cell of the tallest month, six weeks under the page's heading.
    return cellPoints(book, device, QSizeF(page.width() / 7, page.height() * 0.12));
}

void PaintTideBookPage(QPainter& painter, const QRectF& page, const TideBook& book,
                       const TideBookMonth& month, double points, QDate today)
{
    painter.save();
    paintPage(painter, book, month, page, points, today);
    painter.restore();
}
