#include "app/import/stationimport.h"
#include "tides/filetables.h"
#include "tides/harmonics.h"
#include "tides/readerprocess.h"
#include "tides/stationrecords.h"
#include "tides/stationsearch.h"
#include "tides/tcdreader.h"
#include "tides/tcdwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <numbers>

using namespace std::chrono;

// Lets a data row carry a change to a station as a function, which QTest keeps in a QVariant
// between the _data method and QFETCH.
Q_DECLARE_METATYPE(std::function<void(QJsonObject&)>)

namespace
{

// The fixture's predictions cover 30 days from here (tools/compare-predictor.mjs).
const QDateTime kStart(QDate(2027, 3, 1), QTime(0, 0), QTimeZone::utc());
constexpr seconds kTimeLimit{120};
constexpr double kLevelLimit = 0.025;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// A file that cannot be opened and text that is not JSON both give an empty object, not a failure.
// Callers have to notice that themselves, as agreesWithPredictor_data() does by asking for at
// least eight entries.
QJsonObject readJson(const QString& name)
{
    QFile file(QStringLiteral(IMPORT_FIXTURE_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Milliseconds are accepted in the text but dropped: a time ending in 30.900 s becomes 30 s.
// Against a limit of two minutes that loss does not matter.
tides::Instant instant(const QString& iso)
{
    return tides::Instant{
        seconds{QDateTime::fromString(iso, Qt::ISODateWithMs).toSecsSinceEpoch()}};
}

// Applies a change to the station of the given id in the reader's JSON.
void changeStation(QJsonObject& read, const QString& id,
                   const std::function<void(QJsonObject&)>& change)
{
    // Qt's JSON containers are values, so the array and each station taken from it are copies. The
    // changed station must go back into the array and the array into the object, or the caller's
    // JSON stays as it was. An id that matches no station changes nothing and raises no error.
    QJsonArray stations = read.value(u"stations").toArray();
    for (qsizetype i = 0; i < stations.size(); ++i) {
        QJsonObject station = stations[i].toObject();
        if (station.value(u"id").toString() == id) {
            change(station);
            stations[i] = station;
        }
    }
    read[QStringLiteral("stations")] = stations;
}

// The fixture's stations through the importer as the reader gives them, a line at a time.
std::optional<StationImport> importFrom(const QJsonObject& read, bool freeOnly, QString* error,
                                        const tides::FileTables* noaaTables = nullptr,
                                        KnownNames known = {})
{
    StationImporter importer(freeOnly, std::move(known));
    if (noaaTables) {
        importer.useNoaaTables(*noaaTables);
    }
    const auto take = [&](const QJsonObject& line) {
        return importer.take(QJsonDocument(line).toJson(QJsonDocument::Compact), error);
    };
    QJsonObject header = read;
    for (const char* key : {"constituents", "stations", "currents"}) {
        header.remove(QLatin1String(key));
    }
    bool taken = take(header);
    for (const QJsonValue& constituent : read.value(u"constituents").toArray()) {
        taken = taken && take({{QStringLiteral("constituent"), constituent}});
    }
    for (const QJsonValue& station : read.value(u"stations").toArray()) {
        taken = taken && take({{QStringLiteral("station"), station}});
    }
    taken = taken && take({{QStringLiteral("end"), true}});
    return taken ? importer.finish(error) : std::nullopt;
}

std::optional<tides::StationRecord> recordOf(const StationImport& content, const QString& id)
{
    const qsizetype index = content.ids.indexOf(id);
    return index < 0 ? std::nullopt : content.records.read(static_cast<std::size_t>(index));
}

std::vector<tides::StationRecord> recordsOf(const StationImport& content)
{
    std::vector<tides::StationRecord> records;
    for (std::size_t i = 0; i < content.records.size(); ++i) {
        records.push_back(content.records.read(i).value());
    }
    return records;
}

tides::NextRecord nextOf(const std::vector<tides::StationRecord>& records)
{
    return [&records, next = std::size_t{0}](std::string&) mutable {
        return next < records.size() ? std::optional(records[next++]) : std::nullopt;
    };
}

// Brest is predicted from its own constituents. Pier 41 is a subordinate station whose reference
// is Golden Gate, so tests on it need both in the fixture.
const QString kBrest = QStringLiteral("ticon/brest-822-fra-uhslc_fd");
const QString kGoldenGate = QStringLiteral("noaa/9414290");
const QString kPier41 = QStringLiteral("noaa/9414305");

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void records_data();
    void records();
    void subordinateOffsets_data();
    void subordinateOffsets();
    void namesOfOneConstituentAdd();
    void namesASailorWrites_data();
    void namesASailorWrites();
    void debianNamesFindTheImportedRecords_data();
    void debianNamesFindTheImportedRecords();
    void leftOut_data();
    void leftOut();
    void agreesWithPredictor_data();
    void agreesWithPredictor();
    void noaaStationsPredictAsNoaa_data();
    void noaaStationsPredictAsNoaa();
    void writerRefuses_data();
    void writerRefuses();
    void smoothBetweenYears_data();
    void smoothBetweenYears();
    void importerRefuses_data();
    void importerRefuses();
    void importDate_data();
    void importDate();
    void reportEscapesControls();
    void importsCopy_data();
    void importsCopy();
    void progressLines_data();
    void progressLines();
    void plantedModulesDoNotRun_data();
    void plantedModulesDoNotRun();
    void installsPinnedWithoutScripts_data();
    void installsPinnedWithoutScripts();
    void sharedCacheRefused();
    void currents_data();
    void currents();

private:
    // Declared first and therefore destroyed last: the directory is removed only after m_file,
    // which reads a file inside it, is gone.
    QTemporaryDir m_dir;
    // The fixture as read. Tests copy it before changing a station; a change made here would leak
    // into every later test.
    QJsonObject m_read;
    std::optional<StationImport> m_content;
    std::unique_ptr<tides::Harmonics> m_file;
};

void TestImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_read = readJson(QStringLiteral("stations.json"));
    QString error;
    m_content = importFrom(m_read, false, &error);
    QVERIFY2(m_content, qPrintable(error));
    QCOMPARE(m_content->fileName(), QStringLiteral("tide-database-0.10.20260924.tcd"));
    // libtcd holds one open file: write before any is read.
    const std::string path = m_dir.filePath(m_content->fileName()).toStdString();
    const std::string problem = tides::writeTcd(path, m_content->firstYear, m_content->constituents,
                                                m_content->nextRecord());
    QVERIFY2(problem.empty(), problem.c_str());
    m_file = std::make_unique<tides::Harmonics>(path);
    QCOMPARE(m_file->stations().size(), m_content->records.size());
}

// Names, datums (mean sea level above the chart datum), licences and who made the data.
void TestImport::records_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<double>("datumOffset");
    QTest::addColumn<QString>("restriction");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("credit");

    QTest::newRow("TICON-4, CC BY") << kBrest << "Brest, Brittany, France"
                                    << "Lowest Astronomical Tide" << 3.781 << "CC BY 4.0"
                                    << "TICON-4"
                                    << "Hart-Davis, M., Dettmering, D., Seitz, F. (2025)";
    QTest::newRow("NOAA, public domain, Debian's agency name")
        << kGoldenGate << "San Francisco (Golden Gate), CA, United States"
        << "Mean Lower Low Water" << 0.951 << "Public domain"
        << "NOS"
        << "Neaps tide database (https://github.com/openwatersio/tide-database)";
    QTest::newRow("Kartverket, chart datum")
        << "kartverket/BGO"
        << "Bergen, Vestland, Norway"
        << "Chart Datum" << 0.952 << "CC BY 4.0"
        << "Kartverket / Norwegian Mapping Authority, Hydrographic Service"
        << "Source: Kartverket / Norwegian Mapping Authority";
}

void TestImport::records()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, datum);
    QFETCH(double, datumOffset);
    QFETCH(QString, restriction);
    QFETCH(QString, context);
    QFETCH(QString, credit);
    const std::optional<tides::StationRecord> record = recordOf(*m_content, id);
    QVERIFY(record);
    QCOMPARE(QString::fromStdString(record->name), name);
    QCOMPARE(QString::fromStdString(record->datum), datum);
    QVERIFY2(std::abs(record->datumOffset - datumOffset) < 0.0015,
             qPrintable(QString::number(record->datumOffset)));
    QCOMPARE(QString::fromStdString(record->restriction), restriction);
    QCOMPARE(QString::fromStdString(record->stationIdContext), context);
    QVERIFY(QString::fromStdString(record->notes).contains(credit));
    QVERIFY(QString::fromStdString(record->notes).contains(u"Licence: "));
    QCOMPARE(record->tables, tides::NodalTables::BetweenMidYears);
    QCOMPARE(m_file->find(name.toStdString()).outcome, tides::StationLookup::Outcome::Found);
}

