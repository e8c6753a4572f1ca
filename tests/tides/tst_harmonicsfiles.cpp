#include "support/unusablefile.h"
#include "tcdfixture.h"

#include "tides/descriptorwrite.h"
#include "tides/harmonics.h"
#include "tides/readerprocess.h"
#include "tides/stationrecords.h"
#include "tides/texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

using tides::Catalogue;
using tides::Harmonics;
using tides::HarmonicsError;
using tides::StationCache;

namespace
{

constexpr const char* kPier = "Pier 22\u00BD, Testing Bay";
constexpr const char* kAnnex = "Pier 22\u00BD Annex, Testing Bay";

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// The message of the HarmonicsError that `use` throws; empty when it throws none.
template <typename Use> QString errorOf(Use use)
{
    try {
        use();
    } catch (const HarmonicsError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// A rewrite within one tick of the file system's clock may keep a file's time: moved on, as any
// later edit would.
void moveTimeOn(const std::string& path, int seconds)
{
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() +
                                               std::chrono::seconds{seconds});
}

std::vector<std::string> namesOf(const std::vector<tides::StationInfo>& stations)
{
    std::vector<std::string> names;
    for (const tides::StationInfo& station : stations) {
        names.push_back(station.name);
    }
    return names;
}

// A small index answer of two records, and the offsets of its fields.
constexpr std::size_t kCountAt = 14 + 1 + 4 + 4;
constexpr std::size_t kLatitudeAt = kCountAt + 4 + 4 + 1;
constexpr std::size_t kNameSizeAt = kLatitudeAt + 8 + 8 + 4;
std::string smallIndex(const std::string& name = "North")
{
    tides::FileIndex index;
    index.firstYear = 2026;
    index.lastYear = 2027;
    for (int record = 0; record < 2; ++record) {
        tides::IndexEntry entry;
        entry.info.record = record;
        entry.info.name = record == 0 ? name : "South";
        entry.info.reference = record == 0;
        entry.info.referenceRecord = record == 0 ? -1 : 0;
        entry.tide = true;
        index.entries.push_back(entry);
    }
    return tides::encodeIndex(index);
}

template <typename T> std::string with(std::string bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
}

// All a station says, on one line, for comparing answers.
QString described(const tides::StationInfo& station)
{
    return QString::fromStdString(
        station.name + '|' + std::to_string(station.record) + '|' +
        std::to_string(station.latitude) + '|' + std::to_string(station.longitude) + '|' +
        (station.reference ? "reference" : "subordinate") + '|' + station.timeZone + '|' +
        std::to_string(station.referenceRecord) + '|' + station.referenceName + '|' +
        station.datum + '|' + station.units + '|' + station.agency + '|' + station.stationId + '|' +
        station.notes + '|' + station.restriction + '|' + station.file + '|' +
        std::to_string(station.firstYear) + '|' + std::to_string(station.lastYear) + '|' +
        station.source);
}

QStringList described(const std::vector<tides::StationInfo>& stations)
{
    QStringList lines;
    for (const tides::StationInfo& station : stations) {
        lines << described(station);
    }
    return lines;
}

// What a lookup gives: its outcome, the station, and every match in order.
QStringList described(const tides::StationLookup& lookup)
{
    return QStringList{QString::number(static_cast<int>(lookup.outcome)),
                       described(lookup.station)} +
           described(lookup.matches);
}

// A station's levels at a few moments of its years, exactly.
QStringList levelsOf(const tides::Station& station)
{
    using namespace std::chrono;
    QStringList levels;
    const tides::Instant start{sys_days{year{2026} / 6 / 1}};
    for (const tides::Instant time :
         {start, start + hours{7} + minutes{20}, tides::Instant{sys_days{year{2027} / 3 / 15}}}) {
        levels << QString::number(station.level(time), 'g', 17);
    }
    return levels;
}

// Every kind of answer a catalogue of the fixture gives, through each of its members.
QStringList answersOf(const Catalogue& catalogue)
{
    QStringList answers = described(catalogue.stations());
    answers << described(catalogue.stations("annex"));
    answers << described(catalogue.find("pier 22\u00BD, TESTING BAY"));
    answers << described(catalogue.find("testing"));
    answers << described(catalogue.find("narrows"));
    answers << described(catalogue.find("atlantis"));
    answers << described(catalogue.nearest({37.8, -122.4}, 2));
    for (const char* name : {kPier, kAnnex}) {
        const QString error =
            errorOf([&] { answers << levelsOf(catalogue.station(catalogue.find(name).station)); });
        if (!error.isEmpty()) {
            answers << error;
        }
    }
    for (const std::string& problem : catalogue.problems()) {
        answers << QString::fromStdString(problem);
    }
    return answers;
}

// Where the parts of the catalogue's index of the fixture alone lie in its cache file. The
// header names only the file's path, and the texts pool starts with the first station's name:
// the tables before it are found from there, each of fixed size for the fixture's 3 records,
// all shown.
constexpr std::size_t kFixtureRecords = 3;
constexpr std::size_t kCatalogueRecordSize = 4 + 4 + 4 + 4 + 8 + 8 + 10 * (4 + 4) + 8;
struct CatalogueLayout {
    std::size_t texts = 0;
    std::size_t sorted = 0; // a station's number, for each in the order of their names
    std::size_t shown = 0;  // a station's record, where its folded name starts
    // At +0 its file, +4 number, +8 kind, +12 reference record, +16 latitude, +24 longitude,
    // +32 its name's start and +36 size in the texts, then the other 9 texts' (the last: its
    // aliases), then at +112 the check of it all.
    std::size_t records = 0;
    // The file count, the one file's two years and problem size, then the counts of records,
    // stations shown, texts' and folded names' bytes, places.
    std::size_t body = 0;
    // After the folded names, the grid's cells (at +0 the first place, +4 how many, +8 their
    // check) and the places (at +0 latitude, +8 longitude, +16 station, +20 where it stands).
    std::size_t cells = 0;
    std::size_t places = 0;
    std::size_t record(std::size_t number) const { return records + number * kCatalogueRecordSize; }

    explicit CatalogueLayout(const std::string& bytes)
    {
        texts = bytes.find(kPier);
        sorted = texts - kFixtureRecords * 4;
        shown = sorted - kFixtureRecords * 8;
        records = shown - kFixtureRecords * kCatalogueRecordSize;
        body = records - 5 * 4 - (4 + 4 + 4 + 4);
        std::uint32_t placed = 0;
        if (body + 36 <= bytes.size()) {
            std::memcpy(&placed, bytes.data() + body + 32, sizeof placed);
        }
        places = bytes.size() - std::size_t{placed} * (8 + 8 + 4 + 4);
        cells = places - 36 * 72 * (4 + 4 + 8);
    }
};
using Damage = std::function<std::string(const std::string&, const CatalogueLayout&)>;

} // namespace

Q_DECLARE_METATYPE(Damage)

// Harmonics files from outside: each read by a reader process whose answer is checked before
// use, several files with the first of a station winning, the station cache, cleaned texts.
class TestHarmonicsFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void damagedFileLeavesTheOthers_data();
    void damagedFileLeavesTheOthers();
    void fileChangedOrGoneAfterItsIndex();
    void readerAnswersAreChecked_data();
    void readerAnswersAreChecked();
    void readerProcessIsContained_data();
    void readerProcessIsContained();
    void shownTexts_data();
    void shownTexts();
    void utf8Checked_data();
    void utf8Checked();
    void textsFromTheFileAreCleaned();
    void severalFilesFirstWins();
    void hiddenReferencesKeepTheirChain();
    void installedFilesInOrder();
    void cacheIsCheckedBeforeUse_data();
    void cacheIsCheckedBeforeUse();
    void yearsOutsideTheTablesAreRefused();
    void catalogueIndexIsCheckedBeforeAndWhileUsed_data();
    void catalogueIndexIsCheckedBeforeAndWhileUsed();
    void catalogueIndexIsKeyedOnItsFiles();
    void indexMadeReadyIsTheOneUsed();
    void lookupsThroughTheIndexAgreeWithTheFile_data();
    void lookupsThroughTheIndexAgreeWithTheFile();
    void nearestThroughTheIndexAgreeWithTheWholeList_data();
    void nearestThroughTheIndexAgreeWithTheWholeList();
    void indexInUseOutlivesItsCacheFile_data();
    void indexInUseOutlivesItsCacheFile();
    void cacheOthersCouldWriteIsNotUsed_data();
    void cacheOthersCouldWriteIsNotUsed();
    // After the test above: the cache says once in a run that it is not used, and this one
    // makes it say so.
    void cacheLeavesWhatIsNotAFile_data();
    void cacheLeavesWhatIsNotAFile();

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    StationCache cache() const { return StationCache(path("cache").toStdString()); }
    // The one catalogue cache file in `directory`.
    static QString catalogueFileIn(const QString& directory)
    {
        const QStringList files = QDir(directory).entryList({"catalogue-*.cache"}, QDir::Files);
        return files.size() == 1 ? directory + '/' + files.front() : QString();
    }

