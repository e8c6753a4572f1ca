#include "app/core/preferences.h"
#include "app/core/settings.h"
#include "app/core/storedreference.h"
#include "model/tideclock.h"
#include "platform/profile.h"
#include "support/wholefile.h"
#include "support/zoneguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// The program's use of the settings file: the reference high tide in section "Ondavel".
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadsDefaultsWithoutCreatingTheFile();
    void loadsAmPm_data();
    void loadsAmPm();
    void loadsInvalidDateSilently();
    void loadsLongPlaceUpTo259Characters();
    void storesTheFourKeysInOrder();
    void storesYearsOfThisCenturyInFull_data();
    void storesYearsOfThisCenturyInFull();
    void storeKeepsTheRestOfTheFile();
    void storeFailureIsReported();
    void storingTheReferenceRemovesTheStation();
    void storesAndRemovesTheStation();
    void preferencesKeepTheirOwnSection_data();
    void preferencesKeepTheirOwnSection();
    void clockFormatFollowsTheLocale_data();
    void clockFormatFollowsTheLocale();
    void everyKeyWithItsSectionAndDefault();
    void everyKeyReadAndStoredBackAsItWas();
    void eachActionStoresItsKeys_data();
    void eachActionStoresItsKeys();
    void favouritesRead_data();
    void favouritesRead();
    void fewerFavouritesLeaveNoneBehind();

private:
    // Made with the test object and kept for its whole life, so it is in place before the first
    // test builds a clock or a CTime.
    const ZoneGuard m_zone{"UTC"};
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

void tst_Settings::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // The variable has to be set before DefaultProfilePath is asked. The comparison after it
    // guards the tests: when init fails, Qt Test does not run the test function, so nothing is
    // written to a path outside the temporary directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
    m_path = DefaultProfilePath();
    QCOMPARE(m_path, m_dir->filePath(u"tst_settings.INI"_s));
}

void tst_Settings::loadsDefaultsWithoutCreatingTheFile()
{
    CTideClock clock;
    // With no file to read, the clock ends up with the built-in reference. Hidden entries are
    // listed below as well, so a dot file left by the load would show.
    LoadReference(CProfile(m_path), clock);
    QCOMPARE(clock.m_strPlace, "DEEP RUN");
    QCOMPARE(clock.m_strDate, "12/12/92");
    QCOMPARE(clock.m_strTime, "12:21");
    QCOMPARE(clock.m_nAmPm, 1);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void tst_Settings::loadsAmPm_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("amPm");
    QTest::newRow("0 is AM") << QByteArray("[Ondavel]\nAMPM=0\n") << 0;
    QTest::newRow("absent is PM") << QByteArray("[Ondavel]\nTime=5:07\n") << 1;
    QTest::newRow("2 kept as it is") << QByteArray("[Ondavel]\nAMPM=2\n") << 2;
    // Out-of-range numbers stop at the ends of the 16-bit range. Keeping only the low 16 bits
    // would turn 65536 into 0, which means AM; 32767 and -32768 are not 0 and so stay PM.
    QTest::newRow("65536 stays PM") << QByteArray("[Ondavel]\nAMPM=65536\n") << 32767;
    QTest::newRow("-65536 stays PM") << QByteArray("[Ondavel]\nAMPM=-65536\n") << -32768;
}

void tst_Settings::loadsAmPm()
{
    QFETCH(QByteArray, file);
    QFETCH(int, amPm);
    WriteWholeFile(m_path, file);
    CTideClock clock;
    LoadReference(CProfile(m_path), clock);
    QCOMPARE(clock.m_nAmPm, amPm);
}

void tst_Settings::loadsInvalidDateSilently()
{
    WriteWholeFile(m_path, "[Ondavel]\nDate=13/1/93\n");
    CTideClock clock;
    LoadReference(CProfile(m_path), clock);
    // Month 13 is loaded as it was typed; SetTimes is where the date is refused. The file has no
    // Time, so that field keeps its default.
    QCOMPARE(clock.m_strDate, "13/1/93");
    QCOMPARE(clock.m_strTime, "12:21");
    QVERIFY(!clock.SetTimes(FALSE));
}

