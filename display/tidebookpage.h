#pragma once

#include "display/tidechart.h"

#include <QDate>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QPaintDevice;
class QPainter;
class QRectF;

// The tide book: whole months of highs and lows, a month a page, in the station's zone (the
// user's own for the one-tide model), its texts already formatted; as --pdf writes it, the
// tide window shows and prints it.

// A high or low water as the book shows it, its time in the clock format the user chose.
struct TideBookEntry {
    bool high = true;
    QString time;
    QString height;      // empty on the one-tide model
    QString coefficient; // a high's French coefficient, e.g. "95"; empty elsewhere
};

struct TideBookDay {
    QDate date;
    std::vector<TideBookEntry> entries;
    QString sun; // e.g. "↑7:21 AM ↓4:53 PM", "Sun down all day"; empty without a station
    // The moon's quarters that day: which, its time, and both in words ("Full moon 5:28 PM").
    struct Moon {
        TideChart::Quarter quarter = TideChart::Quarter::New;
        QString time;
        QString label;
    };
    std::vector<Moon> moons;
    QString period; // "Spring" or "Neap" on the day a spring or neap tide peaks; else empty
};

struct TideBookMonth {
    QDate first;  // the month's first day
    QString name; // e.g. "January 2027"
    std::vector<TideBookDay> days;
    // The month's changes of the zone's offset, e.g. "Sun 03-28: clocks go forward, CET to
    // CEST".
    QStringList clockChanges;
};

struct TideBook {
    QString place;    // the station's full name, or the stored place
    QString position; // e.g. "48°22.9'N 4°29.7'W"; empty for the one-tide model
    QString zone;     // e.g. "Europe/Paris"
    QString heights;  // e.g. "heights in metres above Lowest Astronomical Tide"
    QString source;   // where the times and heights come from, in a sentence
    QString licence;  // as the station's record gives it; may be empty
    std::vector<TideBookMonth> months;
};

// The size of the days' texts, in points, at which every day of the book fits its cell on a
// page of `page` (in `device`'s units): one size for every page, so that the months look alike.
double TideBookPoints(const TideBook& book, QPaintDevice* device, QSizeF page);

// Paints a month's page into `page`, black on white: the station, where and in what its times
// and heights are given, where they come from, the month's grid (`today` marked) and a legend.
void PaintTideBookPage(QPainter& painter, const QRectF& page, const TideBook& book,
                       const TideBookMonth& month, double points, QDate today = {});