// Minutes and a fixed height (metres), or a ratio, at high and low water.
void TestImport::subordinateOffsets_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("highMinutes");
    QTest::addColumn<int>("lowMinutes");
    QTest::addColumn<double>("highMultiply");
    QTest::addColumn<double>("lowMultiply");
    QTest::addColumn<double>("highAdd");
    QTest::addColumn<double>("lowAdd");
    // The two kinds of correction exclude each other in these rows. A fixed height leaves the
    // multipliers at 1, and a ratio leaves the added heights at 0, each the value that changes
    // nothing.
    QTest::newRow("fixed") << kPier41 << kGoldenGate << 13 << 11 << 1.0 << 1.0 << 0.06 << 0.0;
    QTest::newRow("ratio") << "noaa/1610367"
                           << "noaa/1612340" << -16 << -11 << 0.77 << 0.77 << 0.0 << 0.0;
}

void TestImport::subordinateOffsets()
{
    QFETCH(QString, id);
    QFETCH(QString, reference);
    QFETCH(int, highMinutes);
    QFETCH(int, lowMinutes);
    QFETCH(double, highMultiply);
    QFETCH(double, lowMultiply);
    QFETCH(double, highAdd);
    QFETCH(double, lowAdd);
    const std::optional<tides::StationRecord> record = recordOf(*m_content, id);
    QVERIFY(record);
    QCOMPARE(record->reference, m_content->ids.indexOf(reference));
    QCOMPARE(record->highMinutes, highMinutes);
    QCOMPARE(record->lowMinutes, lowMinutes);
    QVERIFY(std::abs(record->highMultiply - highMultiply) < 1e-6);
    QVERIFY(std::abs(record->lowMultiply - lowMultiply) < 1e-6);
    QVERIFY(std::abs(record->highAdd - highAdd) < 1e-6);
    QVERIFY(std::abs(record->lowAdd - lowAdd) < 1e-6);
}

// The database names some constituents twice (its 3N2 is the predictor's MKS2): their terms
// add as the predictor adds them, 1 m at 0° and 1 m at 90° making √2 m at 45°.
void TestImport::namesOfOneConstituentAdd()
{
    QJsonObject read = m_read;
    changeStation(read, kBrest, [](QJsonObject& station) {
        station[QStringLiteral("harmonic_constituents")] = QJsonArray{
            QJsonObject{{"name", "M2"}, {"amplitude", 1.0}, {"phase", 0.0}},
            QJsonObject{{"name", "m2"}, {"amplitude", 1.0}, {"phase", 90.0}},
        };
    });
    QJsonArray tables = read.value(u"constituents").toArray();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        QJsonObject table = tables[i].toObject();
        if (table.value(u"name").toString() == u"M2") {
            table[QStringLiteral("aliases")] = QJsonArray{"M2", "m2"};
            tables[i] = table;
        }
    }
    read[QStringLiteral("constituents")] = tables;
    QString error;
    const std::optional<StationImport> content = importFrom(read, false, &error);
    QVERIFY2(content, qPrintable(error));
    const std::optional<tides::StationRecord> brest = recordOf(*content, kBrest);
    QVERIFY(brest);
    QCOMPARE(brest->constants.size(), 1U);
    const tides::TableConstant& m2 = brest->constants.front();
    QCOMPARE(content->constituents[m2.table].name, std::string("M2"));
    QVERIFY(std::abs(m2.amplitude - std::sqrt(2.0)) < 1e-5);
    QVERIFY(std::abs(m2.phase - 45) < 1e-3);
}

// One name, one station: NOAA's stations keep Debian's names; of records sharing a name, an
// agency's harmonic one keeps it before one derived by offsets, before a gauge analysis, then
// the database's best rated; the others are marked with their source, never an internal id.
void TestImport::namesASailorWrites_data()
{
    using Change = std::function<void(QJsonObject&)>;
    QTest::addColumn<QString>("changed"); // the station changed, if any
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("known"); // with Debian's name of NOAA's 9414290
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    const auto named = [](const char* name, const char* region, const char* country, int score) {
        return Change([=](QJsonObject& station) {
            station[QStringLiteral("name")] = QString::fromUtf8(name);
            station[QStringLiteral("region")] = QString::fromUtf8(region);
            station[QStringLiteral("country")] = QString::fromUtf8(country);
            station[QStringLiteral("score")] = score;
        });
    };
    const QString lesSables = QStringLiteral("ticon/les_sables_d_olonne-62-fra-refmar");
    QTest::newRow("a name two gauge analyses share")
        << lesSables << named("Brest", "Brittany", "France", -1) << false << lesSables
        << "Brest, Brittany, France (gauge analysis, TICON-4)";
    QTest::newRow("the better rated gauge analysis keeps it")
        << lesSables << named("Brest", "Brittany", "France", -1) << false << kBrest
        << "Brest, Brittany, France";
    QTest::newRow("an agency's record before a better rated gauge copy")
        << kBrest << named("Honolulu", "HI", "United States", 1000) << false << kBrest
        << "Honolulu, HI, United States (gauge analysis, TICON-4)";
    QTest::newRow("the agency's record keeps it")
        << kBrest << named("Honolulu", "HI", "United States", 1000) << false
        << QStringLiteral("noaa/1612340") << "Honolulu, HI, United States";
    QTest::newRow("offsets after the harmonic record")
        << QStringLiteral("noaa/1610367") << named("Honolulu", "HI", "United States", 1000) << false
        << QStringLiteral("noaa/1610367") << "Honolulu, HI, United States (offsets, NOAA)";
    QTest::newRow("Debian's name of a NOAA station")
        << QString() << Change() << true << kGoldenGate
        << "San Francisco, San Francisco Bay, California";
    QTest::newRow("the database's own name without one")
        << QString() << Change() << false << kGoldenGate
        << "San Francisco (Golden Gate), CA, "
           "United States";
    QTest::newRow("a station Debian's file does not name")
        << QString() << Change() << true << kPier41 << "San Francisco, CA, United States";
}

