// Finding a station: words in any order, letter case and accents ignored; nearest first,
// a harmonic record before its "(sub)" twin; typed coordinates.

#include "tides/stationsearch.h"

#include <QTest>

#include <cmath>

namespace
{

// The reference flag defaults to true, so a subordinate station has to pass false; names() shows
// that flag as an asterisk in the lists the tests compare.
tides::StationInfo station(const char* name, double latitude, double longitude,
                           bool reference = true)
{
    tides::StationInfo info;
    info.name = name;
    info.latitude = latitude;
    info.longitude = longitude;
    info.reference = reference;
    return info;
}

// Names with accents as the harmonics file spells them, and a harmonic record with its twin
// a little nearer to Boston than the record itself.
tides::StationCatalogue fixture()
{
    // The entries stand neither by name nor by distance from a tested place, and the twin stands
    // before its record, so a search that merely kept the catalogue's own order would fail.
    return tides::StationCatalogue({
        station("Port-Joinville, Île d'Yeu, France", 46.7267, -2.3467),
        station("Boston Light, Boston Harbor, Massachusetts (sub)", 42.3283, -70.8917, false),
        station("Boston, Boston Harbor, Massachusetts", 42.35392, -71.05033),
        station("Boston Light, Boston Harbor, Massachusetts", 42.3290, -70.8950),
        station("Chelsea St. Bridge, Chelsea River, Boston Harbor, Massachusetts", 42.3867,
                -71.0233, false),
        station("São Tomé, Baía de Ana Chaves", 0.35, 6.73),
        station("Harbor Beach, Lake Huron", 43.85, -82.65),
    });
}

// Shortens each hit to the text before its first comma, which also cuts off "(sub)"; the asterisk
// on a subordinate station is what still tells "Boston Light*" from "Boston Light". The indices
// only have a meaning in the catalogue that was searched, so the same one must be passed here.
QStringList names(const tides::StationCatalogue& catalogue, const std::vector<std::size_t>& found)
{
    QStringList list;
    for (const std::size_t index : found) {
        list << QString::fromStdString(catalogue.at(index).name).section(u',', 0, 0) +
                    (catalogue.at(index).reference ? QString() : QStringLiteral("*"));
    }
    return list;
}

} // namespace