    QTemporaryDir m_dir;
    std::string m_fixture;
    QByteArray m_fixtureBytes;
};

void TestHarmonicsFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fixture = path("small.tcd").toStdString();
    QVERIFY(writeTcdFixture(m_fixture));
    m_fixtureBytes = readAll(path("small.tcd"));
    QVERIFY(m_fixtureBytes.contains("[END OF ASCII HEADER DATA]"));
}

void TestHarmonicsFiles::damagedFileLeavesTheOthers_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("message");

    const QByteArray whole = m_fixtureBytes;
    const qsizetype headerEnd = whole.indexOf("[END OF ASCII HEADER DATA]");
    const QByteArray cannotRead = "libtcd cannot read it";
    QTest::newRow("cut in its header")
        << QByteArray("file") << whole.left(headerEnd / 2) << cannotRead;
    QTest::newRow("cut after its header")
        << QByteArray("file") << whole.left(headerEnd + 40) << cannotRead;
    QTest::newRow("cut in its records")
        << QByteArray("file") << whole.left(whole.size() - 20) << cannotRead;
    QByteArray lyingCount = whole;
    lyingCount.replace("[NUMBER OF RECORDS] = 3", "[NUMBER OF RECORDS] = 9");
    QTest::newRow("a record count that lies") << QByteArray("file") << lyingCount << QByteArray();
    QByteArray hugeCount = whole;
    hugeCount.replace("[NUMBER OF RECORDS] = 3", "[NUMBER OF RECORDS] = 4294967295");
    QTest::newRow("a huge record count") << QByteArray("file") << hugeCount << QByteArray();
    // The zone's slot in the table of zones filled to well past its end: read, cut at the
    // slot's size, as a zone no system knows.
    QByteArray endless = whole;
    const qsizetype zone = endless.indexOf(":America/Los_Angeles");
    for (qsizetype i = zone; i < zone + 200; ++i) {
        endless[i] = endless[i] == '\0' ? 'x' : endless[i];
    }
    QTest::newRow("a name without its end") << QByteArray("file") << endless << QByteArray("");
    QTest::newRow("a folder") << QByteArray("folder") << QByteArray()
                              << QByteArray("not a regular file");
    QTest::newRow("a FIFO") << QByteArray("fifo") << QByteArray()
                            << QByteArray("not a regular file");
    QTest::newRow("missing") << QByteArray("missing") << QByteArray()
                             << QByteArray("No such file or directory");
    QTest::newRow("1 GiB without a header") << QByteArray("huge") << QByteArray() << cannotRead;
}

// Whatever a damaged file does to its reader, the file is named once with why, and the other
// files still serve.
void TestHarmonicsFiles::damagedFileLeavesTheOthers()
{
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, message);
    const QString damaged = path("damaged.tcd");
    QFile::remove(damaged);
    QDir(damaged).removeRecursively();
    if (kind == "file") {
        QVERIFY(writeAll(damaged, content));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(damaged));
    } else if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(damaged).constData(), 0600), 0);
    } else if (kind == "huge") {
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64{1} << 30));
    }
    const Catalogue catalogue({damaged.toStdString(), m_fixture}, cache());
    const auto stations = catalogue.stations("testing bay");
    QCOMPARE(namesOf(stations), (std::vector<std::string>{kPier, kAnnex}));
    if (message.isEmpty() && !message.isNull() && catalogue.problems().empty()) {
        // Read (unless its reader overran libtcd's buffer and was stopped, as under a
        // sanitizer): its texts are cut and checked, and a zone no system knows is not used.
        QCOMPARE(stations.front().file, damaged.toStdString());
        QVERIFY(!tides::isKnownTimeZone(stations.front().timeZone));
        return;
    }
    QCOMPARE(stations.front().file, m_fixture);
    QCOMPARE(catalogue.problems().size(), std::size_t{1});
    const QString problem = QString::fromStdString(catalogue.problems().front());
    QVERIFY2(problem.startsWith("cannot read the harmonics file " + damaged + ": "),
             qPrintable(problem));
    QVERIFY2(problem.contains(QString::fromUtf8(message)), qPrintable(problem));
    QVERIFY(!catalogue.allUnusable());
    QCOMPARE(catalogue.find(kPier).outcome, tides::StationLookup::Outcome::Found);
    // Alone, it leaves nothing to use.
    const Catalogue alone({damaged.toStdString()}, cache());
    QVERIFY(alone.stations().empty());
    QVERIFY(alone.allUnusable());
}

