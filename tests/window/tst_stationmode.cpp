#include "support/logcapture.h"
#include "windowtest.h"

#include "app/core/stationsource.h"
#include "app/core/storedreference.h"
#include "app/dialogs/stationdialog.h"
#include "tides/harmonics.h"
#include "tides/tcdfixture.h"

#include <QHelpEvent>
#include <QSaveFile>
#include <QToolTip>

#include <chrono>
#include <cmath>
#include <optional>

using namespace windowtest;

namespace
{

// Read as March 4, 1994, 5:07 in the morning, local time: AMPM=0 stands for the morning. That is
// the reference the tests expect whenever this file is in use without a usable station.
const QByteArray kHarbourSettings = "[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n";
constexpr char kSanFrancisco[] = "San Francisco, San Francisco Bay, California";

// The name goes in as given, in UTF-8 and unchecked, so a test can store part of a name, an
// unknown one or an empty one.
QByteArray FollowingStation(const QByteArray& name)
{
    return kHarbourSettings + "Station=" + name + "\n";
}

// What the station itself predicts for a moment, worked out from its highs and lows.
struct Expected {
    // Zero means not found yet in both times; ExpectedFrom gives no result while either is still
    // zero.
    std::int64_t nextHigh = 0;
    std::int64_t nextLow = 0;
    bool rising = false;
    // Grows downwards, as screen coordinates do: 187 at high water, 562 at low water.
    double waterY = 0;
};

// Gives nullopt when the name does not lead to one station or when the events around the moment
// are incomplete; ExpectStation turns that into a failure.
std::optional<Expected> ExpectedFrom(const QByteArray& name, std::int64_t moment)
{
    const tides::Harmonics harmonics;
    const tides::StationLookup lookup = harmonics.find(name.toStdString());
    if (lookup.outcome != tides::StationLookup::Outcome::Found) {
        return std::nullopt;
    }
    const tides::Station station = harmonics.station(lookup.station);
    const tides::Instant at{std::chrono::seconds{moment}};
    // Two days each way leave room for an event before the moment and for both a high and a low
    // after it, even at a station with one tide a day.
    const std::vector<tides::Extreme> events =
        station.extremes(at - std::chrono::days{2}, at + std::chrono::days{2});
    Expected expected;
    const tides::Extreme* last = nullptr;
    const tides::Extreme* next = nullptr;
    // Counts on the events being in order of time: last is overwritten until the first event after
    // the moment, which next then keeps. An event exactly at the moment counts as past.
    for (const tides::Extreme& event : events) {
        if (event.time <= at) {
            last = &event;
            continue;
        }
        next = next ? next : &event;
        // The reference picks the field by the kind of event, and the test for zero lets the first
        // of that kind stand.
        std::int64_t& time = event.high ? expected.nextHigh : expected.nextLow;
        if (time == 0) {
            time = event.time.time_since_epoch().count();
        }
    }
    if (!last || !next || expected.nextHigh == 0 || expected.nextLow == 0) {
        return std::nullopt;
    }
    // Rising or falling as the water itself goes a minute later.
    expected.rising = station.level(at + std::chrono::minutes{1}) > station.level(at);
    // The event before the moment may be the high or the low one, so the pair is sorted by level.
    const double low = std::min(last->level, next->level);
    const double high = std::max(last->level, next->level);
    // The water's way since the last low or high water, in whole units as the one-tide model
    // counts it, from (260,562) at low water to (635,187) at high water.
    const double share = (station.level(at) - low) / (high - low);
    // The rounding applies to the way covered since the last event, so the two directions can
    // differ by one. At share 0.5, 187.5 is cut to 187 both times: rising gives 562 - 187 = 375,
    // falling gives 187 + 187 = 374.
    expected.waterY =
        next->high ? 562 - std::floor(share * 375) : 187 + std::floor((1 - share) * 375);
    return expected;
}

// The first two go through StoreStationName, as another copy of the program would store; the
// others act on the file directly.
enum class Change { StationSet, StationRemoved, ReplacedWhilePredicting, EditedInPlace, Removed };

} // namespace

Q_DECLARE_METATYPE(Change)