void tst_Settings::loadsLongPlaceUpTo259Characters()
{
    // Of these 300 characters the first 259 are kept. The AMPM key after the long line shows that
    // the cut does not disturb the reading of what follows.
    const std::string place(300, 'W');
    WriteWholeFile(m_path,
                   "[Ondavel]\nLocation=" + QByteArray::fromStdString(place) + "\nAMPM=0\n");
    CTideClock clock;
    LoadReference(CProfile(m_path), clock);
    QCOMPARE(clock.m_strPlace, place.substr(0, 259));
    QCOMPARE(clock.m_nAmPm, 0);
}

void tst_Settings::storesTheFourKeysInOrder()
{
    CProfile profile(m_path);
    // The values go in as place, date, time and AM/PM flag. There is no file yet, so the store
    // creates it along with the section.
    QVERIFY(StoreReference(profile, {"Harbour", "3/4/94", "5:07", 0}));
    QCOMPARE(ReadWholeFile(m_path),
             QByteArray("[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n"));

    CTideClock clock;
    LoadReference(profile, clock);
    QCOMPARE(clock.m_strPlace, "Harbour");
    QCOMPARE(clock.m_strDate, "3/4/94");
    QCOMPARE(clock.m_strTime, "5:07");
    QCOMPARE(clock.m_nAmPm, 0);
}

void tst_Settings::storesYearsOfThisCenturyInFull_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Copies that read two-digit years 00 to 69 as invalid accept the year written out.
    QTest::newRow("26") << "12/20/26"
                        << "12/20/2026";
    QTest::newRow("00") << "1/1/00"
                        << "1/1/2000";
    // What follows the year stays as typed: a line break there must still refuse the store.
    QTest::newRow("59, what follows it kept") << "12/31/59x"
                                              << "12/31/2059x";
    // 94 lies outside the 00 to 69 named above, so it is left in two digits.
    QTest::newRow("94 as it was") << "3/4/94"
                                  << "3/4/94";
    QTest::newRow("in full already") << "2/29/2028"
                                     << "2/29/2028";
    // Month 13 makes this no valid date, so the year is not written out and the text reaches the
    // file unchanged.
    QTest::newRow("invalid as typed") << "13/1/26"
                                      << "13/1/26";
}

void tst_Settings::storesYearsOfThisCenturyInFull()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    CProfile profile(m_path);
    // The store must succeed in each row, the invalid date included: a date that makes no sense is
    // kept as text and is no reason to refuse.
    QVERIFY(StoreReference(profile, {"Harbour", typed.toStdString(), "5:07", 0}));
    QCOMPARE(ReadWholeFile(m_path), "[Ondavel]\nLocation=Harbour\nDate="_ba + stored.toUtf8() +
                                        "\nTime=5:07\nAMPM=0\n"_ba);
}

void tst_Settings::storeKeepsTheRestOfTheFile()
{
    const QByteArray before = "[Recent File List]\r\nFile1=\r\nFile2=A.TID\r\n"
                              "[Settings]\r\nPreviewPages=1\r\n"
                              "[ondavel]\r\n; typed by hand\r\ntime = 11:00\r\nlocation=Cove\r\n";
    WriteWholeFile(m_path, before);
    CProfile profile(m_path);
    // Names match whatever their case, so [ondavel], time and location are used as they stand:
    // only the text after the equals sign changes, and the spaces around it stay. Date and AMPM
    // have no line yet and are added at the section's end, in that order and with the file's CRLF.
    QVERIFY(StoreReference(profile, {"Harbour", "3/4/94", "5:07", 1}));
    QCOMPARE(ReadWholeFile(m_path), QByteArray("[Recent File List]\r\nFile1=\r\nFile2=A.TID\r\n"
                                               "[Settings]\r\nPreviewPages=1\r\n"
                                               "[ondavel]\r\n; typed by hand\r\ntime = 5:07\r\n"
                                               "location=Harbour\r\nDate=3/4/94\r\nAMPM=1\r\n"));
}

