#include "app/core/stationkind.h"

QString StationKindText(const tides::StationInfo& station)
{
    if (station.reference) {
        return QStringLiteral("harmonic");
    }
    return QStringLiteral("offsets from ") + QString::fromStdString(station.referenceName);
}
