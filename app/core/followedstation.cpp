#include "app/core/followedstation.h"

#include "app/core/quotedtext.h"
#include "app/core/storedreference.h"
#include "app/core/unusablestation.h"

#include "model/tideclock.h"
#include "tides/harmonics.h"

#include <QString>

#include <exception>

std::unique_ptr<StationTideSource> LoadTideRecord(const CProfile& profile, CTideClock& clock,
                                                  QString* problem, QString* stationProblem)
{
    const std::string name = LoadReference(profile, clock, problem);
    clock.m_pSource = nullptr;
    if (name.empty()) {
        // Nothing of the harmonics file is touched for the one-tide model.
        return nullptr;
    }
    const auto unused = [&](const QString& reason) {
        if (stationProblem) {
            *stationProblem = reason;
        }
        return nullptr;
    };
    std::unique_ptr<StationTideSource> station;
    try {
        const tides::Harmonics harmonics;
        const tides::StationLookup lookup = harmonics.find(name);
        if (lookup.outcome != tides::StationLookup::Outcome::Found) {
            return unused(UnusableStationText(lookup, QString::fromStdString(name)));
        }
        station = std::make_unique<StationTideSource>(harmonics.station(lookup.station));
    } catch (const std::exception& error) {
        // A station that cannot be read leaves the clock to the stored reference.
        return unused(QuotedText(QString::fromStdString(name)) +
                      QStringLiteral(" cannot be read: ") + QString::fromUtf8(error.what()));
    }
    clock.m_pSource = station.get();
    clock.m_strPlace = tides::placeOfStation(station->station().info().name);
    return station;
}
