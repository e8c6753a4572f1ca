#include "app/core/unusablestation.h"

#include "app/core/quotedtext.h"

QString UnusableStationText(const tides::StationLookup& lookup, const QString& name)
{
    using Outcome = tides::StationLookup::Outcome;
    switch (lookup.outcome) {
    case Outcome::Found:
        break;
    case Outcome::NotFound:
        return QStringLiteral("no tide station matches ") + QuotedText(name);
    case Outcome::Ambiguous:
        return QStringLiteral("%1 matches %2 tide stations")
            .arg(QuotedText(name))
            .arg(lookup.matches.size());
    case Outcome::NotTide:
        return QString::fromStdString(lookup.station.name) +
               QStringLiteral(" is not a tide station (a current, or one without a reference)");
    }
    return {};
}