void TestHarmonicsFiles::fileChangedOrGoneAfterItsIndex()
{
    const QString copy = path("copy.tcd");
    QFile::remove(copy);
    QVERIFY(QFile::copy(path("small.tcd"), copy));
    const Harmonics harmonics(copy.toStdString(), cache());
    const tides::StationInfo pier = harmonics.find(kPier).station;
    QCOMPARE(pier.file, copy.toStdString());
    TcdFixtureTexts renamed;
    renamed.name = "Renamed Pier, Testing Bay";
    QVERIFY(writeTcdFixture(copy.toStdString(), renamed));
    QVERIFY(errorOf([&] { harmonics.station(pier); }).contains("changed while it was in use"));
    QVERIFY(QFile::remove(copy));
    QVERIFY(errorOf([&] { harmonics.station(pier); }).contains("No such file or directory"));
}

void TestHarmonicsFiles::readerAnswersAreChecked_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    const std::string good = smallIndex();
    const auto row = [](const char* name, const std::string& answer, const char* message) {
        QTest::newRow(name) << QByteArray::fromStdString(answer) << QString::fromUtf8(message);
    };
    row("as written", good, "");
    row("cut short", good.substr(0, good.size() - 1), "cut short");
    row("trailing bytes", good + "x", "past its end");
    row("another format", "[VERSION] = PFM Software - libtcd v2.2.7\n", "does not start");
    row("a count that lies", with<std::uint32_t>(good, kCountAt, 1000), "more than");
    row("a latitude not a number", with(good, kLatitudeAt, std::nan("")), "not a finite");
    row("a latitude out of range", with(good, kLatitudeAt, 91.0), "out of range");
    row("a name longer than the answer", with<std::uint32_t>(good, kNameSizeAt, 0xFFFFFFFF),
        "out of range");
    row("a name not UTF-8", smallIndex("Nor\xFF"), "not UTF-8");
    row("a refusal", tides::encodeRefusal("libtcd cannot read it"), "libtcd cannot read it");
    row("the answer to another question", tides::encodeConstants({}), "another question");
}

void TestHarmonicsFiles::readerAnswersAreChecked()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    const QString error = errorOf([&] { tides::decodeIndex(answer.toStdString()); });
    if (message.isEmpty()) {
        QCOMPARE(error, QString());
    } else {
        QVERIFY2(error.contains(message), qPrintable(error));
    }
}

Q_DECLARE_METATYPE(std::function<std::string()>)

void TestHarmonicsFiles::readerProcessIsContained_data()
{
    QTest::addColumn<std::function<std::string()>>("read");
    QTest::addColumn<QByteArray>("message");
    using Read = std::function<std::string()>;
    QTest::newRow("answers") << Read([] { return std::string("answer"); }) << QByteArray("");
    QTest::newRow("aborts") << Read([]() -> std::string { std::abort(); })
                            << QByteArray("stopped: Aborted");
    QTest::newRow("crashes") << Read([]() -> std::string {
        std::raise(SIGSEGV);
        return {};
    }) << QByteArray("stopped: Segmentation fault");
    QTest::newRow("hangs") << Read([]() -> std::string {
        for (;;) {
            pause();
        }
    }) << QByteArray("took longer than");
    QTest::newRow("runs out of memory") << Read([] {
        std::string big(std::size_t{2} << 30, 'x');
        return big.substr(0, 1);
    }) << QByteArray("its reader"); // fails, or is stopped, as the build's allocator goes
    QTest::newRow("answers too much")
        << Read([] { return std::string(std::size_t{1} << 20, 'x'); }) << QByteArray("too long");
    QTest::newRow("opens files without end") << Read([] {
        int opened = 0;
        while (opened < 1000 && ::open("/dev/null", O_RDONLY) >= 0) {
            ++opened;
        }
        return std::to_string(opened);
    }) << QByteArray("");
}

void TestHarmonicsFiles::readerProcessIsContained()
{
    QFETCH(std::function<std::string()>, read);
    QFETCH(QByteArray, message);
    tides::ReaderLimits limits;
    limits.timeout = std::chrono::milliseconds{500};
    limits.memoryBytes = std::size_t{256} << 20;
    limits.answerBytes = 64 * 1024;
    limits.openFiles = 16;
    std::string answer;
    const QString error = errorOf([&] { answer = tides::answerOfReader(read, limits); });
    if (message.isEmpty()) {
        QCOMPARE(error, QString());
        QVERIFY(answer == "answer" || std::stoi(answer) < limits.openFiles);
    } else {
        QVERIFY2(error.contains(QString::fromUtf8(message)), qPrintable(error));
    }
}

void TestHarmonicsFiles::shownTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << QByteArray("Brest, France") << QByteArray("Brest, France");
    QTest::newRow("colour escape") << QByteArray("Bre\x1b[1;31mst") << QByteArray("Brest");
    QTest::newRow("window title") << QByteArray("\x1b]0;pwned\x07"
                                                "Brest")
                                  << QByteArray("Brest");
    QTest::newRow("title ended by ESC backslash")
        << QByteArray("\x1b]2;x\x1b\\Brest") << QByteArray("Brest");
    QTest::newRow("C1 control sequence") << QByteArray("Bre\xC2\x9B"
                                                       "2Jst")
                                         << QByteArray("Brest");
    QTest::newRow("line break between words")
        << QByteArray("Line\nBreak") << QByteArray("Line Break");
    QTest::newRow("CR LF, tab, separators, none at the ends")
        << QByteArray("\r\nLine\r\nBreak\tBay\u2028Inlet\u0085Cove\n\t\r")
        << QByteArray("Line Break Bay Inlet Cove");
    QTest::newRow("break beside a blank") << QByteArray("Line \nBreak") << QByteArray("Line Break");
    QTest::newRow("direction override") << QByteArray("Bre\u202Est\u2029") << QByteArray("Brest");
    QTest::newRow("letters kept") << QByteArray("Île d'Yeu, 東京") << QByteArray("Île d'Yeu, 東京");
    QTest::newRow("controls among eight-byte runs")
        << QByteArray("Brest, Finis\x7F"
                      "tere, Brittany\x1F, France")
        << QByteArray("Brest, Finistere, Brittany, France");
    QTest::newRow("bytes not UTF-8 dropped") << QByteArray("Bre\xFFst") << QByteArray("Brest");
}

void TestHarmonicsFiles::shownTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(tides::shownText(text.toStdString())), shown);
}

// Names, zones and notes reach the program cleaned, whatever the file holds, in ISO 8859-1 or
// UTF-8.
void TestHarmonicsFiles::utf8Checked_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    // Long runs of ASCII around what is checked character by character.
    const QByteArray run = "Licence: Public domain\nSource: ";
    QTest::newRow("ASCII with line breaks") << run + run << true;
    QTest::newRow("an accent after a run") << run + "\xC3\x8Ele" + run << true;
    QTest::newRow("four bytes at the end") << run + "\xF0\x9F\x8C\x8A" << true;
    QTest::newRow("a broken sequence after a run") << run + "\xC3(" + run << false;
    QTest::newRow("cut short at the end") << run + "\xE2\x82" << false;
    QTest::newRow("an overlong lead") << run + "\xC0\xAF" << false;
    QTest::newRow("Latin-1 in the middle of a run") << run.left(12) + "\xE9" + run << false;
}