void TestImport::namesASailorWrites()
{
    using Change = std::function<void(QJsonObject&)>;
    QFETCH(QString, changed);
    QFETCH(Change, change);
    QFETCH(bool, known);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QJsonObject read = m_read;
    if (change) {
        changeStation(read, changed, change);
    }
    QString error;
    const std::optional<StationImport> content =
        importFrom(read, false, &error, nullptr,
                   known ? KnownNames{{"9414290", "San Francisco, San Francisco Bay, California"}}
                         : KnownNames{});
    QVERIFY2(content, qPrintable(error));
    QCOMPARE(QString::fromStdString(recordOf(*content, id)->name), name);
}

// The import, named without Debian's names as an older importer did, before Debian's file:
// each name of Debian's file still finds its station, now the imported record of NOAA's number,
// and a station followed by it stays followed.
void TestImport::debianNamesFindTheImportedRecords_data()
{
    QTest::addColumn<QString>("debian");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("imported");
    QTest::newRow("a reference station")
        << "San Francisco, San Francisco Bay, California"
        << "San Francisco (Golden Gate), CA, United States" << true;
    QTest::newRow("in other letters") << "HONOLULU, honolulu harbor, Oahu Island, Hawaii"
                                      << "Honolulu, HI, United States" << true;
    QTest::newRow("a harmonic record and its twin, one number")
        << "North Point, Pier 41, San Francisco, San Francisco Bay, California"
        << "San Francisco, CA, United States" << true;
    QTest::newRow("the twin")
        << "North Point, Pier 41, San Francisco, San Francisco Bay, California (sub)"
        << "San Francisco, CA, United States" << true;
    QTest::newRow("a station the import does not hold")
        << "Boston, Boston Harbor, Massachusetts"
        << "Boston, Boston Harbor, Massachusetts" << false;
}

void TestImport::debianNamesFindTheImportedRecords()
{
    QFETCH(QString, debian);
    QFETCH(QString, found);
    QFETCH(bool, imported);
    const std::string importedFile = m_file->path();
    const tides::Catalogue catalogue({importedFile, std::string(tides::Harmonics::kDefaultPath)},
                                     tides::StationCache(std::string()));
    const tides::StationLookup byName = catalogue.find(debian.toStdString());
    QCOMPARE(byName.outcome, tides::StationLookup::Outcome::Found);
    QCOMPARE(QString::fromStdString(byName.station.name), found);
    QCOMPARE(byName.station.file == importedFile, imported);
    // Followed by the name with Debian's number, or by the name alone: the same record.
    const tides::StationLookup followed =
        catalogue.findFollowed(debian.toStdString(), tides::keyOf(byName.station));
    QCOMPARE(QString::fromStdString(followed.station.name), found);
    QCOMPARE(QString::fromStdString(catalogue.findFollowed(debian.toStdString(), {}).station.name),
             found);
    // Listed and searched under it too.
    const std::vector<tides::StationInfo> listed = catalogue.stations(debian.toStdString());
    QVERIFY(std::any_of(listed.begin(), listed.end(), [&](const tides::StationInfo& station) {
        return QString::fromStdString(station.name) == found;
    }));
    const tides::StationCatalogue search(catalogue.stations());
    const std::vector<std::size_t> hits = search.search(debian.toStdString());
    QVERIFY(!hits.empty());
    QCOMPARE(QString::fromStdString(search.at(hits.front()).name), found);
}

// No station is left out without its reason in the report.
void TestImport::leftOut_data()
{
    using Change = std::function<void(QJsonObject&)>;
    QTest::addColumn<QString>("id");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("freeOnly");
    QTest::addColumn<QString>("reason"); // empty: written
    const Change nonCommercial = [](QJsonObject& station) {
        QJsonObject licence = station.value(u"license").toObject();
        licence[QStringLiteral("commercial_use")] = false;
        station[QStringLiteral("license")] = licence;
    };
    QTest::newRow("non-commercial, all") << kBrest << nonCommercial << false << QString();
    QTest::newRow("non-commercial, free only")
        << kBrest << nonCommercial << true << "its licence forbids commercial use (--free-only)";
    QTest::newRow("rejected by the database") << kBrest << Change([](QJsonObject& station) {
        station[QStringLiteral("accepted")] = false;
        station[QStringLiteral("rejected_because")] = QStringLiteral("duplicate");
    }) << false << "rejected by the database's quality checks (duplicate)";
    QTest::newRow("no constituents") << kBrest << Change([](QJsonObject& station) {
        station[QStringLiteral("harmonic_constituents")] = QJsonArray();
    }) << false << "it gives no harmonic constituents";
    QTest::newRow("only constituents the predictor lacks")
        << kBrest << Change([](QJsonObject& station) {
               station[QStringLiteral("harmonic_constituents")] =
                   QJsonArray{QJsonObject{{"name", "SA_KV"}, {"amplitude", 0.1}, {"phase", 10.0}}};
           })
        << false << "no constituent the predictor knows";
    QTest::newRow("subordinate of a station left out")
        << kPier41 << Change([](QJsonObject& station) {
               QJsonObject offsets = station.value(u"offsets").toObject();
               offsets[QStringLiteral("reference")] = QStringLiteral("noaa/0000000");
               station[QStringLiteral("offsets")] = offsets;
           })
        << false << "its reference station is not in the file";
    QTest::newRow("no position") << kBrest << Change([](QJsonObject& station) {
        station.remove(QStringLiteral("latitude"));
    }) << false << "its position is out of range";
    // What the file's fields cannot hold: one such station is left out, not the import.
    const auto offsets = [](const char* group, const char* key, double value) {
        return Change([=](QJsonObject& station) {
            QJsonObject offsets = station.value(u"offsets").toObject();
            QJsonObject numbers = offsets.value(QLatin1String(group)).toObject();
            numbers[QLatin1String(key)] = value;
            offsets[QLatin1String(group)] = numbers;
            station[QStringLiteral("offsets")] = offsets;
        });
    };
    QTest::newRow("a time offset beyond the file's")
        << kPier41 << offsets("time", "high", 1e12) << false << "its time offsets are out of range";
    QTest::newRow("a height ratio beyond the file's")
        << "noaa/1610367" << offsets("height", "high", 1e30) << false
        << "its height ratios are out of range";
    QTest::newRow("a height ratio the file writes as none")
        << "noaa/1610367" << offsets("height", "low", 0.0001) << false
        << "its height ratios are out of range";
    QTest::newRow("a fixed offset beyond the file's")
        << kPier41 << offsets("height", "high", 1e6) << false
        << "its height offsets are out of range";
    QTest::newRow("no offsets") << kPier41 << Change([](QJsonObject& station) {
        station.remove(QStringLiteral("offsets"));
    }) << false << "its offsets are missing";
    QTest::newRow("no constituent list") << kBrest << Change([](QJsonObject& station) {
        station.remove(QStringLiteral("harmonic_constituents"));
    }) << false << "it gives no harmonic constituents";
    QTest::newRow("an amplitude beyond the file's") << kBrest << Change([](QJsonObject& station) {
        station[QStringLiteral("harmonic_constituents")] =
            QJsonArray{QJsonObject{{"name", "M2"}, {"amplitude", 1e30}, {"phase", 10.0}}};
    }) << false << "an amplitude or phase is out of range";
    QTest::newRow("a datum beyond the file's") << kBrest << Change([](QJsonObject& station) {
        QJsonObject datums = station.value(u"datums").toObject();
        datums[QStringLiteral("MSL")] = 1e9;
        station[QStringLiteral("datums")] = datums;
    }) << false << "its datum offset is out of range";
    QTest::newRow("an unknown zone") << kBrest << Change([](QJsonObject& station) {
        station[QStringLiteral("timezone")] = QStringLiteral("Mars/Olympus");
    }) << false << "its time zone (Mars/Olympus) is not one this system knows";
    QTest::newRow("unreadable in the database") << kBrest << Change([](QJsonObject& station) {
        station = QJsonObject{{"id", station.value(u"id")}, {"unreadable", "TypeError: x"}};
    }) << false << "the database cannot give it (TypeError: x)";
    QTest::newRow("a zone name too long, with a twin")
        << kBrest << Change([](QJsonObject& station) {
               station[QStringLiteral("timezone")] =
                   QStringLiteral("America/Argentina/Buenos_Aires");
           })
        << false << QString();
}