// The window following a real station named by the settings file, and its reload when the
// file changes on disk.
class TestStationMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void followsTheStation_data();
    void followsTheStation();
    void unusableStationLeavesTheReference_data();
    void unusableStationLeavesTheReference();
    void predictsForTheStation();
    void setHighTideLeavesTheStation_data();
    void setHighTideLeavesTheStation();
    void cancelledSetHighTideKeepsTheStation();

    void reloadsWhenTheFileChanges_data();
    void reloadsWhenTheFileChanges();
    void reloadsThroughASymbolicLink();
    void reloadsWhenTheFirstStoreMakesTheDirectory();
    void reloadsWhenTheDirectoryLinkChanges_data();
    void reloadsWhenTheDirectoryLinkChanges();
    void reloadsDuringAStreamOfChanges();
    void otherFilesLeaveTheWindowAlone();
    void stationWhoseFileWentBad();
    void followsTheStationAcrossAnImport();

private:
    void AnswerEntry(const QString& place, const QString& date, const QString& time, bool pm,
                     int button, QString* shownPlace = nullptr);
    void ExpectStation(const QByteArray& name, const QString& place);
    void ExpectReference(const QString& place, std::int64_t reference);

    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
};

void TestStationMode::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, which would fail one after the
    // other without the data.
    QVERIFY2(QFile::exists(QString::fromStdString(std::string(tides::Harmonics::kDefaultPath))),
             "the harmonics file of Debian's xtide-data is needed");
}

void TestStationMode::init()
{
    m_session.Begin(m_modals);
}

void TestStationMode::cleanup()
{
    Session::End(m_modals);
}

// Queues one answer that serves both entry dialogs. The one for the high tide has a place field;
// the one for a prediction has none, so the place is ignored there and callers pass {}.
void TestStationMode::AnswerEntry(const QString& place, const QString& date, const QString& time,
                                  bool pm, int button, QString* shownPlace)
{
    // Captures by value, because the answer runs after this method has returned. The shownPlace
    // pointer is copied as well, so the string it points to must live until the dialog has been
    // answered.
    m_modals->Expect([=](QWidget* dialog) {
        if (Edit(dialog, IDC_PLACE)) {
            // Read before TypePlace writes over the text the dialog came up with.
            if (shownPlace) {
                *shownPlace = Edit(dialog, IDC_PLACE)->text();
            }
            TypePlace(dialog, place);
        }
        TypeEntry(dialog, date, time, pm);
        Click(dialog, button);
    });
}

void TestStationMode::ExpectStation(const QByteArray& name, const QString& place)
{
    // Takes the moment from the clock itself, so the check works for the present and for a
    // prediction alike. It does not show that the moment is right; tests compare m_timeTarget
    // separately for that.
    const std::optional<Expected> expected =
        ExpectedFrom(name, theTideClock.m_timeTarget.GetTime());
    QVERIFY(expected);
    QVERIFY(theTideClock.m_pSource);
    QCOMPARE(theTideClock.m_timeNextHigh.GetTime(), expected->nextHigh);
    QCOMPARE(theTideClock.m_timeNextLow.GetTime(), expected->nextLow);
    QCOMPARE(theTideClock.m_bRising, expected->rising ? TRUE : FALSE);
    QCOMPARE(theTideClock.m_dWaterY, expected->waterY);
    // The water moves along a straight line on which x and y add up to the same sum: 260 + 562 at
    // low water and 635 + 187 at high water are both 822.
    QCOMPARE(theTideClock.m_dWaterX + theTideClock.m_dWaterY, 822.0);
    // The view draws the place in capitals, which the record keeps from then on.
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace).toUpper(), place);
}

void TestStationMode::ExpectReference(const QString& place, std::int64_t reference)
{
    QVERIFY(!theTideClock.m_pSource);
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), reference);
    // The one-tide model's extremes lie whole half-periods after the reference.
    for (const CTime extreme : {theTideClock.m_timeNextHigh, theTideClock.m_timeNextLow}) {
        // The remainder is 0 for any whole number of half-periods, also when the extreme lies
        // before the reference and the difference is negative.
        QCOMPARE((extreme.GetTime() - reference) % kHalfPeriodSeconds, 0);
    }
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace).toUpper(), place);
}