// Whether a text is UTF-8, checked a run of ASCII at a time.
void TestHarmonicsFiles::utf8Checked()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QCOMPARE(tides::isUtf8(bytes.toStdString()), utf8);
}

void TestHarmonicsFiles::textsFromTheFileAreCleaned()
{
    TcdFixtureTexts texts;
    texts.name = "Evil\x1b[2J\x1b]0;owned\x07 Pier\xBD, Testing Bay";
    texts.zone = ":Europe/Paris\x1b[31m";
    texts.notes = "Source: test\nLicence: CC BY 4.0\x1b[0m";
    const std::string file = path("texts.tcd").toStdString();
    QVERIFY(writeTcdFixture(file, texts));
    const Harmonics harmonics(file, cache());
    const tides::StationInfo station = harmonics.stations().front();
    QCOMPARE(station.name, std::string("Evil Pier\u00BD, Testing Bay"));
    QCOMPARE(station.timeZone, std::string("Europe/Paris"));
    QCOMPARE(station.notes, std::string("Source: test; Licence: CC BY 4.0"));
    QVERIFY(!station.restriction.empty());
    QCOMPARE(tides::licenceOf(station), station.restriction);
    tides::StationInfo unrestricted = station;
    unrestricted.restriction.clear();
    QCOMPARE(tides::licenceOf(unrestricted), std::string("CC BY 4.0"));
    QVERIFY(tides::isKnownTimeZone("Europe/Paris"));
    for (const char* zone : {"Mars/Olympus", "../../etc/passwd", "", "/etc/localtime", "UTC\n"}) {
        QVERIFY2(!tides::isKnownTimeZone(zone), zone);
    }
}

// The first file that holds a station gives it: the same name, or the same number of the same
// agency, in a later file is left out; every file's own records stay.
void TestHarmonicsFiles::severalFilesFirstWins()
{
    TcdFixtureTexts numbered;
    numbered.agency = "NOS";
    numbered.stationId = "9414290";
    const std::string first = path("first.tcd").toStdString();
    QVERIFY(writeTcdFixture(first, numbered));
    TcdFixtureTexts sameNumber = numbered;
    sameNumber.name = "Renamed Pier, Testing Bay";
    const std::string second = path("second.tcd").toStdString();
    QVERIFY(writeTcdFixture(second, sameNumber));
    TcdFixtureTexts otherNumber = numbered;
    otherNumber.name = "Other Pier, Testing Bay";
    otherNumber.stationId = "1";
    const std::string third = path("third.tcd").toStdString();
    QVERIFY(writeTcdFixture(third, otherNumber));

    const Catalogue catalogue({first, second, third}, cache());
    const auto stations = catalogue.stations("testing bay");
    QCOMPARE(namesOf(stations),
             (std::vector<std::string>{kPier, kAnnex, "Other Pier, Testing Bay"}));
    QCOMPARE(stations[0].file, first);
    QCOMPARE(stations[1].file, first);
    QCOMPARE(stations[2].file, third);
    QVERIFY(catalogue.problems().empty());
    // A station of a later file predicts from its own file.
    const tides::Station other = catalogue.station(stations[2]);
    QCOMPARE(other.info().file, third);
    using namespace std::chrono;
    QVERIFY(!other
                 .extremes(tides::Instant{sys_days{year{2026} / 6 / 1}},
                           tides::Instant{sys_days{year{2026} / 6 / 2}})
                 .empty());
}

// A later file's subordinate of a subordinate is shown while the stations it goes back to are
// the first file's: its chain of references stays in the index, whole.
void TestHarmonicsFiles::hiddenReferencesKeepTheirChain()
{
    TcdFixtureTexts steps;
    steps.annexOfAnnex = true;
    const std::string second = path("steps.tcd").toStdString();
    QVERIFY(writeTcdFixture(second, steps));
    const QString directory = path("chain-cache");
    QDir(directory).removeRecursively();
    const StationCache chain(directory.toStdString());
    for (const char* source : {"made", "read back"}) {
        const Catalogue catalogue({m_fixture, second}, chain);
        const tides::StationLookup found = catalogue.find("annex steps");
        QCOMPARE(found.outcome, tides::StationLookup::Outcome::NotTide);
        QCOMPARE(found.station.file, second);
        QCOMPARE(found.station.referenceName, std::string(kAnnex));
        // The hidden annex it names still predicts from its own file's pier.
        tides::StationInfo hidden = found.station;
        hidden.record = found.station.referenceRecord;
        hidden.name = kAnnex;
        const QString error = errorOf([&] { catalogue.station(hidden); });
        QVERIFY2(error.isEmpty(), qPrintable(QString::fromLatin1(source) + ": " + error));
    }
}

void TestHarmonicsFiles::installedFilesInOrder()
{
    const QString home = path("home");
    const QString shared = path("shared");
    for (const QString& file :
         {home + "/ebbmark/harmonics/b.tcd", home + "/ebbmark/harmonics/a.tcd",
          home + "/ebbmark/harmonics/notes.txt", shared + "/ebbmark/harmonics/world.tcd"}) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(writeAll(file, "x"));
    }
    const QByteArray saved[] = {qgetenv("HFILE_PATH"), qgetenv("XDG_DATA_HOME"),
                                qgetenv("XDG_DATA_DIRS")};
    qputenv("HFILE_PATH", "/one.tcd::/two.tcd");
    qputenv("XDG_DATA_HOME", home.toUtf8());
    qputenv("XDG_DATA_DIRS", ("relative:" + path("none") + ':' + shared).toUtf8());
    const std::vector<std::string> files = Catalogue::installedFiles();
    qputenv("HFILE_PATH", saved[0]);
    qputenv("XDG_DATA_HOME", saved[1]);
    qputenv("XDG_DATA_DIRS", saved[2]);
    const std::string inHome = (home + "/ebbmark/harmonics/").toStdString();
    QCOMPARE(files,
             (std::vector<std::string>{"/one.tcd", "/two.tcd", inHome + "a.tcd", inHome + "b.tcd",
                                       (shared + "/ebbmark/harmonics/world.tcd").toStdString(),
                                       std::string(Harmonics::kDefaultPath)}));
}

void TestHarmonicsFiles::cacheIsCheckedBeforeUse_data()
{
    QTest::addColumn<QByteArray>("replacement");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another program's") << QByteArray("[Ondavel]\nPlace=Deep Run\n");
    QTest::newRow("cut in half") << QByteArray("half");
    QTest::newRow("a count that lies") << QByteArray("count");
}