class TestStationSearch : public QObject
{
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two words")
            << "boston harbor"
            << QStringList{"Boston", "Boston Light", "Boston Light*", "Chelsea St. Bridge*"};
        QTest::newRow("words in any order")
            << "harbor BOSTON light" << QStringList{"Boston Light", "Boston Light*"};
        // The "li" singles out the two lights: the names of Boston and of the bridge hold "harb"
        // and "bost" as well.
        QTest::newRow("parts of words")
            << "harb bost li" << QStringList{"Boston Light", "Boston Light*"};
        QTest::newRow("accents ignored in the name") << "ile yeu" << QStringList{"Port-Joinville"};
        QTest::newRow("accents ignored in the query")
            << "ÎLE d'YÉU" << QStringList{"Port-Joinville"};
        QTest::newRow("several accents") << "sao tome baia" << QStringList{"São Tomé"};
        QTest::newRow("every word must occur") << "boston huron" << QStringList{};
        // Commas and blanks leave no word to look for, and a query without words drops nothing:
        // all seven stations come back, sorted by name.
        QTest::newRow("punctuation is no word")
            << "  ,  "
            << QStringList{"Boston",       "Boston Light",   "Boston Light*", "Chelsea St. Bridge*",
                           "Harbor Beach", "Port-Joinville", "São Tomé"};
    }

    // Without a location the list is by name, a harmonic record before its twin.
    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const tides::StationCatalogue catalogue = fixture();
        QCOMPARE(names(catalogue, catalogue.search(query.toStdString())), expected);
    }

    void distanceOrder_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The twin lies nearer than its harmonic record; it still comes second.
        QTest::newRow("twin after its harmonic record")
            << 42.3283 << -70.8917 << "massachusetts"
            << QStringList{"Boston Light", "Boston Light*", "Chelsea St. Bridge*", "Boston"};
        QTest::newRow("downtown Boston")
            << 42.35 << -71.05 << "massachusetts"
            << QStringList{"Boston", "Chelsea St. Bridge*", "Boston Light", "Boston Light*"};
        QTest::newRow("from the Bay of Biscay")
            << 46.0 << -2.0 << ""
            << QStringList{"Port-Joinville",      "São Tomé", "Boston Light", "Boston Light*",
                           "Chelsea St. Bridge*", "Boston",   "Harbor Beach"};
    }

    void distanceOrder()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const tides::StationCatalogue catalogue = fixture();
        QCOMPARE(names(catalogue,
                       catalogue.search(query.toStdString(), tides::GeoPoint{latitude, longitude})),
                 expected);
    }

    void placeFirst_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("located"); // from Chelsea St. Bridge, else by name
        QTest::addColumn<QStringList>("expected");
        // The place itself, then places that start with the words, then the rest.
        QTest::newRow("the place typed")
            << "boston" << true
            << QStringList{"Boston", "Boston Light", "Boston Light*", "Chelsea St. Bridge*"};
        QTest::newRow("a place made of words typed, before a nearer station")
            << "boston harb" << true
            << QStringList{"Boston", "Chelsea St. Bridge*", "Boston Light", "Boston Light*"};
        QTest::newRow("words in another order")
            << "harbor BOSTON" << false
            << QStringList{"Boston", "Boston Light", "Boston Light*", "Chelsea St. Bridge*"};
        QTest::newRow("the start of a place")
            << "harbor" << true
            << QStringList{"Harbor Beach", "Chelsea St. Bridge*", "Boston", "Boston Light",
                           "Boston Light*"};
        QTest::newRow("another file's name of a station")
            << "old pier" << false << QStringList{"Pier Nine"};
    }

    void placeFirst()
    {
        QFETCH(QString, query);
        QFETCH(bool, located);
        QFETCH(QStringList, expected);
        tides::StationCatalogue all = fixture();
        std::vector<tides::StationInfo> stations = all.stations();
        stations.push_back(station("Pier Nine, Testing Bay", 37.8, -122.4));
        stations.back().aliases = {"Old Pier, Testing Bay"};
        const tides::StationCatalogue catalogue(std::move(stations));
        const std::optional<tides::GeoPoint> chelsea =
            located ? std::optional(tides::GeoPoint{42.3867, -71.0233}) : std::nullopt;
        QCOMPARE(names(catalogue, catalogue.search(query.toStdString(), chelsea)), expected);
    }

    void placeMatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("match");
        using tides::PlaceMatch;
        QTest::newRow("the whole name") << "Boston, Boston Harbor"
                                        << "boston, BOSTON harbor" << int(PlaceMatch::Name);
        QTest::newRow("same") << "Boston, Boston Harbor"
                              << "BOSTON" << int(PlaceMatch::Same);
        QTest::newRow("same, accents and blanks") << "Île d'Yeu, France"
                                                  << " ile  d yeu " << int(PlaceMatch::Same);
        QTest::newRow("start") << "Boston Light, Boston Harbor"
                               << "boston li" << int(PlaceMatch::Start);
        QTest::newRow("words") << "Boston, Boston Harbor"
                               << "harb boston" << int(PlaceMatch::Words);
        QTest::newRow("a word of the place not typed") << "Amelia Earhart Dam, Boston Harbor"
                                                       << "boston harb" << int(PlaceMatch::Other);
        QTest::newRow("nothing typed") << "Boston, Boston Harbor"
                                       << "" << int(PlaceMatch::Other);
    }

    void placeMatch()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(int, match);
        QCOMPARE(
            int(tides::placeMatch(station(name.toUtf8().constData(), 0, 0), query.toStdString())),
            match);
    }

    void distance()
    {
        // Boston to Paris, about 5,530 km along the great circle.
        QVERIFY(std::abs(tides::distanceKm({42.3601, -71.0589}, {48.8566, 2.3522}) - 5531) < 10);
        // QCOMPARE on doubles allows a relative error, which against 0.0 is none: equal points
        // must give exactly zero.
        QCOMPARE(tides::distanceKm({10, 20}, {10, 20}), 0.0);
    }

    // The least distance to a box is never more than to a point in it, and nothing inside.
    void leastDistance_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("south");
        QTest::addColumn<double>("west");
        QTest::newRow("inside") << 42.35 << -71.05 << 40.0 << -75.0;
        QTest::newRow("to the south") << 30.0 << -71.0 << 40.0 << -75.0;
        QTest::newRow("to the east, in the north") << 70.0 << 10.0 << 75.0 << -10.0;
        QTest::newRow("across the date line") << 0.0 << 179.0 << -5.0 << -180.0;
        QTest::newRow("a longitude past 180") << 10.0 << 358.0 << 5.0 << -5.0;
        QTest::newRow("the other side of the earth") << -40.0 << 100.0 << 40.0 << -80.0;
        QTest::newRow("at the pole") << 90.0 << 0.0 << 85.0 << 120.0;
    }

    void leastDistance()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, south);
        QFETCH(double, west);
        const tides::GeoPoint from{latitude, longitude};
        const double least = tides::leastDistanceKm(from, south, south + 5, west, west + 5);
        for (int i = 0; i <= 50; ++i) {
            for (int j = 0; j <= 50; ++j) {
                const double distance = tides::distanceKm(from, {south + i * 0.1, west + j * 0.1});
                QVERIFY2(least <= distance + 1e-9, qPrintable(QString::number(distance)));
            }
        }
        if (latitude >= south && latitude <= south + 5 &&
            std::fmod(longitude + 360, 360) >= std::fmod(west + 360, 360) &&
            std::fmod(longitude + 360, 360) <= std::fmod(west + 360, 360) + 5) {
            QCOMPARE(least, 0.0);
        }
    }

    // Rows that are not valid carry 0.0 twice only to fill the columns; coordinates() does not
    // read them.
    void coordinates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("decimal with comma") << "42.35, -71.05" << true << 42.35 << -71.05;
        QTest::newRow("decimal with blank") << "42.35 -71.05" << true << 42.35 << -71.05;
        // 21/60 is 0.35 and 3/60 is 0.05, west being negative. The divisor is 60.0 because 3 / 60
        // in integers would be 0.
        QTest::newRow("degrees and minutes")
            << "42°21'N 71°03'W" << true << 42.35 << -(71 + 3 / 60.0);
        // 51/60 + 36/3600 is 0.86 and 12/60 + 36/3600 is 0.21; south turns the latitude negative.
        QTest::newRow("seconds, south and east")
            << "33°51'36\"S, 151°12'36\"E" << true << -33.86 << 151.21;
        QTest::newRow("marks left out") << "42 21 N 71 3 W" << true << 42.35 << -(71 + 3 / 60.0);
        QTest::newRow("latitude out of range") << "91, 0" << false << 0.0 << 0.0;
        QTest::newRow("longitude out of range") << "0, 180.5" << false << 0.0 << 0.0;
        QTest::newRow("minutes out of range") << "42°61'N 71°03'W" << false << 0.0 << 0.0;
        QTest::newRow("one number") << "42.35" << false << 0.0 << 0.0;
        QTest::newRow("wrong hemisphere letter") << "42 N, 71 N" << false << 0.0 << 0.0;
        QTest::newRow("sign and hemisphere") << "-42 S, 71 W" << false << 0.0 << 0.0;
        QTest::newRow("a name") << "Boston" << false << 0.0 << 0.0;
        QTest::newRow("empty") << "" << false << 0.0 << 0.0;
    }

    void coordinates()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const std::optional<tides::GeoPoint> point = tides::parseCoordinates(text.toStdString());
        // Compared first because a failed comparison leaves the function: below it, a valid row is
        // sure to have a point to read.
        QCOMPARE(point.has_value(), valid);
        if (valid) {
            // A millionth of a degree of latitude is about 11 cm on the ground.
            QVERIFY2(std::abs(point->latitude - latitude) < 1e-6, qPrintable(text));
            QVERIFY2(std::abs(point->longitude - longitude) < 1e-6, qPrintable(text));
        }
    }
};

// The tests need no application object. The moc output is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestStationSearch)
#include "tst_stationsearch.moc"