void TestStationMode::followsTheStation_data()
{
    // station is the full name the expected values are worked out from, stored is what the
    // settings file says, and place is the part of the full name before the first comma, in
    // capitals.
    QTest::addColumn<QByteArray>("station");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("place");

    QTest::newRow("reference station, mixed tides")
        << QByteArray(kSanFrancisco) << QByteArray(kSanFrancisco) << "SAN FRANCISCO";
    QTest::newRow("subordinate station, part of its name")
        << QByteArray("Alameda Creek, San Francisco Bay, California") << QByteArray("alameda creek")
        << "ALAMEDA CREEK";
    QTest::newRow("one tide a day")
        << QByteArray("Pensacola, Florida") << QByteArray("pensacola, florida") << "PENSACOLA";
    // The stored name differs in the case of its ASCII letters, while the bytes of ½ are the same
    // in both.
    QTest::newRow("name beyond ASCII")
        << QByteArray("Rincon Point, Pier 22½, San Francisco Bay, California")
        << QByteArray("RINCON POINT, PIER 22½, SAN FRANCISCO BAY, CALIFORNIA") << "RINCON POINT";
}

void TestStationMode::followsTheStation()
{
    QFETCH(QByteArray, station);
    QFETCH(QByteArray, stored);
    QFETCH(QString, place);

    m_session.WriteSettings(FollowingStation(stored));
    Session::Start();
    // The capitals come with the first paint, so waiting for them also waits until the window has
    // drawn the station.
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), place);
    ExpectStation(station, place);
    QCOMPARE(Frame()->GetActiveView()->accessibleName(), place);

    // Minutes later the timer's repaint follows the station on.
    m_session.Clock().Advance(47 * 60);
    TimerTick(Frame()->GetActiveView());
    QTRY_COMPARE(theTideClock.m_timeTarget.GetTime(), FakeClock::Now());
    ExpectStation(station, place);
}

void TestStationMode::unusableStationLeavesTheReference_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("logged"); // in ebbmark.stations
    const QString report =
        QStringLiteral("cannot follow the station named in the settings file: %1; the stored "
                       "reference is used");
    QTest::newRow("unknown") << QByteArray("Atlantis Harbour")
                             << QStringList{
                                    report.arg("no tide station matches 'Atlantis Harbour'")};
    QTest::newRow("several match")
        << QByteArray("Sausalito")
        << QStringList{report.arg("'Sausalito' matches 4 tide stations")};
    // No station named: nothing to report.
    QTest::newRow("empty") << QByteArray("") << QStringList{};
}

void TestStationMode::unusableStationLeavesTheReference()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, logged);
    m_session.WriteSettings(FollowingStation(stored));
    // Must exist before Start, since the station is looked up and the warning logged while the
    // window starts.
    const LogCapture log("ebbmark.stations");
    Session::Start();
    ExpectReference("HARBOUR", LocalTime(1994, 3, 4, 5, 7));
    // Compares the whole list, so a warning logged twice fails as well, and so does one for the
    // empty name.
    QCOMPARE(log.Warnings(), logged);
}

void TestStationMode::predictsForTheStation()
{
    m_session.WriteSettings(FollowingStation(kSanFrancisco));
    Session::Start();
    // A station has no reference high tide to be out of order with: a moment before the
    // stored one is predicted too.
    AnswerEntry({}, "1/1/94", "6:00", true, IDOK);
    QVERIFY(Choose("&Predict"));
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(MenuBarTexts(), kPredictionMenu);
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), LocalTime(1994, 1, 1, 18, 0));
    ExpectStation(kSanFrancisco, "SAN FRANCISCO");

    // Reset must lead back to the present without losing the station.
    QVERIFY(Choose("&Reset"));
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), FakeClock::Now());
    ExpectStation(kSanFrancisco, "SAN FRANCISCO");
}

void TestStationMode::setHighTideLeavesTheStation_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("agreed") << true;
    QTest::newRow("declined") << false;
}