void TestImport::leftOut()
{
    QFETCH(QString, id);
    QFETCH(std::function<void(QJsonObject&)>, change);
    QFETCH(bool, freeOnly);
    QFETCH(QString, reason);
    QJsonObject read = m_read;
    changeStation(read, id, change);
    QString error;
    const std::optional<StationImport> content = importFrom(read, freeOnly, &error);
    QVERIFY2(content, qPrintable(error));
    const qsizetype stations = read.value(u"stations").toArray().size();
    QCOMPARE(static_cast<qsizetype>(content->records.size()) + content->report.leftOut.size(),
             stations);
    if (reason.isEmpty()) {
        QVERIFY(recordOf(*content, id));
        QVERIFY(recordOf(*content, id)->timeZone.size() < tides::TcdLimits::kTimeZone);
        QVERIFY(content->report.leftOut.isEmpty());
        return;
    }
    QVERIFY(!recordOf(*content, id));
    QCOMPARE(content->report.leftOut.size(), 1);
    QVERIFY2(content->report.leftOut.front().startsWith(id),
             qPrintable(content->report.leftOut.front()));
    QVERIFY2(content->report.leftOut.front().endsWith(reason),
             qPrintable(content->report.leftOut.front()));
    QVERIFY(content->reportText().value_or(QString()).contains(content->report.leftOut.front()));
    QVERIFY(content->report.summary().contains(reason));
}

// The program's highs and lows of the imported file against the predictor's, fed the
// database's own stations: within 2 min and 2.5 cm wherever the turn is sharp.
void TestImport::agreesWithPredictor_data()
{
    QTest::addColumn<QString>("id");
    const QJsonObject predictions = readJson(QStringLiteral("predictions.json"));
    // Guards against an empty or unreadable fixture, which would give no rows and so compare
    // nothing.
    QVERIFY(predictions.size() >= 8);
    for (const QString& id : predictions.keys()) {
        QTest::newRow(qPrintable(id)) << id;
    }
}

void TestImport::agreesWithPredictor()
{
    QFETCH(QString, id);
    const QJsonArray theirs = readJson(QStringLiteral("predictions.json")).value(id).toArray();
    const std::optional<tides::StationRecord> record = recordOf(*m_content, id);
    QVERIFY(record);
    const tides::StationLookup lookup = m_file->find(record->name);
    QCOMPARE(lookup.outcome, tides::StationLookup::Outcome::Found);
    QCOMPARE(lookup.station.reference, record->reference < 0);
    const tides::Instant from{seconds{kStart.toSecsSinceEpoch()}};
    const auto ours = m_file->station(lookup.station).extremes(from - days{1}, from + days{31});
    int compared = 0;
    for (const QJsonValue& value : theirs) {
        const QJsonObject extreme = value.toObject();
        if (!extreme.value(u"sharp").toBool()) {
            continue;
        }
        const tides::Instant time = instant(extreme.value(u"time").toString());
        const bool high = extreme.value(u"high").toBool();
        const auto nearest = std::min_element(
            ours.begin(), ours.end(), [&](const tides::Extreme& a, const tides::Extreme& b) {
                const auto distance = [&](const tides::Extreme& e) {
                    return e.high == high ? abs(e.time - time) : seconds{days{1}};
                };
                return distance(a) < distance(b);
            });
        QVERIFY(nearest != ours.end());
        const QString where = extreme.value(u"time").toString();
        QVERIFY2(abs(nearest->time - time) <= kTimeLimit, qPrintable(where));
        QVERIFY2(std::abs(nearest->level - extreme.value(u"level").toDouble()) <= kLevelLimit,
                 qPrintable(where));
        ++compared;
    }
    QVERIFY(compared >= 60);
}

// Debian's record of San Francisco, fed to the importer as the database gives NOAA's stations
// (metres, Greenwich phases, Debian's names), predicts as Debian's record itself once NOAA's
// convention is used: the tables are the whole difference. With the predictor's convention the
// same constants differ by minutes.
void TestImport::noaaStationsPredictAsNoaa_data()
{
    QTest::addColumn<bool>("noaaConvention");
    QTest::addColumn<int>("worstSeconds");
    QTest::newRow("NOAA's convention") << true << 30;
    QTest::newRow("the predictor's convention, for comparison") << false << 600;
}