// A cache file that is not whole, not ours, or holds an answer that does not check out is
// read again from the harmonics file, and the result is the same.
void TestHarmonicsFiles::cacheIsCheckedBeforeUse()
{
    QFETCH(QByteArray, replacement);
    const QString directory = path("checked-cache");
    QDir(directory).removeRecursively();
    const StationCache checked(directory.toStdString());
    const auto fresh = namesOf(Harmonics(m_fixture, checked).stations());
    const QStringList files = QDir(directory).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = directory + '/' + files.front();
    QByteArray bytes = readAll(file);
    if (replacement == "half") {
        bytes.truncate(bytes.size() / 2);
    } else if (replacement == "count") {
        // The record count sits right after the two years, at the answer's start.
        const qsizetype answer = bytes.indexOf("EBBMARK-TCD-2\n");
        QVERIFY(answer > 0);
        bytes[answer + kCountAt] = '\x7F';
    } else {
        bytes = replacement;
    }
    QVERIFY(writeAll(file, bytes));
    QCOMPARE(namesOf(Harmonics(m_fixture, checked).stations()), fresh);
    QCOMPARE(namesOf(Harmonics(m_fixture, checked).stations()), fresh);
    QVERIFY(readAll(file) != bytes);
}

void TestHarmonicsFiles::cacheLeavesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << QStringLiteral("fifo");
    QTest::newRow("device behind a symbolic link") << QStringLiteral("device");
    QTest::newRow("directory") << QStringLiteral("directory");
}

// What is not a regular file where a cache file goes is neither opened to block on, nor
// replaced, nor given a temporary file beside it: the answers are read afresh.
void TestHarmonicsFiles::cacheLeavesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    const QString directory = path("unusable-cache");
    QDir(directory).removeRecursively();
    const StationCache unusable(directory.toStdString());
    const auto fresh = namesOf(Harmonics(m_fixture, unusable).stations());
    const QStringList files = QDir(directory).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = directory + '/' + files.front();
    QVERIFY(QFile::remove(file));
    QVERIFY(MakeUnusableFile(file, kind));
    const QFileInfo before(file);

    QCOMPARE(namesOf(Harmonics(m_fixture, unusable).stations()), fresh);
    const QFileInfo after(file);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             files);
}

void TestHarmonicsFiles::yearsOutsideTheTablesAreRefused()
{
    using namespace std::chrono;
    const Harmonics harmonics(m_fixture, cache());
    for (const char* name : {kPier, kAnnex}) {
        const tides::Station station = harmonics.station(harmonics.find(name).station);
        const tides::Instant inside{sys_days{year{2027} / 12 / 31}};
        const tides::Instant after{sys_days{year{2028} / 1 / 1}};
        QVERIFY(station.covers(inside, inside));
        QVERIFY(!station.covers(inside, after));
        station.level(inside);
        const QString error = errorOf([&] { station.level(after); });
        QVERIFY2(error.endsWith("covers only the years 2026 to 2027"), qPrintable(error));
        QVERIFY(!errorOf([&] { station.extremes(inside, after + hours{1}); }).isEmpty());
        QVERIFY(!errorOf([&] {
                     station.level(tides::Instant{sys_days{year{2025} / 12 / 31}});
                 }).isEmpty());
    }
}

void TestHarmonicsFiles::catalogueIndexIsCheckedBeforeAndWhileUsed_data()
{
    QTest::addColumn<Damage>("damage");
    using Layout = CatalogueLayout;
    const auto row = [](const char* name, Damage damage) { QTest::newRow(name) << damage; };
    // Damage that keeps within every range: found by the record's check.
    row("a latitude changed within range",
        [](const std::string& b, const Layout& at) { return with(b, at.record(0) + 16, 38.5); });
    row("a record's check changed", [](const std::string& b, const Layout& at) {
        return with<std::uint64_t>(b, at.record(1) + 112, 1);
    });
    row("a shown station pointing at another record",
        [](const std::string& b, const Layout& at) { return with<std::uint32_t>(b, at.shown, 1); });
    row("empty", [](const std::string&, const Layout&) { return std::string(); });
    row("another program's",
        [](const std::string&, const Layout&) { return std::string("[Ondavel]\nPlace=Deep\n"); });
    row("cut in half",
        [](const std::string& b, const Layout&) { return b.substr(0, b.size() / 2); });
    row("cut by one byte",
        [](const std::string& b, const Layout&) { return b.substr(0, b.size() - 1); });
    row("one byte more", [](const std::string& b, const Layout&) { return b + 'x'; });
    const auto magic = [](const char* other) {
        return Damage([=](const std::string& b, const Layout&) {
            return std::string(other) + b.substr(std::strlen(other));
        });
    };
    row("the magic of another version", magic("EBBMARK-CATALOGUE-1\n"));
    // Two layouts went by that number: one without aliases, one with names cleaned otherwise.
    row("the magic of the version before", magic("EBBMARK-CATALOGUE-4\n"));
    row("a file count that lies",
        [](const std::string& b, const Layout& at) { return with<std::uint32_t>(b, at.body, 2); });
    row("a file's years out of range", [](const std::string& b, const Layout& at) {
        return with<std::int32_t>(b, at.body + 4, 0);
    });
    row("a record count that lies", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.body + 16, 1000);
    });
    row("a latitude of 1000",
        [](const std::string& b, const Layout& at) { return with(b, at.record(0) + 16, 1000.0); });
    row("a longitude not a number", [](const std::string& b, const Layout& at) {
        return with(b, at.record(2) + 24, std::nan(""));
    });
    row("a record's file out of range", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.record(0), 7);
    });
    row("a record's kind out of range", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.record(2) + 8, 4);
    });
    row("a reference record out of range", [](const std::string& b, const Layout& at) {
        return with<std::int32_t>(b, at.record(1) + 12, 99);
    });
    row("a reference that is subordinate", [](const std::string& b, const Layout& at) {
        return with<std::int32_t>(b, at.record(1) + 12, 1);
    });
    row("a text's offset past the texts", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.record(0) + 32, 1U << 30);
    });
    row("a text's size past the texts", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.record(0) + 36, 0xFFFFFFFF);
    });
    row("a text not cleaned",
        [](const std::string& b, const Layout& at) { return with(b, at.texts + 1, '\x1b'); });
    row("a text not UTF-8",
        [](const std::string& b, const Layout& at) { return with(b, at.texts + 1, '\xFF'); });
    row("a shown station's record out of range", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.shown, 99);
    });
    row("a folded name past its pool", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.shown + 8 + 4, 1U << 20);
    });
    row("a sorted-table entry out of range", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.sorted, 99);
    });
    row("a place moved within its cell", [](const std::string& b, const Layout& at) {
        double latitude = 0;
        std::memcpy(&latitude, b.data() + at.places, sizeof latitude);
        return with(b, at.places, latitude + 0.01);
    });
    row("a place's station out of range", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.places + 16, 99);
    });
    row("a place's check changed", [](const std::string& b, const Layout& at) {
        std::size_t cell = at.cells;
        for (std::uint32_t size = 0; size == 0; cell += 16) {
            std::memcpy(&size, b.data() + cell + 4, sizeof size);
        }
        return with<std::uint64_t>(b, cell - 16 + 8, 1);
    });
    row("a cell claiming a place of another", [](const std::string& b, const Layout& at) {
        return with<std::uint32_t>(b, at.cells + 4, 1);
    });
}