void tst_Settings::storeFailureIsReported()
{
    WriteWholeFile(m_path, "[Ondavel]\nLocation=Cove\n");
    CProfile profile(m_path);
    // A line break in the place would start a second line in the file. The whole store is refused:
    // none of the other three values gets written, though nothing is wrong with them.
    QVERIFY(!StoreReference(profile, {"Two\nlines", "3/4/94", "5:07", 0}));
    QCOMPARE(ReadWholeFile(m_path), QByteArray("[Ondavel]\nLocation=Cove\n"));
}

void tst_Settings::storingTheReferenceRemovesTheStation()
{
    WriteWholeFile(m_path, "[Ondavel]\nStation=Alameda, San Francisco Bay, California\n");
    CProfile profile(m_path);
    // One call both writes the four keys and drops the Station line, so the old station name does
    // not stay beside the new reference.
    QVERIFY(StoreReference(profile, {"Harbour", "3/4/94", "5:07", 0}));
    QCOMPARE(ReadWholeFile(m_path),
             QByteArray("[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n"));
}

void tst_Settings::storesAndRemovesTheStation()
{
    CProfile profile(m_path);
    CTideClock clock;
    QCOMPARE(LoadReference(profile, clock), StoredStation());
    // Removing what is not there creates no file.
    QVERIFY(StoreStationName(profile, ""));
    QVERIFY(!QFile::exists(m_path));

    WriteWholeFile(m_path, "[Ondavel]\nLocation=Cove\n");
    QVERIFY(StoreStationName(profile, "Pier 22½, San Francisco Bay"));
    QCOMPARE(LoadReference(profile, clock).name, "Pier 22½, San Francisco Bay");
    QCOMPARE(ReadWholeFile(m_path),
             QByteArray("[Ondavel]\nLocation=Cove\nStation=Pier 22½, San Francisco Bay\n"));
    // The agency's number beside the name; a name stored alone (as an older copy does) drops it.
    QVERIFY(StoreStationName(profile, "Pier 22½, San Francisco Bay", {"NOS", "9414290"}));
    QVERIFY(LoadReference(profile, clock) ==
            (StoredStation{"Pier 22½, San Francisco Bay", {"NOS", "9414290"}}));
    QCOMPARE(ReadWholeFile(m_path),
             QByteArray("[Ondavel]\nLocation=Cove\nStation=Pier 22½, San Francisco Bay\n"
                        "StationAgency=NOS\nStationId=9414290\n"));
    QVERIFY(StoreReference(profile, {"Cove", "3/4/94", "5:07", 0}));
    QCOMPARE(LoadReference(profile, clock), StoredStation());
    QVERIFY(StoreStationName(profile, "Pier 22½, San Francisco Bay", {"NOS", "9414290"}));
    QVERIFY(StoreStationName(profile, ""));
    QCOMPARE(LoadReference(profile, clock), StoredStation());
    QCOMPARE(ReadWholeFile(m_path), QByteArray("[Ondavel]\nLocation=Cove\nDate=3/4/94\n"
                                               "Time=5:07\nAMPM=0\n"));
}

void tst_Settings::preferencesKeepTheirOwnSection_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("twentyFourHour");
    QTest::addColumn<QByteArray>("after");

    const QByteArray reference = "[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n";
    // The reminders' keys go with the clock's, in the same store.
    const QByteArray alerts = "RemindHigh=0\nRemindLow=0\nRemindMinutes=30\nKeepInStatusArea=0\n";
    QTest::newRow("24-hour beside the reference")
        << reference << true << reference + "[Preferences]\nClock=24\n" + alerts;
    // Clock already has a line here, which is changed in place; the four missing keys are added
    // behind it.
    QTest::newRow("back to 12-hour") << reference + "[Preferences]\nClock=24\n"
                                     << false << reference + "[Preferences]\nClock=12\n" + alerts;
    QTest::newRow("no file yet") << QByteArray() << true
                                 << QByteArray("[Preferences]\nClock=24\n") + alerts;
}

