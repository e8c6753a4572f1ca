#include "app/import/stationimport.h"

#include "tides/harmonics.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <set>

namespace
{

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
// NOAA's stations carry the agency name Debian's file gives them, so a program reading both
// files can tell they are the same station.
const QString kNoaaContext = QStringLiteral("NOS");

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString datumName(const QString& abbreviation)
{
    static const std::map<QString, QString> kNames = {
        {QStringLiteral("MLLW"), QStringLiteral("Mean Lower Low Water")},
        {QStringLiteral("LAT"), QStringLiteral("Lowest Astronomical Tide")},
        {QStringLiteral("MSL"), QStringLiteral("Mean Sea Level")},
        {QStringLiteral("MLWS"), QStringLiteral("Mean Low Water Springs")},
        {QStringLiteral("MLW"), QStringLiteral("Mean Low Water")},
        {QStringLiteral("LLWLT"), QStringLiteral("Lower Low Water, Large Tide")},
        {QStringLiteral("NLLW"), QStringLiteral("Nearly Lowest Low Water")},
        {QStringLiteral("CD"), QStringLiteral("Chart Datum")},
        {QStringLiteral("STND"), QStringLiteral("Station Datum")},
    };
    const auto found = kNames.find(abbreviation);
    return found == kNames.end() ? abbreviation : found->second;
}

QString restrictionOf(const QString& licence)
{
    if (licence == u"public domain") {
        return QStringLiteral("Public domain");
    }
    if (licence == u"cc-by-4.0") {
        return QStringLiteral("CC BY 4.0");
    }
    if (licence == u"cc-by-nc-4.0") {
        return QStringLiteral("CC BY-NC 4.0, non-commercial");
    }
    return licence.left(static_cast<qsizetype>(tides::TcdLimits::kRestriction));
}

// A zone whose name fits the file: the zone itself, a zone of the system's zone files with
// the same rules, or, for a zone that keeps one offset from now on, the fixed zone of it.
std::optional<QString> fittingZone(const QString& zone, QString* remark)
{
    const qsizetype longest = static_cast<qsizetype>(tides::TcdLimits::kTimeZone) - 1;
    if (zone.size() <= longest) {
        return zone;
    }
    const QString zoneinfo = QStringLiteral("/usr/share/zoneinfo");
    QFile file(zoneinfo + u'/' + zone);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray rules = file.readAll();
        QDirIterator files(zoneinfo, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString name = path.mid(zoneinfo.size() + 1);
            if (name.size() > longest || QFileInfo(path).size() != rules.size()) {
                continue;
            }
            QFile other(path);
            if (other.open(QIODevice::ReadOnly) && other.readAll() == rules) {
                *remark = QStringLiteral("Times in the zone %1, which has the rules of %2: "
                                         "the file holds no zone name that long.")
                              .arg(name, zone);
                return name;
            }
        }
    }
    const QTimeZone rules(zone.toUtf8());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Qt may give a transition to the same offset (at the end of 32-bit time): no change.
    const QTimeZone::OffsetData next = rules.nextTransition(now);
    if (rules.isValid() &&
        (!next.atUtc.isValid() || next.offsetFromUtc == rules.offsetFromUtc(now))) {
        const int hours = rules.offsetFromUtc(now) / 3600;
        if (rules.offsetFromUtc(now) % 3600 == 0) {
            // Etc/GMT+3 is three hours behind UTC.
            const QString fixed = QStringLiteral("Etc/GMT") + (hours <= 0 ? u'+' : u'-') +
                                  QString::number(std::abs(hours));
            *remark = QStringLiteral("Times in %1, the offset %2 keeps from now on: the file "
                                     "holds no zone name that long.")
                          .arg(fixed, zone);
            return fixed;
        }
    }
    return std::nullopt;
}

struct Source {
    QJsonObject station;
    QString id;
    QString name;
    bool reference = true;
};

QString fullName(const QJsonObject& station)
{
    QStringList parts;
    for (const char* key : {"name", "region", "country"}) {
        const QString part = station.value(QLatin1String(key)).toString().trimmed();
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QStringLiteral(", "));
}