// The catalogue's own cache file, however damaged, gives the answers of a catalogue read from
// the files, and is written again whole.
void TestHarmonicsFiles::catalogueIndexIsCheckedBeforeAndWhileUsed()
{
    QFETCH(Damage, damage);
    const QString directory = path("catalogue-cache");
    QDir(directory).removeRecursively();
    const StationCache checked(directory.toStdString());
    const QStringList fresh = answersOf(Catalogue({m_fixture}, StationCache(std::string())));
    QVERIFY(!Catalogue({m_fixture}, checked).stations().empty());
    const QString file = catalogueFileIn(directory);
    QVERIFY(!file.isEmpty());
    const std::string whole = readAll(file).toStdString();
    const CatalogueLayout at(whole);
    QVERIFY(at.texts != std::string::npos && at.texts > at.body && at.body < whole.size());
    const auto numberAt = [&](std::size_t offset) {
        std::uint32_t number = 0;
        std::memcpy(&number, whole.data() + offset, sizeof number);
        return number;
    };
    // The parts are where the layout says: one file, 3 records all shown, the first one's name
    // at the texts' start.
    QCOMPARE(whole.find("EBBMARK-CATALOGUE-5\n"), std::size_t{0});
    QCOMPARE(numberAt(at.body), 1U);
    QCOMPARE(numberAt(at.body + 16), 3U);
    QCOMPARE(numberAt(at.body + 20), 3U);
    QCOMPARE(numberAt(at.record(0) + 32), 0U);
    QCOMPARE(numberAt(at.record(0) + 36), static_cast<std::uint32_t>(std::strlen(kPier)));
    QCOMPARE(numberAt(at.record(1) + 12), 0U);
    QCOMPARE(numberAt(at.body + 32), 2U);

    // A whole index is read where it lies, not made again.
    const auto inodeOf = [&] {
        struct stat status {
        };
        return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_ino : 0;
    };
    const ino_t read = inodeOf();
    QCOMPARE(answersOf(Catalogue({m_fixture}, checked)), fresh);
    QCOMPARE(inodeOf(), read);

    const QByteArray damaged = QByteArray::fromStdString(damage(whole, at));
    QVERIFY(damaged != QByteArray::fromStdString(whole));
    QVERIFY(writeAll(file, damaged));
    const Catalogue catalogue({m_fixture}, checked);
    QCOMPARE(answersOf(catalogue), fresh);
    QCOMPARE(readAll(file), QByteArray::fromStdString(whole));
    QCOMPARE(answersOf(Catalogue({m_fixture}, checked)), fresh);
}

// The index holds only for the files as they were: a file changed, gone or added is seen by
// the next catalogue.
// What an importer makes ready is the index the next catalogue reads as it lies, and one
// damaged in its records is made again whole.
void TestHarmonicsFiles::indexMadeReadyIsTheOneUsed()
{
    const QString directory = path("ready-cache");
    QDir(directory).removeRecursively();
    const StationCache ready(directory.toStdString());
    const QStringList fresh = answersOf(Catalogue({m_fixture}, StationCache(std::string())));
    QVERIFY(Catalogue({m_fixture}, ready).prepareIndex().empty());
    const QString file = catalogueFileIn(directory);
    QVERIFY(!file.isEmpty());
    const QByteArray whole = readAll(file);
    const auto inodeOf = [&] {
        struct stat status {
        };
        return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_ino : 0;
    };
    const ino_t made = inodeOf();
    QCOMPARE(answersOf(Catalogue({m_fixture}, ready)), fresh);
    QCOMPARE(inodeOf(), made);

    const CatalogueLayout at(whole.toStdString());
    QVERIFY(writeAll(file, QByteArray::fromStdString(
                               with<std::uint64_t>(whole.toStdString(), at.record(2) + 104, 1))));
    QVERIFY(Catalogue({m_fixture}, ready).prepareIndex().empty());
    QCOMPARE(readAll(file), whole);
    QVERIFY(inodeOf() != made);
}

void TestHarmonicsFiles::catalogueIndexIsKeyedOnItsFiles()
{
    const QString directory = path("keyed-cache");
    QDir(directory).removeRecursively();
    const StationCache keyed(directory.toStdString());
    const QString file = path("keyed.tcd");
    const std::string keyedFile = file.toStdString();
    const auto rewrite = [&](const TcdFixtureTexts& texts, int seconds) {
        const bool written = writeTcdFixture(keyedFile, texts);
        moveTimeOn(keyedFile, seconds);
        return written;
    };
    QVERIFY(rewrite({}, 0));
    QCOMPARE(namesOf(Catalogue({keyedFile}, keyed).stations()),
             (std::vector<std::string>{kPier, kAnnex}));
    const QString index = catalogueFileIn(directory);
    QVERIFY(!index.isEmpty());
    const QByteArray before = readAll(index);

    TcdFixtureTexts renamed;
    renamed.name = "Renamed Pier, Testing Bay";
    QVERIFY(rewrite(renamed, 10));
    {
        const Catalogue changed({keyedFile}, keyed);
        QCOMPARE(namesOf(changed.stations()), (std::vector<std::string>{renamed.name, kAnnex}));
        QCOMPARE(changed.find(kPier).outcome, tides::StationLookup::Outcome::NotFound);
        QCOMPARE(changed.station(changed.find("renamed").station).info().name, renamed.name);
    }
    QVERIFY(readAll(index) != before);
    QCOMPARE(namesOf(Catalogue({keyedFile}, keyed).stations()),
             (std::vector<std::string>{renamed.name, kAnnex}));

    QVERIFY(QFile::remove(file));
    {
        const Catalogue gone({keyedFile}, keyed);
        QVERIFY(gone.stations().empty());
        QVERIFY(gone.allUnusable());
        QCOMPARE(gone.problems().size(), std::size_t{1});
        const QString problem = QString::fromStdString(gone.problems().front());
        QVERIFY2(problem.contains(file) && problem.contains("No such file or directory"),
                 qPrintable(problem));
    }
    QVERIFY(rewrite({}, 20));
    QCOMPARE(namesOf(Catalogue({keyedFile}, keyed).stations()),
             (std::vector<std::string>{kPier, kAnnex}));

    // Another list of files has an index of its own, and leaves the first one's as it was.
    const QByteArray alone = readAll(index);
    TcdFixtureTexts other;
    other.name = "Other Pier, Testing Bay";
    const std::string otherFile = path("keyed-other.tcd").toStdString();
    QVERIFY(writeTcdFixture(otherFile, other));
    QCOMPARE(namesOf(Catalogue({keyedFile, otherFile}, keyed).stations()),
             (std::vector<std::string>{kPier, kAnnex, other.name}));
    QCOMPARE(QDir(directory).entryList({"catalogue-*.cache"}, QDir::Files).size(), 2);
    QCOMPARE(readAll(index), alone);
    QCOMPARE(namesOf(Catalogue({keyedFile}, keyed).stations()),
             (std::vector<std::string>{kPier, kAnnex}));
}