void TestImport::noaaStationsPredictAsNoaa()
{
    QFETCH(bool, noaaConvention);
    QFETCH(int, worstSeconds);
    const std::string debianPath(tides::Harmonics::kDefaultPath);
    const tides::Harmonics debian(debianPath);
    const tides::StationLookup theirs =
        debian.find("San Francisco, San Francisco Bay, California");
    QCOMPARE(theirs.outcome, tides::StationLookup::Outcome::Found);
    const int record = theirs.station.record;
    const tides::StationConstants constants = tides::decodeConstants(tides::answerOfReader(
        [&] { return tides::readConstantsAnswer(debianPath, record); }));
    const tides::FileTables noaa = tides::readFileTables(debianPath);
    QJsonArray harmonics;
    for (const tides::Constituent& constituent : constants.constituents) {
        const auto table = std::find_if(
            noaa.constituents.begin(), noaa.constituents.end(),
            [&](const tides::ConstituentTable& t) {
                return std::abs(t.speed * kRadiansPerDegree / 3600 - constituent.speed) < 1e-15;
            });
        QVERIFY(table != noaa.constituents.end());
        harmonics.append(QJsonObject{{"name", QString::fromStdString(table->name)},
                                     {"amplitude", constituent.amplitude},
                                     {"phase", constituent.phase / kRadiansPerDegree}});
    }
    QJsonObject read = m_read;
    changeStation(read, kGoldenGate, [&](QJsonObject& station) {
        station["harmonic_constituents"] = harmonics;
        station["datums"] = QJsonObject{{"MLLW", 0.0}, {"MSL", constants.datum}};
    });
    QString error;
    const std::optional<StationImport> content =
        importFrom(read, false, &error, noaaConvention ? &noaa : nullptr);
    QVERIFY2(content, qPrintable(error));
    const std::optional<tides::StationRecord> goldenGate = recordOf(*content, kGoldenGate);
    QVERIFY(goldenGate);
    QCOMPARE(goldenGate->tables, noaaConvention ? tides::NodalTables::Yearly
                                                : tides::NodalTables::BetweenMidYears);
    QCOMPARE(recordOf(*content, kBrest)->tables, tides::NodalTables::BetweenMidYears);
    // Only tables some record uses are written: NOAA's beside the predictor's would not all
    // fit the file's 255 for the whole database.
    std::vector<bool> used(content->constituents.size(), false);
    for (const tides::StationRecord& station : recordsOf(*content)) {
        for (const tides::TableConstant& constant : station.constants) {
            QVERIFY(constant.table < used.size());
            used[constant.table] = used[constant.table] || constant.amplitude > 0;
        }
    }
    QCOMPARE(std::count(used.begin(), used.end(), false), 0);
    const std::string path = m_dir.filePath(QStringLiteral("sf.tcd")).toStdString();
    const std::string problem =
        tides::writeTcd(path, content->firstYear, content->constituents, content->nextRecord());
    QVERIFY2(problem.empty(), problem.c_str());
    const tides::Harmonics imported(path);
    const tides::StationLookup ours = imported.find(goldenGate->name);
    QCOMPARE(ours.outcome, tides::StationLookup::Outcome::Found);

    const tides::Instant from{seconds{kStart.toSecsSinceEpoch()}};
    const auto expected = debian.station(theirs.station).extremes(from, from + days{30});
    const auto got = imported.station(ours.station).extremes(from, from + days{30});
    QVERIFY(expected.size() > 100);
    QCOMPARE(got.size(), expected.size());
    seconds worst{0};
    double worstLevel = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(got[i].high, expected[i].high);
        worst = std::max(worst, abs(got[i].time - expected[i].time));
        worstLevel = std::max(worstLevel, std::abs(got[i].level - expected[i].level));
    }
    if (noaaConvention) {
        QVERIFY2(worst <= seconds{worstSeconds}, qPrintable(QString::number(worst.count())));
        QVERIFY2(worstLevel <= 0.005, qPrintable(QString::number(worstLevel)));
    } else {
        QVERIFY2(worst >= seconds{120} && worst <= seconds{worstSeconds},
                 qPrintable(QString::number(worst.count())));
    }
}

// libtcd ends the process on texts longer than its tables hold and writes records that name
// a reference not yet written: the writer refuses them first.
void TestImport::writerRefuses_data()
{
    using Change = std::function<void(tides::StationRecord&)>;
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("problem");
    QTest::newRow("zone name too long") << Change([](tides::StationRecord& record) {
        record.timeZone = "America/Argentina/Rio_Gallegos";
    }) << "time zone";
    QTest::newRow("country too long")
        << Change([](tides::StationRecord& record) { record.country = std::string(60, 'x'); })
        << "too long";
    QTest::newRow("reference after it")
        << Change([](tides::StationRecord& record) { record.reference = 5; }) << "reference";
    QTest::newRow("latitude out of range")
        << Change([](tides::StationRecord& record) { record.latitude = 91; }) << "position";
    // A reference's constants name the tables they are of: none past the file's (this one past
    // libtcd's own record), each once.
    QTest::newRow("constant past the tables") << Change([](tides::StationRecord& record) {
        record.constants.push_back({300, 1, 0});
    }) << "tables the file lacks";
    QTest::newRow("constant named twice") << Change([](tides::StationRecord& record) {
        record.constants.push_back(record.constants.back());
    }) << "not in order";
}

void TestImport::writerRefuses()
{
    QFETCH(std::function<void(tides::StationRecord&)>, change);
    QFETCH(QString, problem);
    std::vector<tides::StationRecord> records = recordsOf(*m_content);
    change(records[1]);
    const QString path = m_dir.filePath(QStringLiteral("refused.tcd"));
    const std::string refused = tides::writeTcd(path.toStdString(), m_content->firstYear,
                                                m_content->constituents, nextOf(records));
    QVERIFY2(QString::fromStdString(refused).contains(problem), refused.c_str());
    QVERIFY(!QFile::exists(path));
}

// Tables that hold between mid-years change nothing at once, at New Year or at mid-year.
void TestImport::smoothBetweenYears_data()
{
    QTest::addColumn<QDateTime>("moment");
    // The two moments at which yearly tables could change over. In a year of 365 days the middle
    // lies 182.5 days after New Year, which is noon on 2 July.
    QTest::newRow("New Year") << QDateTime(QDate(2027, 1, 1), QTime(0, 0), QTimeZone::utc());
    QTest::newRow("mid-year") << QDateTime(QDate(2027, 7, 2), QTime(12, 0), QTimeZone::utc());
}

void TestImport::smoothBetweenYears()
{
    QFETCH(QDateTime, moment);
    const tides::Station brest = m_file->station(m_file->find("Brest, Brittany, France").station);
    const tides::Instant at{seconds{moment.toSecsSinceEpoch()}};
    // The yardstick is the tide's own speed: the largest change within one second during the hour
    // before the moment. The loop stops 10 s early, so a jump at the moment itself cannot raise
    // the limit it is measured against.
    double steepest = 0;
    for (tides::Instant time = at - hours{1}; time < at - seconds{10}; time += seconds{1}) {
        steepest = std::max(steepest, std::abs(brest.level(time + seconds{1}) - brest.level(time)));
    }
    // Twenty steps of one second across the moment. The factor 1.5 leaves room for a tide that is
    // gathering speed. With a steepest step of 0.4 mm, for example, 0.6 mm would still pass and a
    // jump of 1 cm would not.
    for (tides::Instant time = at - seconds{10}; time < at + seconds{10}; time += seconds{1}) {
        const double step = std::abs(brest.level(time + seconds{1}) - brest.level(time));
        QVERIFY2(step <= 1.5 * steepest, qPrintable(QString::number(step)));
    }
}

// The importer says what is wrong, writes nothing and ends with the status scripts expect.
void TestImport::importerRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withNode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true << 2 << "bogus";
    QTest::newRow("two directories") << QStringList{"a", "b"} << true << 2 << "at most one";
    QTest::newRow("no copy of the database")
        << QStringList{m_dir.path()} << true << 1 << "no copy of @neaps/tide-database";
    QTest::newRow("no Node.js") << QStringList{} << false << 1 << "Node.js is needed";
    QTest::newRow("a version range")
        << QStringList{"--database-version", "latest"} << true << 2 << "takes a version such as";
    QTest::newRow("a version and a directory")
        << QStringList{"--database-version", "0.10.1", m_dir.path()} << true << 2
        << "at most one DIRECTORY, or --database-version";
}