// The short name of a station's source: "NOAA", "TICON-4", "Kartverket".
QString providerOf(const QJsonObject& station)
{
    const QString name = station.value(u"source").toObject().value(u"name").toString();
    if (name.contains(QStringLiteral("National Oceanic"))) {
        return QStringLiteral("NOAA");
    }
    return name.section(QStringLiteral(" / "), 0, 0).trimmed();
}

bool isGaugeAnalysis(const QJsonObject& station)
{
    return station.value(u"source").toObject().value(u"name").toString().startsWith(u"TICON");
}

// Which of several records of one place is shown first: an agency's own harmonic record, then
// one derived from it by offsets, then an analysis of gauge records; then the database's score.
int rankOf(const Source& source)
{
    if (isGaugeAnalysis(source.station)) {
        return 2;
    }
    return source.reference ? 0 : 1;
}

// What marks a record that shares its name with a better one: "gauge analysis, TICON-4",
// "offsets, NOAA", "NOAA station 9414806".
QString markOf(const Source& source)
{
    const QString provider = providerOf(source.station);
    if (isGaugeAnalysis(source.station)) {
        return QStringLiteral("gauge analysis, ") + provider;
    }
    if (!source.reference) {
        return QStringLiteral("offsets, ") + provider;
    }
    return QStringLiteral("%1 station %2")
        .arg(provider, source.station.value(u"source").toObject().value(u"id").toString());
}

// Names every station once: a NOAA station the name `known` gives it, else the database's;
// a name several stations share goes to the best ranked, the others marked with their source.
void nameStations(std::vector<Source>& sources, const KnownNames& known)
{
    std::vector<std::size_t> order(sources.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rankOf(sources[a]) != rankOf(sources[b])) {
            return rankOf(sources[a]) < rankOf(sources[b]);
        }
        return sources[a].station.value(u"score").toDouble() >
               sources[b].station.value(u"score").toDouble();
    });
    std::set<QString> taken;
    const qsizetype longest = static_cast<qsizetype>(tides::TcdLimits::kName);
    const auto marked = [&](const QString& full, const QString& mark) {
        const QString suffix = QStringLiteral(" (%1)").arg(mark);
        return full.left(longest - suffix.size()) + suffix;
    };
    for (const std::size_t i : order) {
        QString full = fullName(sources[i].station);
        if (providerOf(sources[i].station) == u"NOAA") {
            const auto name =
                known.find(sources[i].station.value(u"source").toObject().value(u"id").toString());
            if (name != known.end() && !taken.count(name->second.toLower())) {
                full = name->second;
            }
        }
        QString name = full.left(longest);
        if (taken.count(name.toLower())) {
            name = marked(full, markOf(sources[i]));
        }
        for (int copy = 2; taken.count(name.toLower()); ++copy) {
            name = marked(full, QStringLiteral("%1, %2").arg(markOf(sources[i])).arg(copy));
        }
        taken.insert(name.toLower());
        sources[i].name = name;
    }
}

QString notesOf(const QJsonObject& station, const StationImport& file, const QString& predictor,
                const QStringList& remarks)
{
    const QJsonObject source = station.value(u"source").toObject();
    const QJsonObject licence = station.value(u"license").toObject();
    QStringList lines;
    lines << QStringLiteral("Source: %1, station %2: %3")
                 .arg(source.value(u"name").toString(), source.value(u"id").toString(),
                      source.value(u"url").toString());
    QString licenceLine =
        QStringLiteral("Licence: %1: %2")
            .arg(licence.value(u"type").toString(), licence.value(u"url").toString());
    if (!licence.value(u"commercial_use").toBool(true)) {
        licenceLine += QStringLiteral(" (no commercial use)");
    }
    if (const QString notes = licence.value(u"notes").toString(); !notes.isEmpty()) {
        licenceLine += QStringLiteral(". ") + notes;
    }
    lines << licenceLine;
    if (const QString attribution = station.value(u"attribution").toString();
        !attribution.isEmpty()) {
        lines << QStringLiteral("Attribution: ") + attribution;
    }
    lines << QStringLiteral("Imported from %1 %2 (station %3), with the constituent tables of %4.")
                 .arg(file.database, file.version, station.value(u"id").toString(), predictor);
    lines << remarks;
    return lines.join(u'\n');
}