void TestHarmonicsFiles::lookupsThroughTheIndexAgreeWithTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("outcome");
    using Outcome = tides::StationLookup::Outcome;
    const auto row = [](const char* name, const char* text, Outcome outcome) {
        QTest::newRow(name) << QString::fromUtf8(text) << static_cast<int>(outcome);
    };
    row("exact, in capitals", "PIER 22\u00BD, \u00CELE BAY", Outcome::Found);
    row("exact, in small letters", "pier 22\u00BD, \u00EEle bay", Outcome::Found);
    row("in one name, an accented capital", "\u00CELE", Outcome::Found);
    row("in one name, a subordinate station", "annex", Outcome::Found);
    row("the one harmonic record of the place", "Pier 22\u00BD", Outcome::Found);
    row("in several names", "bay", Outcome::Ambiguous);
    row("in a current's name only", "narrows", Outcome::NotTide);
    row("a subordinate of a subordinate", "annex steps", Outcome::NotTide);
    row("in none", "atlantis", Outcome::NotFound);
    row("empty", "", Outcome::NotFound);
}

// A catalogue, from the index it makes and from the one it reads back, finds what the file's
// own lookup finds, and predicts the same levels.
void TestHarmonicsFiles::nearestThroughTheIndexAgreeWithTheWholeList_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("count");
    QTest::newRow("Boston") << 42.35 << -71.05 << 10;
    // Harmonic records with their "(sub)" twins, at the same place.
    QTest::newRow("Kauai") << 21.9 << -159.6 << 50;
    QTest::newRow("on a cell's corner") << 45.0 << -125.0 << 20;
    QTest::newRow("across the date line") << -15.0 << 179.9 << 20;
    QTest::newRow("at a pole") << 90.0 << 0.0 << 5;
    QTest::newRow("far from any coast") << -60.0 << -120.0 << 3;
    QTest::newRow("a thousand") << 0.0 << 0.0 << 1000;
    QTest::newRow("more than there are") << 10.0 << 10.0 << 100000;
}

// The nearest found from the grid of places are the ones a list of every station gives, in
// its order, wherever the place and however many are asked for.
void TestHarmonicsFiles::nearestThroughTheIndexAgreeWithTheWholeList()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, count);
    const Catalogue catalogue({std::string(Harmonics::kDefaultPath)}, cache());
    const tides::StationCatalogue whole(catalogue.stations());
    QVERIFY(whole.stations().size() > 3000);
    std::vector<std::string> expected;
    const std::vector<std::size_t> all = whole.search("", tides::GeoPoint{latitude, longitude});
    for (std::size_t i = 0; i < std::min<std::size_t>(all.size(), count); ++i) {
        expected.push_back(whole.at(all[i]).name);
    }
    QCOMPARE(namesOf(catalogue.nearest({latitude, longitude}, count)), expected);
}

