#include "app/core/followedstation.h"

#include "app/core/logging.h"
#include "app/core/quotedtext.h"
#include "app/core/settings.h"
#include "app/core/unusablestation.h"

#include "model/tideclock.h"
#include "tides/harmonics.h"
#include "tides/texts.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <exception>

namespace
{

// As far around the present as the clock looks for the neighbouring highs and lows.
constexpr std::chrono::hours kAroundNow{48};

// Each file that cannot be used is named once in a run, however often the settings reload.
void logUnusableFiles(const tides::Catalogue& catalogue)
{
    static QSet<QString> logged;
    for (const std::string& problem : catalogue.problems()) {
        const QString text = QString::fromStdString(tides::shownText(problem));
        if (!logged.contains(text)) {
            logged.insert(text);
            qCWarning(lcStations).noquote() << text;
        }
    }
}

} // namespace

TideRecordLoad LoadTideRecord(const Settings& settings, CTideClock& clock)
{
    TideRecordLoad load;
    SetReference(clock, settings.tide.reference);
    const StoredStation& stored = settings.tide.station;
    const std::string& name = stored.name;
    clock.m_pSource = nullptr;
    if (name.empty()) {
        // Nothing of the harmonics files is touched for the one-tide model.
        return load;
    }
    const auto unused = [&](const QString& reason) {
        load.stationProblem = reason;
        return std::move(load);
    };
    const QString quotedName = QuotedText(QString::fromStdString(name));
    std::unique_ptr<StationTideSource> station;
    try {
        const tides::Catalogue catalogue;
        const tides::StationLookup lookup = catalogue.findFollowed(name, stored.key);
        logUnusableFiles(catalogue);
        if (lookup.outcome != tides::StationLookup::Outcome::Found) {
            return unused(UnusableStationText(lookup, QString::fromStdString(name)));
        }
        station = std::make_unique<StationTideSource>(catalogue.station(lookup.station));
    } catch (const std::exception& error) {
        // A station that cannot be read leaves the clock to the stored reference.
        return unused(quotedName + QStringLiteral(" cannot be read: ") +
                      QString::fromStdString(tides::shownText(error.what())));
    }
    const tides::Instant now = ToInstant(CTime::GetCurrentTime());
    if (!station->station().covers(now - kAroundNow, now + kAroundNow)) {
        return unused(quotedName + QStringLiteral(" cannot be used now: ") +
                      QString::fromStdString(station->station().yearsCovered()));
    }
    const tides::StationInfo& info = station->station().info();
    load.followedName = tides::nameAnswering(info, name);
    if (tides::foldedText(load.followedName) != tides::foldedText(name)) {
        load.stationNote =
            QStringLiteral("%1 is now %2 (%3 station %4)")
                .arg(quotedName, QuotedText(QString::fromStdString(load.followedName)),
                     QString::fromStdString(info.agency), QString::fromStdString(info.stationId));
    }
    clock.m_pSource = station.get();
    clock.m_strPlace = tides::placeOfStation(load.followedName);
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