void TestStationMode::setHighTideLeavesTheStation()
{
    QFETCH(bool, agreed);
    m_session.WriteSettings(FollowingStation(kSanFrancisco));
    Session::Start();
    QString shownPlace;
    AnswerEntry("Cove", "5/30/95", "7:15", false, IDOK, &shownPlace);
    // Before the store, a question says that it ends the following.
    QString question;
    m_modals->Expect([&question, agreed](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        question = box->text();
        box->button(agreed ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    // No goes back to the dialog as typed; its Cancel then changes nothing.
    EntryShown reopened;
    if (!agreed) {
        m_modals->Expect([&reopened](QWidget* dialog) {
            reopened = ShownIn(dialog);
            Click(dialog, IDCANCEL);
        });
    }
    QVERIFY(Choose("Set     "));
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    // The dialog edits the stored reference, not the station's place.
    QCOMPARE(shownPlace, QString("Harbour"));
    QVERIFY2(question.contains(QString::fromLatin1(kSanFrancisco)), qPrintable(question));

    if (!agreed) {
        QCOMPARE(reopened.place, QString("Cove"));
        QCOMPARE(reopened.date, QString("5/30/95"));
        QCOMPARE(reopened.time, QString("7:15"));
        QVERIFY(reopened.am);
        QCOMPARE(m_session.ReadSettings(), FollowingStation(kSanFrancisco));
        ExpectStation(kSanFrancisco, "SAN FRANCISCO");
        return;
    }
    // An observed high tide replaces the station, in the file and on the clock.
    QCOMPARE(m_session.ReadSettings(),
             QByteArray("[Ondavel]\nLocation=Cove\nDate=5/30/95\nTime=7:15\nAMPM=0\n"));
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("COVE"));
    ExpectReference("COVE", LocalTime(1995, 5, 30, 7, 15));
}

void TestStationMode::cancelledSetHighTideKeepsTheStation()
{
    m_session.WriteSettings(FollowingStation(kSanFrancisco));
    Session::Start();
    // Just one answer is queued: after Cancel the question about ending the following must not
    // come up.
    AnswerEntry("Cove", "5/30/95", "7:15", false, IDCANCEL);
    QVERIFY(Choose("Set     "));
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(m_session.ReadSettings(), FollowingStation(kSanFrancisco));
    ExpectStation(kSanFrancisco, "SAN FRANCISCO");
}

void TestStationMode::reloadsWhenTheFileChanges_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("station");

    QTest::newRow("another copy sets a station")
        << kHarbourSettings << Change::StationSet << "SAN FRANCISCO" << true;
    QTest::newRow("the command line removes the station")
        << FollowingStation(kSanFrancisco) << Change::StationRemoved << "HARBOUR" << false;
    QTest::newRow("replaced while predicting")
        << kHarbourSettings << Change::ReplacedWhilePredicting << "COVE" << false;
    QTest::newRow("edited in place")
        << kHarbourSettings << Change::EditedInPlace << "COVE" << false;
    // Without a settings file the clock shows its built-in place, DEEP RUN, and follows no
    // station.
    QTest::newRow("removed") << FollowingStation(kSanFrancisco) << Change::Removed << "DEEP RUN"
                             << false;
}

void TestStationMode::reloadsWhenTheFileChanges()
{
    QFETCH(QByteArray, before);
    QFETCH(Change, change);
    QFETCH(QString, place);
    QFETCH(bool, station);

    m_session.WriteSettings(before);
    Session::Start();
    const QByteArray cove = "[Ondavel]\nLocation=Cove\nDate=5/30/95\nTime=7:15\nAMPM=0\n";
    // A second profile on the same path plays the other program; the window under test learns of
    // its stores from the disk alone.
    CProfile other(m_session.SettingsPath());
    switch (change) {
    case Change::StationSet:
        QVERIFY(StoreStationName(other, kSanFrancisco));
        break;
    case Change::StationRemoved:
        // Storing an empty name takes the station away, which leaves the reference in the file to
        // be used.
        QVERIFY(StoreStationName(other, ""));
        break;
    case Change::ReplacedWhilePredicting: {
        AnswerEntry({}, "1/1/96", "6:00", true, IDOK);
        QVERIFY(Choose("&Predict"));
        QCOMPARE(MenuBarTexts(), kPredictionMenu);
        // QSaveFile writes a temporary file and renames it over the old one at commit. A watch
        // tied to the old file itself would then see no later change.
        QSaveFile file(m_session.SettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cove);
        QVERIFY(file.commit());
        break;
    }
    case Change::EditedInPlace:
        m_session.WriteSettings(cove);
        break;
    case Change::Removed:
        QVERIFY(QFile::remove(m_session.SettingsPath()));
        break;
    }

    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), place);
    // A reload shows the present again, even if a prediction was on the screen. In the predicting
    // row the menu was the other one just before the change.
    QCOMPARE(MenuBarTexts(), kPresentMenu);
    QVERIFY(theTideClock.m_bUseNow);
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), FakeClock::Now());
    if (station) {
        ExpectStation(kSanFrancisco, place);
    } else {
        QVERIFY(!theTideClock.m_pSource);
    }

    // The watch goes on after the file was replaced or removed.
    QVERIFY(StoreStationName(other, "Pensacola, Florida"));
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("PENSACOLA"));
}

