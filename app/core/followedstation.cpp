#include "app/core/followedstation.h"

#include "app/core/quotedtext.h"
#include "app/core/storedreference.h"
#include "app/core/unusablestation.h"

#include "model/tideclock.h"
#include "tides/harmonics.h"

#include <QString>

#include <exception>

TideRecordLoad LoadTideRecord(const CProfile& profile, CTideClock& clock)
{
    TideRecordLoad load;
    const std::string name = LoadReference(profile, clock, &load.settingsProblem);
    clock.m_pSource = nullptr;
    if (name.empty()) {
        // Nothing of the harmonics file is touched for the one-tide model.
        return load;
    }
    const auto unused = [&](const QString& reason) {
        load.stationProblem = reason;
        return std::move(load);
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
    load.station = std::move(station);
    return load;
}

QString SettingsProblemReport(const QString& path, const QString& problem)
{
    return QStringLiteral("cannot read the settings file %1: %2; the default reference is used")
        .arg(path, problem);
}

QString StationProblemReport(const QString& problem)
{
    return QStringLiteral("cannot follow the station named in the settings file: %1; the "
                          "stored reference is used")
        .arg(problem);
}