void TestImport::importerRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withNode);
    QFETCH(int, status);
    QFETCH(QString, message);
    // A new empty directory for each row, so that anything the importer leaves behind is its own.
    QTemporaryDir data;
    QProcess importer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Sends the data and cache directories to the temporary one. The run cannot touch the user's
    // real files, and whatever it writes there is found by the last check.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), data.path());
    if (!withNode) {
        // With PATH pointing at an empty directory, Node.js cannot be found even on a machine that
        // has it installed.
        environment.insert(QStringLiteral("PATH"), data.path());
    }
    importer.setProcessEnvironment(environment);
    importer.start(QStringLiteral(IMPORTER_EXECUTABLE), arguments);
    // The exit status and the error output are complete only once the process has ended. The wait
    // has Qt's default limit of 30 seconds, after which the test fails.
    QVERIFY(importer.waitForFinished());
    QCOMPARE(importer.exitCode(), status);
    QVERIFY2(QString::fromUtf8(importer.readAllStandardError()).contains(message),
             qPrintable(message));
    // Both XDG directories point here, so an empty directory shows that a refused run wrote
    // neither data nor cache.
    QVERIFY(QDir(data.path()).isEmpty());
}

// The day of the import: the version's own date, else today's, never one libtcd refuses.
void TestImport::importDate_data()
{
    const QDate today = QDate::currentDate();
    const auto todays =
        static_cast<unsigned>(today.year() * 10000 + today.month() * 100 + today.day());
    QTest::addColumn<QString>("version");
    QTest::addColumn<unsigned>("date");
    QTest::newRow("dated") << "0.10.20260924" << 20260924U;
    QTest::newRow("a patch number") << "0.10.1" << todays;
    QTest::newRow("no such month") << "0.10.20261301" << todays;
    QTest::newRow("a prerelease") << "1.0.0-rc.1" << todays;
}

void TestImport::importDate()
{
    QFETCH(QString, version);
    QFETCH(unsigned, date);
    QCOMPARE(::importDate(version), date);
    QVERIFY(tides::isTcdDate(::importDate(version)));
}

// Control characters from the database reach neither the terminal nor the report raw.
void TestImport::reportEscapesControls()
{
    QJsonObject read = m_read;
    changeStation(read, kBrest, [](QJsonObject& station) {
        station[QStringLiteral("name")] = QStringLiteral("Bell\a Escape\x1b[31m Tab\tReturn\rEnd");
    });
    changeStation(read, kGoldenGate, [](QJsonObject& station) {
        station[QStringLiteral("accepted")] = false;
        station[QStringLiteral("rejected_because")] = QStringLiteral("\x1b]0;owned\a");
    });
    QString error;
    const std::optional<StationImport> content = importFrom(read, false, &error);
    QVERIFY2(content, qPrintable(error));
    const QString report = content->reportText().value_or(QString());
    QVERIFY(report.contains(u"Bell\\x07 Escape\\x1b[31m Tab\\x09Return\\x0dEnd"));
    QVERIFY(content->report.summary().contains(u"(\\x1b]0;owned\\x07)"));
    for (const QChar character : report + content->report.summary()) {
        QVERIFY(character == u'\n' || character == u'\t' || character.unicode() >= 0x20);
    }
    // The file keeps the name as the database gives it.
    QVERIFY(recordOf(*content, kBrest)->name.find('\x1b') != std::string::npos);
}

namespace
{

struct Run {
    int status = -1;
    QString out;
    QString err;
};

// The importer run with a data and cache directory of its own under home, and PATH if given.
Run runImporter(const QStringList& arguments, const QString& home, const QString& path = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    if (!path.isEmpty()) {
        environment.insert(QStringLiteral("PATH"), path);
    }
    QProcess importer;
    importer.setProcessEnvironment(environment);
    importer.start(QStringLiteral(IMPORTER_EXECUTABLE), arguments);
    importer.waitForFinished();
    return {importer.exitCode(), QString::fromUtf8(importer.readAllStandardOutput()),
            QString::fromUtf8(importer.readAllStandardError())};
}

// A copy of the fixture's stand-in packages (a database of hostile stations and a predictor
// of one constituent) under directory.
bool copyFixture(const QString& directory)
{
    return QProcess::execute(
               QStringLiteral("cp"),
               {QStringLiteral("-R"), QStringLiteral(IMPORT_FIXTURE_DIR "/copy"), directory}) == 0;
}

// A directory for PATH with Node.js in it, and npm if given.
QString pathWith(const QString& directory, const QByteArray& npm = {})
{
    QDir().mkpath(directory);
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("node")),
                directory + QStringLiteral("/node"));
    if (!npm.isEmpty()) {
        QFile script(directory + QStringLiteral("/npm"));
        if (script.open(QIODevice::WriteOnly)) {
            script.write(npm);
        }
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return directory;
}

} // namespace

// The stand-in database's hostile stations are each left out with their reason, the others
// written, with nothing of libtcd's on standard error, under a folder named like the file.
void TestImport::importsCopy_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("reason"); // empty: written
    QTest::newRow("a harbour") << "test/harbour" << QString();
    QTest::newRow("control characters in its name") << "test/escapes" << QString();
    QTest::newRow("a subordinate") << "test/pier" << QString();
    QTest::newRow("an unknown zone") << "test/mars"
                                     << "its time zone (Mars/Olympus) is not one this system knows";
    QTest::newRow("no constituent list") << "test/no-constituents"
                                         << "it gives no harmonic constituents";
    QTest::newRow("an amplitude of 1e30") << "test/huge-amplitude"
                                          << "an amplitude or phase is out of range";
    QTest::newRow("a time offset of 1e12 min") << "test/far-offset"
                                               << "its time offsets are out of range";
    QTest::newRow("a height ratio of 1e30") << "test/huge-ratio"
                                            << "its height ratios are out of range";
    QTest::newRow("no offsets") << "test/no-offsets"
                                << "its offsets are missing";
    QTest::newRow("a name the database cannot give")
        << "test/broken"
        << "the database cannot give it (TypeError: no name)";
}