void TestStationMode::reloadsThroughASymbolicLink()
{
    const QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath("ebbmark.INI");
    QFile file(real);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kHarbourSettings);
    file.close();
    // Nothing has been written at the settings path before, since a link cannot be made where a
    // file already exists.
    QVERIFY(QFile::link(real, m_session.SettingsPath()));
    Session::Start();
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("HARBOUR"));

    // A store replaces the file at the end of the link, in the other directory.
    CProfile other(m_session.SettingsPath());
    QVERIFY(StoreStationName(other, kSanFrancisco));
    // The store must have gone through the link and left it in place. Nothing changes in the
    // link's own directory then, so the watch has to cover the directory of the real file too.
    QVERIFY(QFileInfo(m_session.SettingsPath()).isSymLink());
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("SAN FRANCISCO"));
}

void TestStationMode::reloadsWhenTheFirstStoreMakesTheDirectory()
{
    const QString home = QFileInfo(m_session.SettingsPath()).absolutePath();
    // SettingsPath() follows this variable, so from here on it points two directories deep into a
    // path that does not exist. home is read first, while the old value still holds.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/not/yet"));
    Session::Start();
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("DEEP RUN"));

    // Another program may make the directory well before the file comes.
    QVERIFY(QDir().mkpath(QFileInfo(m_session.SettingsPath()).absolutePath()));
    // Gives the window time to deal with the new, still empty directory as an event of its own. It
    // must go on waiting for the file and not give up.
    QTest::qWait(400);
    CProfile other(m_session.SettingsPath());
    QVERIFY(StoreStationName(other, kSanFrancisco));
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("SAN FRANCISCO"));
}

void TestStationMode::reloadsWhenTheDirectoryLinkChanges_data()
{
    QTest::addColumn<bool>("retargeted"); // else replaced by a real directory
    QTest::newRow("link retargeted") << true;
    QTest::newRow("link replaced by a real directory") << false;
}

void TestStationMode::reloadsWhenTheDirectoryLinkChanges()
{
    QFETCH(bool, retargeted);
    const QTemporaryDir base;
    const QString link = base.filePath("config");
    // Read before the variable changes; the new file must carry the same name to be found through
    // the link.
    const QString name = QFileInfo(m_session.SettingsPath()).fileName();
    QVERIFY(QDir(base.path()).mkdir("first") && QDir(base.path()).mkdir("second"));
    QVERIFY(QFile::link(base.filePath("first"), link));
    // Set before the settings are written and the window starts, so that both reach the file
    // through the link.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(link));
    m_session.WriteSettings(kHarbourSettings);
    Session::Start();
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("HARBOUR"));

    // As a dotfile manager switches the whole directory.
    QString directory = base.filePath("second");
    if (retargeted) {
        // The new link is made beside the old one and renamed over it, so the name config is there
        // at each moment. The plain rename() is used because QFile::rename does not replace an
        // existing file.
        QVERIFY(QFile::link(directory, base.filePath("config.new")));
        QCOMPARE(::rename(QFile::encodeName(base.filePath("config.new")).constData(),
                          QFile::encodeName(link).constData()),
                 0);
    } else {
        // Removes the link alone; the directory first and its file stay.
        QVERIFY(QFile::remove(link));
        QVERIFY(QDir(base.path()).mkdir("config"));
        directory = link;
    }
    // The old file in first is never touched, so a watch on that directory would see nothing of
    // this change.
    QFile file(directory + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(FollowingStation(kSanFrancisco));
    file.close();
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("SAN FRANCISCO"));

    // And the new directory is watched in its turn.
    CProfile other(m_session.SettingsPath());
    // A second change, made through the path and not in a directory known beforehand, fails if the
    // window still watches the old one.
    QVERIFY(StoreStationName(other, "Pensacola, Florida"));
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("PENSACOLA"));
}