// The preferences go into their own section; the reference keeps its form, whatever the clock.
void tst_Settings::preferencesKeepTheirOwnSection()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, twentyFourHour);
    QFETCH(QByteArray, after);

    // In the row without a file nothing is written, so that the store has to create it; an empty
    // file would be a different case.
    if (!before.isEmpty()) {
        WriteWholeFile(m_path, before);
    }
    CProfile profile(m_path);
    // The expected value is worked out from the row's own text: without Clock=24 the clock is a
    // 12-hour one, even when the section or the file is missing.
    QCOMPARE(LoadPreferences(profile).twentyFourHourClock, before.contains("Clock=24"));
    Preferences preferences;
    // The other members keep their defaults, and those are the reminder values in the expected
    // bytes.
    preferences.twentyFourHourClock = twentyFourHour;
    QVERIFY(StorePreferences(profile, preferences));
    QCOMPARE(ReadWholeFile(m_path), after);
    QCOMPARE(LoadPreferences(profile), preferences);
}

void tst_Settings::clockFormatFollowsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("twentyFourHour");
    QTest::addColumn<QString>("written"); // 21 December 2026, 17:05

    // The 12-hour clock brings month-day-year with dashes even in German; the locale shapes the
    // date in the 24-hour rows. Day 21 cannot be mistaken for a month, so a wrong order shows.
    QTest::newRow("12-hour in German") << "de_DE" << false << "5:05 PM 12-21-2026";
    QTest::newRow("24-hour in German") << "de_DE" << true << "17:05 21.12.2026";
    QTest::newRow("24-hour in French") << "fr_FR" << true << "17:05 21/12/2026";
    QTest::newRow("24-hour in British English") << "en_GB" << true << "17:05 21/12/2026";
    QTest::newRow("24-hour in American English") << "en_US" << true << "17:05 12/21/2026";
    QTest::newRow("24-hour in Swedish") << "sv_SE" << true << "17:05 2026-12-21";
}

void tst_Settings::clockFormatFollowsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, twentyFourHour);
    QFETCH(QString, written);

    Preferences preferences;
    preferences.twentyFourHourClock = twentyFourHour;
    // The locale comes from the row, so the result does not depend on the one the machine runs
    // with.
    const ClockFormat format = ClockFormatOf(preferences, QLocale(locale));
    const CTime moment(2026, 12, 21, 17, 5, 0);
    QCOMPARE(
        QString::fromStdString(FormatTimeOfDay(moment, format) + ' ' + FormatDate(moment, format)),
        written);
}

// The file's form, which older copies read too: a key renamed, moved or given another default
// would lose what users stored.
void tst_Settings::everyKeyWithItsSectionAndDefault()
{
    QStringList keys;
    for (const SettingsKey& key : SettingsKeys()) {
        keys << QString::fromUtf8(
            "["_ba + QByteArray(key.section.data(), qsizetype(key.section.size())) + "] "_ba +
            QByteArray(key.key.data(), qsizetype(key.key.size())) + "="_ba +
            QByteArray(key.fallback.data(), qsizetype(key.fallback.size())));
    }
    QCOMPARE(keys, QStringList({"[Ondavel] Location=DEEP RUN",
                                "[Ondavel] Date=12/12/92",
                                "[Ondavel] Time=12:21",
                                "[Ondavel] AMPM=1",
                                "[Ondavel] Units=",
                                "[Ondavel] Station=",
                                "[Ondavel] StationAgency=",
                                "[Ondavel] StationId=",
                                "[Ondavel] CurrentStation=",
                                "[Preferences] Clock=12",
                                "[Preferences] RemindHigh=0",
                                "[Preferences] RemindLow=0",
                                "[Preferences] RemindMinutes=30",
                                "[Preferences] KeepInStatusArea=0",
                                "[Preferences] RemindSlack=0",
                                "[Preferences] CoefficientEverywhere=0",
                                "[Preferences] RemindLevel=0",
                                "[Preferences] RemindLevelMetres=0",
                                "[Preferences] RemindLevelAbove=0",
                                "[Favourites] Favourite=",
                                "[TideWindow] Water=none",
                                "[TideWindow] Level=1",
                                "[TideWindow] DaylightOnly=0"}));

    // Without a file, each at its default; Units, which has none, at the locale's.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Settings defaults = ReadSettings(CProfile(m_path));
    QLocale::setDefault(before);
    QCOMPARE(defaults.tide.reference, (HighTideEntry{"DEEP RUN", "12/12/92", "12:21", 1}));
    QCOMPARE(defaults.tide.station, StoredStation());
    QVERIFY(defaults.units == HeightUnits::Feet);
    QCOMPARE(defaults.preferences, Preferences{});
    QVERIFY(defaults.favourites.empty());
}