void TestImport::importsCopy()
{
    QFETCH(QString, id);
    QFETCH(QString, reason);
    QTemporaryDir temporary;
    const QString home = temporary.filePath(QStringLiteral("world.tcd"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(copyFixture(home));
    const Run run = runImporter({home + QStringLiteral("/copy")}, home);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const QString directory = home + QStringLiteral("/data/ebbmark/harmonics/");
    QVERIFY(run.out.contains(directory + QStringLiteral("tide-database-0.10.1.tcd")));
    QFile report(directory + QStringLiteral("tide-database-0.10.1-report.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QCOMPARE(QDir(directory).entryList(QDir::Files).size(), 2);
    // The merged station index is left ready for the program's next start.
    QCOMPARE(QDir(home + QStringLiteral("/cache/ebbmark"))
                 .entryList({QStringLiteral("catalogue-*.cache")}, QDir::Files)
                 .size(),
             1);
    const QString text = QString::fromUtf8(report.readAll());
    const QString leftOut = text.section(QStringLiteral("\nLeft out:\n"), -1);
    if (reason.isEmpty()) {
        QVERIFY2(text.contains(u'\n' + id + u'\t'), qPrintable(text));
        QVERIFY(!leftOut.contains(id + u' '));
    } else {
        QVERIFY2(leftOut.contains(QRegularExpression(QRegularExpression::escape(id) +
                                                     QStringLiteral(" \\(.*\\): ") +
                                                     QRegularExpression::escape(reason))),
                 qPrintable(leftOut));
    }
}

// --progress tells each stage as a line of its own, "done" only when the file is written.
void TestImport::progressLines_data()
{
    QTest::addColumn<bool>("withCopy");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("imported") << true
                              << QStringList{"progress 0 starting", "progress 40 reading",
                                             "progress 80 writing", "progress 100 done"};
    QTest::newRow("no copy there") << false << QStringList{"progress 0 starting"};
}

void TestImport::progressLines()
{
    QFETCH(bool, withCopy);
    QFETCH(QStringList, lines);
    QTemporaryDir temporary;
    const QString home = temporary.path();
    QVERIFY(!withCopy || copyFixture(home));
    const Run run =
        runImporter({QStringLiteral("--progress"), home + QStringLiteral("/copy")}, home);
    QCOMPARE(run.status, withCopy ? 0 : 1);
    QStringList told;
    for (const QString& line : run.out.split(u'\n')) {
        if (line.startsWith(u"progress ")) {
            told << line;
        }
    }
    QCOMPARE(told, lines);
}

// A node_modules above the copy given is never looked in: what another user plants there
// does not run, and the import says why it cannot go on.
void TestImport::plantedModulesDoNotRun_data()
{
    QTest::addColumn<QString>("databaseImports"); // a first line for the database's module
    QTest::addColumn<bool>("copyHasPredictor");
    QTest::addColumn<QString>("message");
    QTest::newRow("the predictor, when the copy has none")
        << QString() << false << "npm is needed to install";
    QTest::newRow("a package the database imports")
        << "import \"kdbush\";" << true << "kdbush lies outside the copy";
    QTest::newRow("a package the database requires")
        << "import { createRequire } from \"node:module\"; "
           "createRequire(import.meta.url)(\"kdbush\");"
        << true << "kdbush lies outside the copy";
}

void TestImport::plantedModulesDoNotRun()
{
    QFETCH(QString, databaseImports);
    QFETCH(bool, copyHasPredictor);
    QFETCH(QString, message);
    QTemporaryDir temporary;
    const QString planted = temporary.filePath(QStringLiteral("node_modules"));
    const QString copy = temporary.filePath(QStringLiteral("shared/copy"));
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(copyFixture(temporary.filePath(QStringLiteral("shared"))));
    QVERIFY(QDir().mkpath(planted + QStringLiteral("/@neaps")));
    const QString predictorDir = QStringLiteral("/node_modules/@neaps/tide-predictor");
    QVERIFY(QDir().rename(copy + predictorDir, planted + QStringLiteral("/@neaps/tide-predictor")));
    if (copyHasPredictor) {
        QCOMPARE(QProcess::execute(QStringLiteral("cp"),
                                   {QStringLiteral("-R"),
                                    QStringLiteral(IMPORT_FIXTURE_DIR "/copy") + predictorDir,
                                    copy + QStringLiteral("/node_modules/@neaps/")}),
                 0);
    }
    const QString ran = temporary.filePath(QStringLiteral("planted code ran"));
    const QByteArray plant =
        "import { writeFileSync } from \"node:fs\"; writeFileSync(" +
        QJsonDocument(QJsonArray{ran}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
        ", \"\");\n";
    QFile predictor(planted + QStringLiteral("/@neaps/tide-predictor/index.js"));
    QVERIFY(predictor.open(QIODevice::Append));
    predictor.write(plant);
    predictor.close();
    QVERIFY(QDir().mkpath(planted + QStringLiteral("/kdbush")));
    for (const auto& [name, text] :
         {std::pair{"package.json", QByteArray(R"({"name": "kdbush", "main": "index.js"})")},
          std::pair{
              "index.js",
              "require(\"node:fs\").writeFileSync(" +
                  QJsonDocument(QJsonArray{ran}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
                  ", \"\");\n"}}) {
        QFile file(planted + QStringLiteral("/kdbush/") + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QFile database(copy + QStringLiteral("/node_modules/@neaps/tide-database/index.js"));
    QVERIFY(database.open(QIODevice::ReadOnly));
    const QByteArray module = databaseImports.toUtf8() + '\n' + database.readAll();
    database.close();
    QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
    database.write(module);
    database.close();

    const Run run = runImporter({copy}, temporary.filePath(QStringLiteral("home")),
                                pathWith(temporary.filePath(QStringLiteral("bin"))));
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(ran));
}

// Without a copy, npm installs the pinned versions from the importer's own lockfile with no
// install scripts (npm ci), or another version asked for, still with none; both into a cache
// only the user can enter. A stand-in npm notes how it is run and installs the fixture.
void TestImport::installsPinnedWithoutScripts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("cache");
    QTest::addColumn<QString>("npmArguments");
    QTest::addColumn<QString>("version");
    QTest::newRow("pinned") << QStringList() << "npm"
                            << "ci --ignore-scripts"
                            << "0.10.20260924";
    QTest::newRow("another version") << QStringList{"--database-version", "0.10.1"} << "npm-0.10.1"
                                     << "install --save-exact --ignore-scripts"
                                     << "0.10.1";
}

void TestImport::installsPinnedWithoutScripts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, cache);
    QFETCH(QString, npmArguments);
    QFETCH(QString, version);
    QTemporaryDir temporary;
    QVERIFY(copyFixture(temporary.path()));
    const QString log = temporary.filePath(QStringLiteral("npm.log"));
    const QByteArray npm =
        "#!/bin/sh\n"
        "printf '%s\\n' \"$*\" >>'" +
        log.toUtf8() +
        "'\n"
        "while [ \"$1\" != --prefix ]; do shift; done\n"
        "cp -R '" +
        temporary.filePath(QStringLiteral("copy")).toUtf8() +
        "/node_modules' \"$2\"/\n"
        "version=$(sed -n 's/.*\"@neaps\\/tide-database\": \"\\(.*\\)\".*/\\1/p' "
        "\"$2/package.json\")\n"
        "sed -i \"s/\\\"0\\.10\\.1\\\"/\\\"$version\\\"/\" "
        "\"$2/node_modules/@neaps/tide-database/package.json\"\n";
    const QString home = temporary.filePath(QStringLiteral("home"));
    const QString bin =
        pathWith(temporary.filePath(QStringLiteral("bin")), npm) + QStringLiteral(":/usr/bin:/bin");
    Run run = runImporter(arguments, home, bin);
    QVERIFY2(run.status == 0, qPrintable(run.err + run.out));
    const QString directory = home + QStringLiteral("/cache/ebbmark/") + cache;
    QFile logged(log);
    QVERIFY(logged.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(logged.readAll()).trimmed();
    QVERIFY2(line.startsWith(npmArguments + QStringLiteral(" --prefix ") + directory),
             qPrintable(line));
    QVERIFY(run.out.contains(
        QStringLiteral("@neaps/tide-database %1 and @neaps/tide-predictor 0.11.0").arg(version)));
    QVERIFY(run.out.contains(QStringLiteral("tide-database-%1.tcd").arg(version)));
    QFile manifest(directory + QStringLiteral("/package.json"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(manifest.readAll())
                 .object()
                 .value(u"dependencies")
                 .toObject()
                 .value(u"@neaps/tide-database")
                 .toString(),
             version);
    QFile lock(directory + QStringLiteral("/package-lock.json"));
    QFile shipped(QStringLiteral(IMPORT_LOCKFILE));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QCOMPARE(lock.open(QIODevice::ReadOnly) && lock.readAll() == shipped.readAll(),
             arguments.isEmpty());
    for (const QString& made : {QFileInfo(directory).path(), directory}) {
        QCOMPARE(QFileInfo(made).permissions() &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // What is installed is used as it is: npm is not run again.
    run = runImporter(arguments, home, bin);
    QCOMPARE(run.status, 0);
    QVERIFY(logged.seek(0));
    QCOMPARE(QString::fromUtf8(logged.readAll()).count(u'\n'), 1);
}

// A cache another user could write is not used: what is installed there would run.
void TestImport::sharedCacheRefused()
{
    QTemporaryDir temporary;
    const QString cache = temporary.filePath(QStringLiteral("home/cache/ebbmark/npm"));
    QVERIFY(QDir().mkpath(cache));
    QVERIFY(QFile::setPermissions(cache, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::WriteOther | QFile::ExeOther));
    const Run run =
        runImporter({}, temporary.filePath(QStringLiteral("home")),
                    pathWith(temporary.filePath(QStringLiteral("bin")), "#!/bin/sh\nexit 1\n"));
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(cache + QStringLiteral(" is not a directory of your own")),
             qPrintable(run.err));
    QVERIFY(QDir(cache).isEmpty());
}

void TestImport::currents_data()
{
    QTest::addColumn<bool>("slackBeforeEbbOmitted");
    QTest::newRow("both slack offsets") << false;
    QTest::newRow("the slack before ebb omitted") << true;
}

// The database's current stations in the file as the harmonics files hold theirs: knots, the
// flood and ebb directions, the mean flow, a subordinate's offsets with its slacks'; listed and
// predicted by the program.
void TestImport::currents()
{
    QFETCH(bool, slackBeforeEbbOmitted);
    QJsonObject read = m_read;
    QJsonArray stations = read.value(u"stations").toArray();
    for (const QJsonValue& current :
         readJson(QStringLiteral("currents.json")).value(u"stations").toArray()) {
        stations.append(current);
    }
    read[QStringLiteral("stations")] = stations;
    if (slackBeforeEbbOmitted) {
        changeStation(read, QStringLiteral("noaa/ACT1591"), [](QJsonObject& station) {
            QJsonObject current = station.value(u"current").toObject();
            QJsonObject offsets = current.value(u"offsets").toObject();
            offsets.remove(u"slack_before_ebb");
            current[QStringLiteral("offsets")] = offsets;
            station[QStringLiteral("current")] = current;
        });
    }
    QString error;
    const std::optional<StationImport> content = importFrom(read, false, &error);
    QVERIFY2(content, qPrintable(error));
    QCOMPARE(content->report.currentReferences, 1);
    QCOMPARE(content->report.currentSubordinates, 1);
    const QString leftOut = content->report.leftOut.join(u'\n');
    QVERIFY2(leftOut.contains(u"chs-active-pass (Active Pass Current, British Columbia, Canada): "
                              u"it gives no harmonic constituents"),
             qPrintable(leftOut));
    QVERIFY2(leftOut.contains(u"chs-malibu-rapids (Malibu Rapids Current, British Columbia, "
                              u"Canada): its current is given by lags"),
             qPrintable(leftOut));

    const std::optional<tides::StationRecord> reference =
        recordOf(*content, QStringLiteral("noaa/ACT1616"));
    QVERIFY(reference);
    QVERIFY(reference->current);
    QCOMPARE(reference->name,
             "Pollock Rip Channel (Butler Hole) Current, Massachusetts, United States");
    QCOMPARE(reference->floodDirection, 37);
    QCOMPARE(reference->ebbDirection, 217);
    QCOMPARE(qRound(reference->datumOffset * 100), 15);
    QVERIFY(!reference->constants.empty());
    const std::optional<tides::StationRecord> subordinate =
        recordOf(*content, QStringLiteral("noaa/ACT1591"));
    QVERIFY(subordinate);
    QVERIFY(subordinate->current);
    QCOMPARE(subordinate->reference,
             static_cast<int>(content->ids.indexOf(QStringLiteral("noaa/ACT1616"))));
    QCOMPARE(subordinate->highMinutes, 63);
    QCOMPARE(subordinate->lowMinutes, 74);
    QCOMPARE(qRound(subordinate->highMultiply * 10), 9);
    QCOMPARE(subordinate->slackBeforeFloodMinutes, std::optional(83));
    QCOMPARE(subordinate->slackBeforeEbbMinutes,
             slackBeforeEbbOmitted ? std::nullopt : std::optional(77));
    QCOMPARE(subordinate->floodDirection, 80);

    QTemporaryDir data;
    QVERIFY(data.isValid());
    QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("ebbmark/harmonics"))));
    const QString path = data.filePath(QStringLiteral("ebbmark/harmonics/") + content->fileName());
    const std::string problem = tides::writeTcd(path.toStdString(), content->firstYear,
                                                content->constituents, content->nextRecord());
    QVERIFY2(problem.empty(), problem.c_str());
    const auto run = [&](const QStringList& arguments) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), data.filePath(QStringLiteral("c")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), data.filePath(QStringLiteral("k")));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(EBBMARK_EXECUTABLE), arguments);
        program.waitForFinished(60000);
        return QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
    };
    const QString listed = run({QStringLiteral("--stations"), QStringLiteral("Old Man Shoal"),
                                QStringLiteral("--currents")});
    QVERIFY2(listed.contains(u"Old Man Shoal Current, Massachusetts, United States\t") &&
                 listed.contains(u"current, offsets from Pollock Rip Channel (Butler Hole) "
                                 u"Current, Massachusetts, United States") &&
                 listed.contains(path),
             qPrintable(listed));
    const QString table = run(
        {QStringLiteral("--station"),
         QStringLiteral("Pollock Rip Channel (Butler Hole) Current, Massachusetts, United States"),
         QStringLiteral("--table"), QStringLiteral("--days"), QStringLiteral("1"),
         QStringLiteral("--date"), QStringLiteral("2027-03-01"), QStringLiteral("--time"),
         QStringLiteral("00:00")});
    QVERIFY2(table.contains(u"knots, flood 037°, ebb 217° true") && table.contains(u"Max flood") &&
                 table.contains(u"Max ebb") && table.contains(u"Slack, ebb begins") &&
                 table.contains(u"217°"),
             qPrintable(table));
}

// Creates a QCoreApplication but no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
