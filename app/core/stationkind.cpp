#include "app/core/stationkind.h"

#include "tides/harmonics.h"

#include <QSet>

QString StationKindText(const tides::StationInfo& station)
{
    if (station.reference) {
        return QStringLiteral("harmonic");
    }
    return QStringLiteral("offsets from ") + QString::fromStdString(station.referenceName);
}

QString StationDataKind(const tides::StationInfo& station)
{
    return tides::provenanceOf(station).gaugeAnalysis ? QStringLiteral("gauge analysis")
                                                      : QStringLiteral("published constants");
}

QString StationSourceText(const tides::StationInfo& station)
{
    const tides::Provenance provenance = tides::provenanceOf(station);
    const QString provider = QString::fromStdString(provenance.provider);
    if (provenance.gaugeAnalysis) {
        return provider + QStringLiteral(" gauge analysis");
    }
    return (provider + u' ' + QString::fromStdString(provenance.stationId)).trimmed();
}

QString StationDataText(const tides::StationInfo& station)
{
    const tides::Provenance provenance = tides::provenanceOf(station);
    const QString provider = QString::fromStdString(provenance.provider);
    const QString id = QString::fromStdString(provenance.stationId);
    if (provenance.gaugeAnalysis) {
        return QStringLiteral("Gauge analysis by %1 (station %2): not an official prediction; "
                              "compared with three national agencies' tables it differed by "
                              "6–24 min (p95) and its datum by up to 37 cm.")
            .arg(provider, id);
    }
    if (provider.isEmpty()) {
        return QStringLiteral("Harmonic constants of the file's own source.");
    }
    return QStringLiteral("%1's published constants (station %2).").arg(provider, id);
}

QStringList SourceCredits(const std::vector<tides::StationInfo>& stations)
{
    QStringList credits;
    QSet<QString> seen;
    for (const tides::StationInfo& station : stations) {
        // Debian's file has its own words in the About box.
        if (station.file == tides::Harmonics::kDefaultPath) {
            continue;
        }
        const QString provider = QString::fromStdString(tides::provenanceOf(station).provider);
        QString credit = provider.isEmpty() ? QString::fromStdString(station.source) : provider;
        if (const QString licence = QString::fromStdString(tides::licenceOf(station));
            !licence.isEmpty()) {
            credit += QStringLiteral(" (") + licence + u')';
        }
        // Notes keep their lines apart by semicolons: the credit runs up to the importer's
        // next line.
        const QString notes = QString::fromStdString(station.notes);
        const QLatin1StringView label("Attribution: ");
        if (const qsizetype at = notes.indexOf(label); at >= 0) {
            const qsizetype from = at + label.size();
            const qsizetype end = notes.indexOf(QLatin1StringView("; Imported from "), from);
            credit += QStringLiteral(": ") + notes.mid(from, end < 0 ? -1 : end - from).trimmed();
        }
        if (!credit.isEmpty() && !seen.contains(credit)) {
            seen.insert(credit);
            credits << credit;
        }
    }
    return credits;
}