// What the fixture every-key.INI holds: no key at its default.
static Settings EveryKeySet()
{
    Settings settings;
    settings.tide.reference = {"Harbour", "12/20/2026", "5:07", 0};
    settings.tide.station = {"Pier 22½, San Francisco Bay", {"NOS", "9414290"}};
    settings.units = HeightUnits::Feet;
    settings.currentStation = "Deception Pass (Narrows) (Depth 47.1ft), Rosario Strait, "
                              "Washington Current";
    settings.preferences.twentyFourHourClock = true;
    settings.preferences.alerts = {true, false, 45, true, true, true, 1.2, true};
    settings.preferences.coefficientEverywhere = true;
    settings.favourites = {{"Pier 22½, San Francisco Bay", {"NOS", "9414290"}},
                           {"Harbour | Quay, Nowhere", {}}};
    settings.tideWindowLevel = {true, 2.5, true};
    return settings;
}

// Read whole from one file, then stored back by each action: not a byte changes.
void tst_Settings::everyKeyReadAndStoredBackAsItWas()
{
    const QByteArray fixture = ReadWholeFile(QStringLiteral(SETTINGS_FIXTURE_DIR "/every-key.INI"));
    QVERIFY(!fixture.isEmpty());
    WriteWholeFile(m_path, fixture);
    CProfile profile(m_path);
    QString problem;
    const Settings settings = ReadSettings(profile, &problem);
    QCOMPARE(problem, QString());

    const Settings expected = EveryKeySet();
    QCOMPARE(settings.tide, expected.tide);
    QVERIFY(settings.units == expected.units);
    QCOMPARE(settings.preferences, expected.preferences);
    QVERIFY(settings == expected);

    for (const SettingsStore store :
         {SettingsStore::Reference, SettingsStore::Station, SettingsStore::StationChoice,
          SettingsStore::Preferences, SettingsStore::ShownCurrent, SettingsStore::Favourites,
          SettingsStore::TideWindowLevel}) {
        QVERIFY(StoreSettings(profile, settings, store));
        QCOMPARE(ReadWholeFile(m_path), fixture);
    }
}