void TestHarmonicsFiles::lookupsThroughTheIndexAgreeWithTheFile()
{
    QFETCH(QString, name);
    QFETCH(int, outcome);
    const std::string text = name.toStdString();
    const QString directory = path("lookup-cache");
    QDir(directory).removeRecursively();
    const StationCache lookups(directory.toStdString());
    TcdFixtureTexts accented;
    accented.name = "Pier 22\xBD, \xCEle Bay";
    accented.annexOfAnnex = true;
    const std::string file = path("accented.tcd").toStdString();
    QVERIFY(writeTcdFixture(file, accented));
    const Harmonics harmonics(file, StationCache(std::string()));
    const tides::StationLookup expected = harmonics.find(text);
    QCOMPARE(static_cast<int>(expected.outcome), outcome);
    if (expected.outcome == tides::StationLookup::Outcome::Ambiguous) {
        QCOMPARE(namesOf(expected.matches),
                 (std::vector<std::string>{"Pier 22\u00BD, \u00CEle Bay", kAnnex}));
    }
    // Files that cannot be used before it, so many that the files' part at the index's start
    // is longer than a first read of it: its stations are the catalogue's last file's.
    std::vector<std::string> files;
    for (int absent = 0; absent < 40; ++absent) {
        files.push_back(path("absent").toStdString() + std::string(100, 'x') +
                        std::to_string(absent) + ".tcd");
    }
    files.push_back(file);
    for (const QString source : {"made", "read back"}) {
        const Catalogue catalogue(files, lookups);
        QStringList answers{source};
        QStringList expectedAnswers{source};
        const QString error = errorOf([&] {
            const tides::StationLookup found = catalogue.find(text);
            answers << described(found) << described(catalogue.stations(text));
            if (found.outcome == tides::StationLookup::Outcome::Found) {
                answers << levelsOf(catalogue.station(found.station));
            }
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        expectedAnswers << described(expected) << described(harmonics.stations(text));
        if (expected.outcome == tides::StationLookup::Outcome::Found) {
            expectedAnswers << levelsOf(harmonics.station(expected.station));
        }
        QCOMPARE(answers, expectedAnswers);
    }
    // A subordinate station names its reference and takes its datum.
    if (expected.outcome == tides::StationLookup::Outcome::Found && !expected.station.reference) {
        QCOMPARE(expected.station.referenceName, std::string("Pier 22\u00BD, \u00CEle Bay"));
        QCOMPARE(expected.station.datum, harmonics.find("\u00EEle").station.datum);
    }
}

void TestHarmonicsFiles::indexInUseOutlivesItsCacheFile_data()
{
    QTest::addColumn<QString>("change");
    for (const char* change : {"replaced", "removed", "truncated to nothing", "cut in half"}) {
        QTest::newRow(change) << QString::fromLatin1(change);
    }
}

// A catalogue whose index came from the cache keeps answering as before, whatever another
// process does to the cache file meanwhile (a truncated file read in place would end the
// process with SIGBUS).
void TestHarmonicsFiles::indexInUseOutlivesItsCacheFile()
{
    QFETCH(QString, change);
    const QString directory = path("in-use-cache");
    QDir(directory).removeRecursively();
    const StationCache inUse(directory.toStdString());
    const QString file = path("in-use.tcd");
    QVERIFY(writeTcdFixture(file.toStdString()));
    const std::vector<std::string> files{file.toStdString()};
    Catalogue(files, inUse).stations();
    const QString index = catalogueFileIn(directory);
    const QByteArray before = readAll(index);
    QVERIFY(!before.isEmpty());

    const Catalogue first(files, inUse);
    const QStringList stations = described(first.stations());
    QCOMPARE(stations.size(), 2);
    const QByteArray name = QFile::encodeName(index);
    if (change == "replaced") {
        TcdFixtureTexts renamed;
        renamed.name = "Renamed Pier, Testing Bay";
        QVERIFY(writeTcdFixture(file.toStdString(), renamed));
        moveTimeOn(file.toStdString(), 10);
        QCOMPARE(namesOf(Catalogue(files, inUse).stations()),
                 (std::vector<std::string>{renamed.name, kAnnex}));
        QVERIFY(readAll(index) != before);
    } else if (change == "removed") {
        QVERIFY(QFile::remove(index));
    } else {
        QCOMPARE(::truncate(name.constData(), change == "cut in half" ? before.size() / 2 : 0), 0);
    }
    QCOMPARE(described(first.stations()), stations);
    QCOMPARE(described(first.stations("pier")), stations);
    QCOMPARE(described(first.find("annex").station), stations.back());
    const QString error = errorOf([&] { levelsOf(first.station(first.find(kPier).station)); });
    if (change == "replaced") {
        // Its harmonics file changed under it: said so, where the station is asked for.
        QVERIFY2(error.contains("changed while it was in use"), qPrintable(error));
    } else {
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
}

void TestHarmonicsFiles::cacheOthersCouldWriteIsNotUsed_data()
{
    QTest::addColumn<QString>("what"); // "folder" or "files"
    QTest::addColumn<bool>("chown");   // given to nobody, as root can
    QTest::addColumn<int>("mode");     // else made this mode
    QTest::addColumn<QString>("why");
    QTest::newRow("a folder of another user") << "folder" << true << 0700 << "another user";
    QTest::newRow("a folder others can write") << "folder" << false << 0777 << "writable by other";
    QTest::newRow("a folder its group can write") << "folder" << false << 0770 << "writable";
    QTest::newRow("files of another user") << "files" << true << 0600 << "another user";
    QTest::newRow("files others can write") << "files" << false << 0666 << "writable by other";
}

// Answers another user could have planted, keyed to the very file (path, size and time), are
// not taken: the stations are read from the file, said once on standard error, and nothing is
// written into a folder that is not the user's own.
void TestHarmonicsFiles::cacheOthersCouldWriteIsNotUsed()
{
    QFETCH(QString, what);
    QFETCH(bool, chown);
    QFETCH(int, mode);
    QFETCH(QString, why);
    if (chown && ::geteuid() != 0) {
        QSKIP("only root can give a folder or file to another user");
    }
    const QString directory = path("planted-cache");
    QDir(directory).removeRecursively();
    const StationCache planted(directory.toStdString());
    const std::string file = path("planted.tcd").toStdString();
    const std::vector<std::string> files{file};
    // The forgery: answers for a file of the same size and time, with another name.
    TcdFixtureTexts forged;
    forged.name = "Fake 22\xBD, Testing Bay";
    QVERIFY(writeTcdFixture(file, forged));
    const auto time = std::filesystem::last_write_time(file);
    const auto size = std::filesystem::file_size(file);
    QCOMPARE(Catalogue(files, planted).stations().front().name,
             std::string("Fake 22\u00BD, Testing Bay"));
    QVERIFY(writeTcdFixture(file));
    std::filesystem::last_write_time(file, time);
    QCOMPARE(std::filesystem::file_size(file), size);
    QCOMPARE(Catalogue(files, planted).stations().front().name,
             std::string("Fake 22\u00BD, Testing Bay"));

    const QStringList cached = QDir(directory).entryList(QDir::Files);
    QVERIFY(cached.size() >= 2);
    QStringList changed = what == "folder" ? QStringList{directory} : QStringList();
    for (const QString& name : cached) {
        if (what == "files") {
            changed << directory + '/' + name;
        }
    }
    for (const QString& name : changed) {
        const QByteArray bytes = QFile::encodeName(name);
        QCOMPARE(
            chown ? ::chown(bytes.constData(), 65534, 65534) : ::chmod(bytes.constData(), mode), 0);
    }
    const auto contents = [&] {
        QStringList listing;
        for (const QString& name : QDir(directory).entryList(QDir::Files)) {
            listing << name + ':' + QString::fromLatin1(readAll(directory + '/' + name).toHex());
        }
        return listing;
    };
    const QStringList before = contents();

    // In a process of its own, so that what it says once in a run is said here: the answers of
    // the catalogue used twice, and its standard error.
    const QString saidFile = path("planted-said");
    int answers[2];
    QCOMPARE(::pipe(answers), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int said =
            ::open(QFile::encodeName(saidFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(said, STDERR_FILENO);
        ::close(answers[0]);
        const QByteArray bytes =
            (answersOf(Catalogue(files, planted)) + answersOf(Catalogue(files, planted)))
                .join('\n')
                .toUtf8();
        ::_exit(tides::writeAll(answers[1], bytes.toStdString()) ? 0 : 1);
    }
    ::close(answers[1]);
    QByteArray answered;
    char bytes[4096];
    for (ssize_t size; (size = ::read(answers[0], bytes, sizeof bytes)) > 0;) {
        answered.append(bytes, size);
    }
    ::close(answers[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList fresh = answersOf(Catalogue(files, StationCache(std::string())));
    QCOMPARE(QString::fromUtf8(answered), (fresh + fresh).join('\n'));
    const QByteArray said = readAll(saidFile);
    QCOMPARE(said.count('\n'), 1);
    QVERIFY2(
        said.startsWith("ebbmark: not using the station cache " + QFile::encodeName(directory)) &&
            said.contains(why.toUtf8()),
        said.constData());

    if (what == "folder") {
        QCOMPARE(contents(), before);
    } else {
        // The folder is the user's own: the files are made again, theirs alone.
        for (const QString& name : QDir(directory).entryList(QDir::Files)) {
            struct stat status {
            };
            QCOMPARE(::stat(QFile::encodeName(directory + '/' + name).constData(), &status), 0);
            QCOMPARE(status.st_uid, ::geteuid());
            QCOMPARE(status.st_mode & 07777, mode_t{0600});
        }
        QCOMPARE(answersOf(Catalogue(files, planted)), fresh);
    }
}

QTEST_GUILESS_MAIN(TestHarmonicsFiles)
#include "tst_harmonicsfiles.moc"