void leaveOut(ImportReport& report, const QJsonObject& station, const QString& reason)
{
    report.leftOut << QStringLiteral("%1 (%2): %3")
                          .arg(station.value(u"id").toString(), fullName(station), reason);
    ++report.leftOutCount[reason];
}

std::vector<tides::ConstituentTable> tablesOf(const QJsonArray& constituents,
                                              std::map<QString, std::size_t>& byName)
{
    std::vector<tides::ConstituentTable> tables;
    for (const QJsonValue& value : constituents) {
        const QJsonObject constituent = value.toObject();
        tides::ConstituentTable table;
        table.name = utf8(constituent.value(u"name").toString());
        table.speed = constituent.value(u"speed").toDouble();
        for (const QJsonValue& year : constituent.value(u"equilibrium").toArray()) {
            table.equilibrium.push_back(static_cast<float>(year.toDouble()));
        }
        for (const QJsonValue& year : constituent.value(u"node_factor").toArray()) {
            table.nodeFactor.push_back(static_cast<float>(year.toDouble()));
        }
        for (const QJsonValue& alias : constituent.value(u"aliases").toArray()) {
            byName[alias.toString()] = tables.size();
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

} // namespace

QString ImportReport::summary() const
{
    QStringList lines;
    lines << QStringLiteral("%1 tide stations: %2 reference, %3 subordinate.")
                 .arg(references + subordinates)
                 .arg(references)
                 .arg(subordinates);
    QStringList licenceCounts;
    for (const auto& [licence, count] : licences) {
        licenceCounts << QStringLiteral("%1 %2").arg(count).arg(licence);
    }
    lines << QStringLiteral("Licences: ") + licenceCounts.join(QStringLiteral(", ")) + u'.';
    if (!leftOutCount.empty()) {
        lines << QStringLiteral("Left out:");
        for (const auto& [reason, count] : leftOutCount) {
            lines << QStringLiteral("  %1 %2").arg(count).arg(reason);
        }
    }
    if (currents > 0) {
        lines << QStringLiteral("Not read: %1 current stations (only tides are predicted).")
                     .arg(currents);
    }
    for (const QString& remark : remarks) {
        lines << remark;
    }
    return lines.join(u'\n') + u'\n';
}

QString StationImport::fileName() const
{
    return QStringLiteral("tide-database-%1.tcd").arg(version);
}

QString StationImport::reportText() const
{
    QString text = QStringLiteral("%1 %2\n\n").arg(database, version) + report.summary();
    text += QStringLiteral("\nStations (database id, name in the file):\n");
    for (std::size_t i = 0; i < records.size(); ++i) {
        text += ids[static_cast<qsizetype>(i)] + u'\t' + QString::fromStdString(records[i].name) +
                u'\n';
    }
    if (!report.leftOut.isEmpty()) {
        text += QStringLiteral("\nLeft out:\n") + report.leftOut.join(u'\n') + u'\n';
    }
    return text;
}

KnownNames namesOfHarmonicsFile(const std::string& path)
{
    KnownNames names;
    std::map<QString, bool> fromReference;
    for (const tides::StationInfo& station : tides::Harmonics(path).stations()) {
        if (station.agency != "NOS" || station.stationId.empty()) {
            continue;
        }
        // A harmonic record's name before its "(sub)" twin's.
        const QString id = QString::fromStdString(station.stationId);
        if (!names.count(id) || (station.reference && !fromReference[id])) {
            names[id] = QString::fromStdString(station.name);
            fromReference[id] = station.reference;
        }
    }
    return names;
}

std::optional<StationImport> importStations(const QJsonObject& read, bool freeOnly, QString* error,
                                            const KnownNames& known)
{
    StationImport file;
    file.database = read.value(u"database").toString();
    file.version = read.value(u"version").toString();
    file.firstYear = read.value(u"first_year").toInt();
    const QString predictor = read.value(u"predictor").toString();
    std::map<QString, std::size_t> byName;
    file.constituents = tablesOf(read.value(u"constituents").toArray(), byName);
    const QJsonArray stations = read.value(u"stations").toArray();
    static const QRegularExpression kVersion(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]*$"));
    if (file.database.isEmpty() || !kVersion.match(file.version).hasMatch() ||
        file.constituents.empty() || stations.isEmpty()) {
        *error = QStringLiteral("the reader gave no database version, constituents or stations");
        return std::nullopt;
    }
    ImportReport& report = file.report;
    report.currents = read.value(u"currents").toInt();

    // References first: a subordinate record names its reference by its place in the file.
    std::vector<Source> sources;
    for (const bool reference : {true, false}) {
        for (const QJsonValue& value : stations) {
            const QJsonObject station = value.toObject();
            if ((station.value(u"type").toString() == u"subordinate") == reference) {
                continue;
            }
            if (!station.value(u"accepted").toBool(true)) {
                leaveOut(report, station,
                         QStringLiteral("rejected by the database's quality checks (%1)")
                             .arg(station.value(u"rejected_because").toString()));
            } else if (freeOnly && !station.value(u"license")
                                        .toObject()
                                        .value(u"commercial_use")
                                        .toBool(true)) {
                leaveOut(report, station,
                         QStringLiteral("its licence forbids commercial use (--free-only)"));
            } else {
                sources.push_back({station, station.value(u"id").toString(), {}, reference});
            }
        }
    }
    nameStations(sources, known);

    const unsigned dateImported = file.version.section(u'.', -1).toUInt();
    std::map<QString, int> recordOf;
    std::set<QString> unknownConstituents;
    int withUnknown = 0;
    int aboutMeanSeaLevel = 0;
    for (const Source& source : sources) {
        const QJsonObject& station = source.station;
        QStringList remarks;
        tides::StationRecord record;
        record.name = utf8(source.name);
        if (!tides::latin1FromUtf8(record.name)) {
            leaveOut(report, station,
                     QStringLiteral("its name holds characters outside ISO 8859-1"));
            continue;
        }
        QString zoneRemark;
        const std::optional<QString> zone =
            fittingZone(station.value(u"timezone").toString(), &zoneRemark);
        if (!zone) {
            leaveOut(report, station,
                     QStringLiteral("its time zone's name is too long for the file"));
            continue;
        }
        if (!zoneRemark.isEmpty()) {
            remarks << zoneRemark;
        }
        record.timeZone = utf8(*zone);
        record.latitude = station.value(u"latitude").toDouble(std::nan(""));
        record.longitude = station.value(u"longitude").toDouble(std::nan(""));
        if (!(std::abs(record.latitude) <= 90) || !(std::abs(record.longitude) <= 180)) {
            leaveOut(report, station, QStringLiteral("its position is out of range"));
            continue;
        }
        record.country = utf8(station.value(u"country")
                                  .toString()
                                  .left(static_cast<qsizetype>(tides::TcdLimits::kCountry)));
        const QJsonObject origin = station.value(u"source").toObject();
        const QString agency = origin.value(u"name").toString();
        record.source = utf8(QStringLiteral("%1 %2: %3").arg(file.database, file.version, agency));
        const QJsonObject licence = station.value(u"license").toObject();
        record.restriction = utf8(restrictionOf(licence.value(u"type").toString()));
        record.stationIdContext =
            utf8(agency.contains(QStringLiteral("National Oceanic")) ? kNoaaContext : agency);
        record.stationId = utf8(origin.value(u"id").toString());
        record.dateImported = dateImported;

        if (source.reference) {
            // The reader gives the mid-year values of the predictor's daily astronomy.
            record.tables = tides::NodalTables::BetweenMidYears;
            std::vector<std::complex<double>> sums(file.constituents.size());
            QStringList unknown;
            for (const QJsonValue& value : station.value(u"harmonic_constituents").toArray()) {
                const QJsonObject constituent = value.toObject();
                const QString name = constituent.value(u"name").toString();
                const double amplitude = constituent.value(u"amplitude").toDouble();
                const auto index = byName.find(name);
                if (index == byName.end()) {
                    if (amplitude > 0) {
                        unknown << QStringLiteral("%1 (%2 m)").arg(name).arg(amplitude, 0, 'f', 3);
                        unknownConstituents.insert(name);
                    }
                    continue;
                }
                // Two names of one constituent add up, as the predictor sums them.
                sums[index->second] += std::polar(
                    amplitude, -constituent.value(u"phase").toDouble() * kRadiansPerDegree);
            }
            if (!unknown.isEmpty()) {
                ++withUnknown;
                remarks << QStringLiteral("Left out, as the predictor has no astronomy for them: "
                                          "%1.")
                               .arg(unknown.join(QStringLiteral(", ")));
            }
            if (station.value(u"harmonic_constituents").toArray().isEmpty()) {
                leaveOut(report, station, QStringLiteral("it gives no harmonic constituents"));
                continue;
            }
            bool any = false;
            for (const std::complex<double>& sum : sums) {
                record.amplitude.push_back(static_cast<float>(std::abs(sum)));
                record.phase.push_back(static_cast<float>(-std::arg(sum) / kRadiansPerDegree));
                any = any || std::abs(sum) > 0;
            }
            if (!any) {
                leaveOut(report, station, QStringLiteral("no constituent the predictor knows"));
                continue;
            }
            // The harmonic sum is about mean sea level; the file's levels stand on the chart
            // datum.
            const QJsonObject datums = station.value(u"datums").toObject();
            const QString chart = station.value(u"chart_datum").toString();
            if (!chart.isEmpty() && datums.contains(chart) && datums.contains(u"MSL")) {
                record.datum =
                    utf8(datumName(chart).left(static_cast<qsizetype>(tides::TcdLimits::kDatum)));
                record.datumOffset =
                    datums.value(u"MSL").toDouble() - datums.value(chart).toDouble();
            } else {
                ++aboutMeanSeaLevel;
                record.datum = utf8(datumName(QStringLiteral("MSL")));
                remarks << QStringLiteral("Levels about mean sea level: the database gives no "
                                          "chart datum with mean sea level for it.");
            }
        } else {
            const QJsonObject offsets = station.value(u"offsets").toObject();
            const QString reference = offsets.value(u"reference").toString();
            const auto found = recordOf.find(reference);
            if (found == recordOf.end()) {
                leaveOut(report, station,
                         QStringLiteral("its reference station is not in the file"));
                continue;
            }
            record.reference = found->second;
            const QJsonObject time = offsets.value(u"time").toObject();
            record.highMinutes = static_cast<int>(std::lround(time.value(u"high").toDouble()));
            record.lowMinutes = static_cast<int>(std::lround(time.value(u"low").toDouble()));
            const QJsonObject height = offsets.value(u"height").toObject();
            const double high = height.value(u"high").toDouble();
            const double low = height.value(u"low").toDouble();
            if (height.value(u"type").toString() == u"fixed") {
                record.highAdd = high;
                record.lowAdd = low;
            } else if (high > 0 && low > 0) {
                record.highMultiply = high;
                record.lowMultiply = low;
            } else {
                leaveOut(report, station, QStringLiteral("its height ratios are not positive"));
                continue;
            }
        }
        record.notes = utf8(notesOf(station, file, predictor, remarks)
                                .left(static_cast<qsizetype>(tides::TcdLimits::kNotes)));
        recordOf[source.id] = static_cast<int>(file.records.size());
        ++(source.reference ? report.references : report.subordinates);
        ++report.licences[licence.value(u"type").toString()];
        file.records.push_back(std::move(record));
        file.ids << source.id;
    }
    if (withUnknown > 0) {
        report.remarks << QStringLiteral("%1 stations name constituents the predictor has no "
                                         "astronomy for (%2): left out of their sums, as the "
                                         "predictor leaves them out.")
                              .arg(withUnknown)
                              .arg(QStringList(unknownConstituents.begin(),
                                               unknownConstituents.end())
                                       .join(QStringLiteral(", ")));
    }
    if (aboutMeanSeaLevel > 0) {
        report.remarks << QStringLiteral("%1 stations give no chart datum with mean sea level: "
                                         "their levels are about mean sea level.")
                              .arg(aboutMeanSeaLevel);
    }
    report.remarks << QStringLiteral("%1 constituents, with their tables for %2 to %3.")
                          .arg(file.constituents.size())
                          .arg(file.firstYear)
                          .arg(file.firstYear +
                               static_cast<int>(file.constituents.front().equilibrium.size()) - 1);
    return file;
}