void TestStationMode::reloadsDuringAStreamOfChanges()
{
    m_session.WriteSettings(kHarbourSettings);
    Session::Start();
    // A change every 150 ms for three seconds, say a script storing in a loop: the window
    // reloads while the stream goes on, not only once it is over.
    bool reloaded = false;
    // Twenty changes 150 ms apart make the three seconds. A reload that waited for a quiet spell
    // longer than 150 ms, starting over at each change, would not come before the stream ends.
    for (int change = 0; change < 20 && !reloaded; ++change) {
        m_session.WriteSettings("[Ondavel]\nLocation=Cove " + QByteArray::number(change) +
                                "\nDate=5/30/95\nTime=7:15\nAMPM=0\n");
        QTest::qWait(150);
        // Any of the numbered Coves will do, as it does not matter which change the window has
        // caught. There is no further wait after the loop, so a reload that comes later does not
        // count.
        reloaded = QString::fromStdString(theTideClock.m_strPlace).startsWith(u"COVE");
    }
    QVERIFY(reloaded);
}

void TestStationMode::otherFilesLeaveTheWindowAlone()
{
    m_session.WriteSettings(kHarbourSettings);
    Session::Start();
    // The prediction serves as the sign to watch: a reload would go back to the present, so a
    // prediction still showing at the end means that none took place.
    AnswerEntry({}, "1/1/96", "6:00", true, IDOK);
    QVERIFY(Choose("&Predict"));
    QCOMPARE(MenuBarTexts(), kPredictionMenu);

    // Other programs keep their own files beside the settings file.
    QFile neighbour(QFileInfo(m_session.SettingsPath()).dir().filePath("other.conf"));
    QVERIFY(neighbour.open(QIODevice::WriteOnly));
    neighbour.write("x=1\n");
    neighbour.close();
    // There is no event to poll for when nothing should happen, so the wait is fixed. It has to
    // stay longer than a reload takes to arrive, or the test would pass without proving anything.
    QTest::qWait(600);
    QCOMPARE(MenuBarTexts(), kPredictionMenu);
    QVERIFY(!theTideClock.m_bUseNow);
}

namespace
{

QStringList s_stationMessages;

void keepStationMessages(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QByteArrayView(context.category) == "ebbmark.stations") {
        s_stationMessages << message;
    }
}

} // namespace

// The only file that holds the station followed is damaged before the start: the window
// starts on the one-tide model of the stored reference and says why, once for each cause.
void TestStationMode::stationWhoseFileWentBad()
{
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("pier.tcd"));
    QVERIFY(writeTcdFixture(file.toStdString()));
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    const QByteArray whole = damaged.readAll();
    QVERIFY(damaged.resize(whole.size() / 2));
    damaged.close();
    const QByteArray savedPath = qgetenv("HFILE_PATH");
    qputenv("HFILE_PATH", QFile::encodeName(file));
    s_stationMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepStationMessages);
    m_session.Clock().Set(1780315200); // 2026-06-01 12:00 UTC, within the file's years
    m_session.WriteSettings(FollowingStation("Pier 22\u00BD, Testing Bay"));
    Session::Start();
    qInstallMessageHandler(previous);
    qputenv("HFILE_PATH", savedPath);
    ExpectReference("HARBOUR", LocalTime(1994, 3, 4, 5, 7));
    QCOMPARE(s_stationMessages,
             (QStringList{"cannot read the harmonics file " + file + ": libtcd cannot read it",
                          "cannot follow the station named in the settings file: no tide "
                          "station matches 'Pier 22\u00BD, Testing Bay'; the stored reference "
                          "is used"}));
}