void tst_Settings::eachActionStoresItsKeys_data()
{
    QTest::addColumn<SettingsStore>("store");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("a reference, ending the following")
        << SettingsStore::Reference
        << "[Ondavel]\nLocation=Harbour\nDate=12/20/2026\nTime=5:07\nAMPM=0\n"_ba;
    QTest::newRow("the station alone")
        << SettingsStore::Station
        << "[Ondavel]\nStation=Pier 22½, San Francisco Bay\nStationAgency=NOS\nStationId=9414290\n"_ba;
    QTest::newRow("the Station dialog's units and station")
        << SettingsStore::StationChoice
        << "[Ondavel]\nUnits=feet\nStation=Pier 22½, San Francisco Bay\nStationAgency=NOS\n"
           "StationId=9414290\n"_ba;
    QTest::newRow("the tide window's current station")
        << SettingsStore::ShownCurrent
        << "[Ondavel]\nCurrentStation=Deception Pass (Narrows) (Depth 47.1ft), Rosario Strait, "
           "Washington Current\n"_ba;
    QTest::newRow("the tide window's level windows")
        << SettingsStore::TideWindowLevel
        << "[TideWindow]\nWater=above\nLevel=2.5\nDaylightOnly=1\n"_ba;
    QTest::newRow("the preferences")
        << SettingsStore::Preferences
        << "[Preferences]\nClock=24\nRemindHigh=1\nRemindLow=0\nRemindMinutes=45\n"
           "KeepInStatusArea=1\nRemindSlack=1\nCoefficientEverywhere=1\nRemindLevel="
           "1\nRemindLevelMetres=1.2\n"
           "RemindLevelAbove=1\n"_ba;
    QTest::newRow("the favourites")
        << SettingsStore::Favourites
        << "[Favourites]\nFavourite1=NOS|9414290|Pier 22½, San Francisco Bay\n"
           "Favourite2=||Harbour | Quay, Nowhere\n"_ba;
}

// Each user action's keys, in one store and in order, into a new file.
void tst_Settings::eachActionStoresItsKeys()
{
    QFETCH(SettingsStore, store);
    QFETCH(QByteArray, after);

    Settings settings = EveryKeySet();
    if (store == SettingsStore::Reference) {
        settings.tide.station = {};
    }
    CProfile profile(m_path);
    QVERIFY(StoreSettings(profile, settings, store));
    QCOMPARE(ReadWholeFile(m_path), after);
}

Q_DECLARE_METATYPE(std::vector<StoredStation>)

// Favourites as a hand or another copy may leave them: gaps, names alone, twins, blanks.
void tst_Settings::favouritesRead_data()
{
    using Stations = std::vector<StoredStation>;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Stations>("favourites");
    QTest::newRow("keyed and by name")
        << "[Favourites]\nFavourite1=NOS|8443970|Boston\nFavourite2=||Brest, France\n"_ba
        << Stations{{"Boston", {"NOS", "8443970"}}, {"Brest, France", {}}};
    QTest::newRow("a gap, a name alone, a blank")
        << "[Favourites]\nFavourite2=Boston\nFavourite3=\nFavourite7=A|B|\nFavourite9=x|y\n"_ba
        << Stations{{"Boston", {}}, {"x|y", {}}};
    QTest::newRow("half a key is none")
        << "[Favourites]\nFavourite1=NOS||Boston\n"_ba << Stations{{"Boston", {}}};
    QTest::newRow("twins once") << "[Favourites]\nFavourite1=||Boston\nFavourite2=Boston\n"_ba
                                << Stations{{"Boston", {}}};
    QTest::newRow("past the last slot")
        << "[Favourites]\nFavourite50=Boston\nFavourite51=Brest\n"_ba << Stations{{"Boston", {}}};
}

void tst_Settings::favouritesRead()
{
    QFETCH(QByteArray, file);
    QFETCH(std::vector<StoredStation>, favourites);
    WriteWholeFile(m_path, file);
    QCOMPARE(ReadSettings(CProfile(m_path)).favourites, favourites);
}

// A favourite taken away leaves no key of it; the other sections stay as they were.
void tst_Settings::fewerFavouritesLeaveNoneBehind()
{
    WriteWholeFile(m_path, "[Ondavel]\nStation=Boston\n[Favourites]\nFavourite1=||Boston\n"
                           "Favourite2=||Brest\nFavourite3=||Yeu\n"_ba);
    CProfile profile(m_path);
    Settings settings = ReadSettings(profile);
    settings.favourites.erase(settings.favourites.begin());
    QVERIFY(StoreSettings(profile, settings, SettingsStore::Favourites));
    QCOMPARE(ReadWholeFile(m_path),
             "[Ondavel]\nStation=Boston\n[Favourites]\nFavourite1=||Brest\nFavourite2=||Yeu\n"_ba);
}

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
