#include "tcdfixture.h"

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

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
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

} // namespace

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
    void textsFromTheFileAreCleaned();
    void severalFilesFirstWins();
    void installedFilesInOrder();
    void cacheIsCheckedBeforeUse_data();
    void cacheIsCheckedBeforeUse();
    void yearsOutsideTheTablesAreRefused();

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    StationCache cache() const { return StationCache(path("cache").toStdString()); }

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
    QTest::newRow("line breaks and tabs") << QByteArray("Bre\nst\t\r") << QByteArray("Brest");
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

QTEST_GUILESS_MAIN(TestHarmonicsFiles)
#include "tst_harmonicsfiles.moc"