// A running window notices an import into the user's harmonics folder: the station followed
// by Debian's name comes from the imported record of the same number, under the name the user
// chose; a station that goes away with its file is said to be gone, in the log and the tooltip.
void TestStationMode::followsTheStationAcrossAnImport()
{
    QTemporaryDir dataHome;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    const QString folder = dataHome.filePath(QStringLiteral("ebbmark/harmonics"));
    m_session.Clock().Set(1780315200); // 2026-06-01 12:00 UTC, within the fixture's years
    m_session.WriteSettings(FollowingStation(kSanFrancisco));
    Session::Start();
    ExpectStation(kSanFrancisco, "SAN FRANCISCO");

    // As the importer writes: the whole file elsewhere, then renamed into place.
    QVERIFY(QDir().mkpath(folder));
    TcdFixtureTexts texts;
    texts.agency = "NOS";
    texts.stationId = "9414290";
    const QString written = dataHome.filePath(QStringLiteral("written.tcd"));
    QVERIFY(writeTcdFixture(written.toStdString(), texts));
    const QString imported = folder + QStringLiteral("/tide-database.tcd");
    QVERIFY(QFile::rename(written, imported));
    const auto followedName = [] {
        const StationTideSource* followed = theApp.FollowedStation();
        return followed ? QString::fromStdString(followed->station().info().name) : QString();
    };
    QTRY_COMPARE(followedName(), QStringLiteral("Pier 22\u00BD, Testing Bay"));
    QCOMPARE(QString::fromStdString(theApp.FollowedName()), QString(kSanFrancisco));
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace), QStringLiteral("SAN FRANCISCO"));
    CEbbmarkView* view = Frame()->GetActiveView();
    const auto toolTip = [view] {
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), view->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(view, &help);
        const QString text = QToolTip::text();
        QToolTip::hideText();
        return text;
    };
    QVERIFY2(toolTip().startsWith(QString(kSanFrancisco) + u'\n'), qPrintable(toolTip()));

    // Follows a name only the import holds, with its number; the file goes: Debian's record
    // of the number is followed, under its own name, and the change is told.
    CProfile other(m_session.SettingsPath());
    QVERIFY(StoreStationName(other, "Pier 22\u00BD, Testing Bay", {"NOS", "9414290"}));
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QStringLiteral("PIER 22\u00BD"));
    QVERIFY(QFile::remove(imported));
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QStringLiteral("SAN FRANCISCO"));
    ExpectStation(kSanFrancisco, "SAN FRANCISCO");
    QCOMPARE(theApp.StationNote(), QStringLiteral("'Pier 22\u00BD, Testing Bay' is now "
                                                  "'San Francisco, San Francisco Bay, "
                                                  "California' (NOS station 9414290)"));

    // The same without a number: nothing else is that station.
    QVERIFY(writeTcdFixture(written.toStdString(), texts));
    QVERIFY(QFile::rename(written, imported));
    QVERIFY(StoreStationName(other, "Pier 22\u00BD, Testing Bay"));
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QStringLiteral("PIER 22\u00BD"));
    s_stationMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepStationMessages);
    QVERIFY(QFile::remove(imported));
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QStringLiteral("HARBOUR"));
    qInstallMessageHandler(previous);
    qputenv("XDG_DATA_HOME", savedDataHome);
    QVERIFY(!theTideClock.m_pSource);
    QCOMPARE(s_stationMessages, QStringList{"cannot follow the station named in the settings "
                                            "file: no tide station matches 'Pier 22\u00BD, "
                                            "Testing Bay'; the stored reference is used"});
    QCOMPARE(toolTip(), QStringLiteral("Not following the station in the settings file: "
                                       "no tide station matches 'Pier 22\u00BD, Testing "
                                       "Bay'\nYour own high tide is shown; Station... to "
                                       "choose one"));
    // The Station dialog says so too, and the name followed.
    QString note;
    m_modals->Expect([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<StationDialog*>(modal)) {
            note = dialog->followedNote();
        }
        modal->close();
    });
    QVERIFY(Choose("&Station..."));
    QCOMPARE(note, QStringLiteral("The station in the settings file is not followed: no tide "
                                  "station matches 'Pier 22\u00BD, Testing Bay'. The clock shows "
                                  "your own high tide."));
}

QTEST_MAIN(TestStationMode)
#include "tst_stationmode.moc"
