#include "app/import/stationimport.h"
#include "tides/harmonics.h"
#include "tides/stationsearch.h"
#include "tides/tcdwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <cmath>

using namespace std::chrono;

Q_DECLARE_METATYPE(std::function<void(QJsonObject&)>)

namespace
{

// The fixture's predictions cover 30 days from here (tools/compare-predictor.mjs).
const QDateTime kStart(QDate(2027, 3, 1), QTime(0, 0), QTimeZone::utc());
constexpr seconds kTimeLimit{120};
constexpr double kLevelLimit = 0.025;

QJsonObject readJson(const QString& name)
{
    QFile file(QStringLiteral(IMPORT_FIXTURE_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

tides::Instant instant(const QString& iso)
{
    return tides::Instant{
        seconds{QDateTime::fromString(iso, Qt::ISODateWithMs).toSecsSinceEpoch()}};
}

// Applies a change to the station of the given id in the reader's JSON.
void changeStation(QJsonObject& read, const QString& id,
                   const std::function<void(QJsonObject&)>& change)
{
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

const tides::StationRecord* recordOf(const StationImport& content, const QString& id)
{
    const qsizetype index = content.ids.indexOf(id);
    return index < 0 ? nullptr : &content.records[static_cast<std::size_t>(index)];
}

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
    void writerRefuses_data();
    void writerRefuses();
    void smoothBetweenYears_data();
    void smoothBetweenYears();
    void importerRefuses_data();
    void importerRefuses();

private:
    QTemporaryDir m_dir;
    QJsonObject m_read;
    std::optional<StationImport> m_content;
    std::unique_ptr<tides::Harmonics> m_file;
};

void TestImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_read = readJson(QStringLiteral("stations.json"));
    QString error;
    m_content = importStations(m_read, false, &error);
    QVERIFY2(m_content, qPrintable(error));
    QCOMPARE(m_content->fileName(), QStringLiteral("tide-database-0.10.20260924.tcd"));
    // libtcd holds one open file: write before any is read.
    const std::string path = m_dir.filePath(m_content->fileName()).toStdString();
    const std::string problem =
        tides::writeTcd(path, m_content->firstYear, m_content->constituents, m_content->records);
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
    const tides::StationRecord* record = recordOf(*m_content, id);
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
    const tides::StationRecord* record = recordOf(*m_content, id);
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
    const std::optional<StationImport> content = importStations(read, false, &error);
    QVERIFY2(content, qPrintable(error));
    const tides::StationRecord* brest = recordOf(*content, kBrest);
    QVERIFY(brest);
    int terms = 0;
    for (std::size_t i = 0; i < brest->amplitude.size(); ++i) {
        if (brest->amplitude[i] > 0) {
            ++terms;
            QCOMPARE(content->constituents[i].name, std::string("M2"));
            QVERIFY(std::abs(brest->amplitude[i] - std::sqrt(2.0)) < 1e-5);
            QVERIFY(std::abs(brest->phase[i] - 45) < 1e-3);
        }
    }
    QCOMPARE(terms, 1);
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
    const std::optional<StationImport> content = importStations(
        read, false, &error,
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
    const std::optional<StationImport> content = importStations(read, freeOnly, &error);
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
    QVERIFY(content->reportText().contains(content->report.leftOut.front()));
    QVERIFY(content->report.summary().contains(reason));
}

// The program's highs and lows of the imported file against the predictor's, fed the
// database's own stations: within 2 min and 2.5 cm wherever the turn is sharp.
void TestImport::agreesWithPredictor_data()
{
    QTest::addColumn<QString>("id");
    const QJsonObject predictions = readJson(QStringLiteral("predictions.json"));
    QVERIFY(predictions.size() >= 8);
    for (const QString& id : predictions.keys()) {
        QTest::newRow(qPrintable(id)) << id;
    }
}

void TestImport::agreesWithPredictor()
{
    QFETCH(QString, id);
    const QJsonArray theirs = readJson(QStringLiteral("predictions.json")).value(id).toArray();
    const tides::StationRecord* record = recordOf(*m_content, id);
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
}

void TestImport::writerRefuses()
{
    QFETCH(std::function<void(tides::StationRecord&)>, change);
    QFETCH(QString, problem);
    std::vector<tides::StationRecord> records = m_content->records;
    change(records[1]);
    const QString path = m_dir.filePath(QStringLiteral("refused.tcd"));
    const std::string refused =
        tides::writeTcd(path.toStdString(), m_content->firstYear, m_content->constituents, records);
    QVERIFY2(QString::fromStdString(refused).contains(problem), refused.c_str());
    QVERIFY(!QFile::exists(path));
}

// Tables that hold between mid-years change nothing at once, at New Year or at mid-year.
void TestImport::smoothBetweenYears_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::newRow("New Year") << QDateTime(QDate(2027, 1, 1), QTime(0, 0), QTimeZone::utc());
    QTest::newRow("mid-year") << QDateTime(QDate(2027, 7, 2), QTime(12, 0), QTimeZone::utc());
}

void TestImport::smoothBetweenYears()
{
    QFETCH(QDateTime, moment);
    const tides::Station brest = m_file->station(m_file->find("Brest, Brittany, France").station);
    const tides::Instant at{seconds{moment.toSecsSinceEpoch()}};
    double steepest = 0;
    for (tides::Instant time = at - hours{1}; time < at - seconds{10}; time += seconds{1}) {
        steepest = std::max(steepest, std::abs(brest.level(time + seconds{1}) - brest.level(time)));
    }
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
}

void TestImport::importerRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withNode);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir data;
    QProcess importer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), data.path());
    if (!withNode) {
        environment.insert(QStringLiteral("PATH"), data.path());
    }
    importer.setProcessEnvironment(environment);
    importer.start(QStringLiteral(IMPORTER_EXECUTABLE), arguments);
    QVERIFY(importer.waitForFinished());
    QCOMPARE(importer.exitCode(), status);
    QVERIFY2(QString::fromUtf8(importer.readAllStandardError()).contains(message),
             qPrintable(message));
    QVERIFY(QDir(data.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
