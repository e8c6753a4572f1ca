// The Station dialog: Follow and Stop following through the window, the location from a
// fake location service, the preview in the user's units, the map and the list together.

#include "windowtest.h"

#include "app/core/heightunits.h"
#include "app/dialogs/stationdialog.h"
#include "app/dialogs/stationlistmodel.h"
#include "app/dialogs/stationmap.h"
#include "app/dialogs/worldimport.h"
#include "app/location/positioningsource.h"
#include "tides/harmonics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGeoPositionInfoSource>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeView>
#include <QWheelEvent>

using namespace windowtest;
using namespace Qt::StringLiterals;

namespace
{

// Has neither a Station nor a Units line and ends in a newline inside its one section, so a test
// adds a key by appending "Key=value\n" to it.
const QByteArray kHarbourSettings = "[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n";
const QString kBoston = QStringLiteral("Boston, Boston Harbor, Massachusetts");
const QString kSanFrancisco = QStringLiteral("San Francisco, San Francisco Bay, California");

// A control of the dialog by the name a screen reader hears.
template <typename Control> Control* Named(QWidget* dialog, const QString& name)
{
    // The search goes through nested children too and stops at the first control of the type whose
    // name matches exactly, case included. Callers use the result without a null check, so a name
    // in a test must follow the one the dialog sets.
    for (Control* control : dialog->findChildren<Control*>()) {
        if (control->accessibleName() == name) {
            return control;
        }
    }
    return nullptr;
}

// Compares the text as the button holds it, mnemonic ampersand included: "&Follow" finds the
// button, "Follow" gives null.
QPushButton* ButtonReading(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

QStringList FirstNames(const StationDialog& dialog, int count)
{
    QStringList names;
    for (int row = 0; row < count && row < dialog.model()->rowCount(); ++row) {
        names << QString::fromStdString(dialog.model()->stationAt(row).name);
    }
    return names;
}

// A location service of Qt Positioning that answers each request with one place or one error,
// under the program's own source.
class FakePositionSource : public QGeoPositionInfoSource
{
public:
    // A place makes the source answer, nullopt makes it refuse. The parent is handed on to
    // QObject, which deletes the source along with it.
    FakePositionSource(QObject* parent, std::optional<QGeoCoordinate> place)
        : QGeoPositionInfoSource(parent), m_place(place)
    {
    }

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override
    {
        return AllPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_place ? NoError : AccessError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int) override
    {
        ++requests;
        // The answer comes from the event loop, after requestUpdate has returned, so a test has to
        // wait for it. With this as the context object, the timer is dropped if the source is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (m_place) {
                emit positionUpdated(QGeoPositionInfo(*m_place, QDateTime::currentDateTime()));
            } else {
                emit errorOccurred(AccessError);
            }
        });
    }

    // Static, because the dialog gets its source from the factory and the test holds no pointer to
    // it. The count would run on from row to row if location() did not reset it.
    static inline int requests = 0;

private:
    std::optional<QGeoCoordinate> m_place;
};

// Answers and Refuses both give the dialog a source, with or without a place; None makes the
// factory return null.
enum class Service { Answers, Refuses, None };

} // namespace

// Lets the enum be a column of a data table. The macro has to stand outside any namespace, hence
// its place after the anonymous one closes.
Q_DECLARE_METATYPE(Service)

class TestStationDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void followAndStopFollowing_data();
    void followAndStopFollowing();
    void followNotStored();
    void location_data();
    void location();
    void previewInTheUsersUnits_data();
    void previewInTheUsersUnits();
    void keyboardAndScreenReaders();
    void fitsTheScreen();
    void mapClickSelects_data();
    void mapClickSelects();
    void listSelectionCentresTheMap();
    void zoomAndPanKeepThePointUnderThePointer_data();
    void zoomAndPanKeepThePointUnderThePointer();
    void favouritesStarredAndViewed();
    void favouritesKeptHoweverTheDialogEnds();
    void worldStationsOffered();
    void worldStationsAdded();
    void worldStationsNotAdded_data();
    void worldStationsNotAdded();
    void currentStationsShownApart();
    void mapAndFavouritesOnCurrents();

private:
    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
};

void TestStationDialog::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so a machine without the data gives
    // one clear message in place of many failures.
    QVERIFY2(QFile::exists(QString::fromStdString(std::string(tides::Harmonics::kDefaultPath))),
             "the harmonics file of Debian's xtide-data is needed");
}

void TestStationDialog::init()
{
    m_session.Begin(m_modals);
    // With no Units line the height unit comes from the default locale, so a fixed one gives the
    // same results on machines set up differently. The rows that expect Units=metres to be stored
    // count on it.
    QLocale::setDefault(QLocale::c());
}

void TestStationDialog::cleanup()
{
    Session::End(m_modals);
    StationDialog::SetPositionSourceFactory(nullptr);
    QLocale::setDefault(QLocale::system());
}

void TestStationDialog::followAndStopFollowing_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("place"); // on the clock afterwards

    QTest::newRow("follow") << kHarbourSettings << "boston harb"
                            << "&Follow"
                            << kHarbourSettings + "Units=metres\nStation=" + kBoston.toUtf8() +
                                   "\nStationAgency=NOS\nStationId=8443970\n"
                            << "BOSTON";
    QTest::newRow("follow another") << kHarbourSettings + "Station=" + kSanFrancisco.toUtf8() + "\n"
                                    << "HARBOR BOSTON"
                                    << "&Follow"
                                    << kHarbourSettings + "Station=" + kBoston.toUtf8() +
                                           "\nUnits=metres\nStationAgency=NOS\nStationId=8443970\n"
                                    << "BOSTON";
    QTest::newRow("stop following")
        << kHarbourSettings + "Station=" + kSanFrancisco.toUtf8() + "\n"
        << QString() << "S&top following" << kHarbourSettings + "Units=metres\n"
        << "HARBOUR";
    QTest::newRow("cancel") << kHarbourSettings + "Station=" + kSanFrancisco.toUtf8() + "\n"
                            << "boston harb"
                            << "Cancel"
                            << kHarbourSettings + "Station=" + kSanFrancisco.toUtf8() + "\n"
                            << "SAN FRANCISCO";
}

// Four actions: Station..., type, pick the row, Follow; the window follows at once.
void TestStationDialog::followAndStopFollowing()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, search);
    QFETCH(QString, button);
    QFETCH(QByteArray, after);
    QFETCH(QString, place);

    m_session.WriteSettings(before);
    Session::Start();
    QString picked;
    m_modals->Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<StationDialog*>(modal);
        QVERIFY(dialog);
        QVERIFY(Named<QLineEdit>(dialog, "Search")->hasFocus());
        QTest::keyClicks(Named<QLineEdit>(dialog, "Search"), search);
        if (!search.isEmpty()) {
            QTreeView* list = Named<QTreeView>(dialog, "Tide stations");
            for (int row = 0; row < dialog->model()->rowCount(); ++row) {
                if (QString::fromStdString(dialog->model()->stationAt(row).name) == kBoston) {
                    list->setCurrentIndex(dialog->model()->index(row, 0));
                }
            }
            picked = QString::fromStdString(dialog->selectedStation()->name);
        }
        QTest::mouseClick(ButtonReading(dialog, button), Qt::LeftButton);
    });
    QVERIFY(Choose("&Station..."));
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    if (!search.isEmpty()) {
        QCOMPARE(picked, kBoston);
    }
    QCOMPARE(m_session.ReadSettings(), after);
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace).toUpper(), place);
    QCOMPARE(theTideClock.m_pSource != nullptr, place != "HARBOUR");

    // While following, the clock's tooltip names the station in full.
    CEbbmarkView* view = Frame()->GetActiveView();
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), view->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(view, &help);
    if (theTideClock.m_pSource) {
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().startsWith(place == "BOSTON" ? kBoston : kSanFrancisco),
                 qPrintable(QToolTip::text()));
        QVERIFY(QToolTip::text().endsWith("Following a tide station; Station... to change"));
        QVERIFY(QToolTip::text().contains(" m above Mean Lower Low Water"));
    } else {
        QVERIFY(!QToolTip::isVisible());
    }
    QToolTip::hideText();
}

// A Follow that the file cannot keep is told; the window goes on as the file holds it, and the
// dialog comes back with the station still chosen.
void TestStationDialog::followNotStored()
{
    m_session.WriteSettings(kHarbourSettings);
    Session::Start();
    QFile::setPermissions(m_session.SettingsPath(), QFileDevice::ReadOwner);
    QString boxText;
    QString chosenAgain;
    QString placeShown;
    m_modals->Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<StationDialog*>(modal);
        QVERIFY(dialog);
        QTest::keyClicks(Named<QLineEdit>(dialog, "Search"), "boston harb");
        QTreeView* list = Named<QTreeView>(dialog, "Tide stations");
        for (int row = 0; row < dialog->model()->rowCount(); ++row) {
            if (QString::fromStdString(dialog->model()->stationAt(row).name) == kBoston) {
                list->setCurrentIndex(dialog->model()->index(row, 0));
            }
        }
        m_modals->ExpectBox([&](const ShownBox& shown) { boxText = shown.text; });
        m_modals->Expect([&](QWidget* again) {
            chosenAgain = QString::fromStdString(
                qobject_cast<StationDialog*>(again)->selectedStation()->name);
            placeShown = QString::fromStdString(theTideClock.m_strPlace);
            QTest::mouseClick(ButtonReading(again, "Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(ButtonReading(dialog, "&Follow"), Qt::LeftButton);
    });
    QVERIFY(Choose("&Station..."));
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QFile::setPermissions(m_session.SettingsPath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY2(boxText.startsWith(u"An unexpected error occured while writing "),
             qPrintable(boxText));
    QCOMPARE(chosenAgain, kBoston);
    QCOMPARE(placeShown.toUpper(), QString("HARBOUR"));
    QCOMPARE(m_session.ReadSettings(), kHarbourSettings);
    QVERIFY(!theTideClock.m_pSource);
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace).toUpper(), QString("HARBOUR"));
}

void TestStationDialog::location_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("nearest");

    QTest::newRow("the service answers")
        << Service::Answers << "Your location, from the desktop's location service." << kBoston;
    // An empty nearest name tells the test that the list must keep its order by name.
    QTest::newRow("the service refuses")
        << Service::Refuses << "The location service refused to tell your location." << QString();
    QTest::newRow("no location service")
        << Service::None
        << "No location service is available on this desktop: type a place instead." << QString();
}

// Nothing is asked before the click; then the list is nearest first, or the dialog says why
// it is not.
void TestStationDialog::location()
{
    QFETCH(Service, service);
    QFETCH(QString, status);
    QFETCH(QString, nearest);

    int made = 0;
    FakePositionSource::requests = 0;
    StationDialog::SetPositionSourceFactory([&](const LocationSource::Answer& answer) {
        ++made;
        return PositioningLocationSource(
            service == Service::None
                ? nullptr
                : new FakePositionSource(nullptr, service == Service::Answers
                                                      ? std::optional(QGeoCoordinate(42.35, -71.05))
                                                      : std::nullopt),
            answer);
    });
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, {}, HeightUnits::Metres);
    QCOMPARE(made, 0);
    const QStringList byName = FirstNames(dialog, 3);

    QTest::mouseClick(ButtonReading(&dialog, "Use my &location"), Qt::LeftButton);
    QCOMPARE(made, 1);
    QCOMPARE(FakePositionSource::requests, service == Service::None ? 0 : 1);
    QTRY_COMPARE(dialog.locationStatus(), status);
    if (nearest.isEmpty()) {
        QCOMPARE(FirstNames(dialog, 3), byName);
        QVERIFY(!dialog.model()->location());
        return;
    }
    QCOMPARE(FirstNames(dialog, 1), QStringList{nearest});
    QCOMPARE(Named<QLineEdit>(&dialog, "Near")->text(), QStringLiteral("42.35000, -71.05000"));
    QCOMPARE(dialog.model()->data(dialog.model()->index(0, StationListModel::DistanceColumn)),
             QVariant(QStringLiteral("0.4 km")));
}

void TestStationDialog::previewInTheUsersUnits_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("unit");
    QTest::newRow("US locale gives feet")
        << QLocale(QLocale::English, QLocale::UnitedStates) << QByteArray() << " ft";
    QTest::newRow("British locale gives metres")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << QByteArray() << " m";
    QTest::newRow("the setting over the locale")
        << QLocale(QLocale::English, QLocale::UnitedStates) << QByteArray("Units=metres\n") << " m";
}

// A typed place, the station's next high and low water in its own zone (named, as the user's
// differs) with heights in the unit chosen, its datum and its zone.
void TestStationDialog::previewInTheUsersUnits()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, setting);
    QFETCH(QString, unit);
    QLocale::setDefault(locale);
    m_session.WriteSettings(kHarbourSettings + setting);
    const HeightUnits units = LoadHeightUnits(CProfile(m_session.SettingsPath()));
    QCOMPARE(units == HeightUnits::Feet, unit == " ft");

    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, {}, units);
    QTest::keyClicks(Named<QLineEdit>(&dialog, "Near"), QStringLiteral("42°21'N 71°03'W"));
    QCOMPARE(FirstNames(dialog, 1), QStringList{kBoston});
    QCOMPARE(dialog.selectedStation()->name, kBoston.toStdString());
    const QStringList lines = dialog.previewText().split(u'\n');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], kBoston + " (harmonic)");
    // Who gave the constants, and of what kind they are, in the preview and the list.
    QCOMPARE(lines[1], QStringLiteral("NOAA's published constants (station 8443970)."));
    QCOMPARE(dialog.model()->data(dialog.model()->index(0, StationListModel::SourceColumn)),
             QVariant(QStringLiteral("NOAA 8443970")));
    QCOMPARE(dialog.model()->data(dialog.model()->index(0, StationListModel::SourceColumn),
                                  Qt::ToolTipRole),
             QVariant(lines[1]));
    const QRegularExpression event(
        QStringLiteral(
            R"(^Next (high|low) water: \w{3} 6-\d-1995 \d?\d:\d\d [AP]M EDT, -?\d+\.\d+%1$)")
            .arg(QRegularExpression::escape(unit)));
    QVERIFY2(event.match(lines[2]).hasMatch(), qPrintable(lines[2]));
    QVERIFY2(event.match(lines[3]).hasMatch(), qPrintable(lines[3]));
    QCOMPARE(lines[4], QStringLiteral("Heights above Mean Lower Low Water."));
    QCOMPARE(lines[5], QStringLiteral("Times are the station's, in America/New_York."));

    // The other unit at once, for the preview and the distances.
    Named<QComboBox>(&dialog, "Heights in")->setCurrentIndex(unit == " ft" ? 1 : 0);
    QVERIFY(dialog.previewText().contains(unit == " ft" ? " m\n" : " ft\n"));
    QVERIFY(dialog.model()
                ->data(dialog.model()->index(0, StationListModel::DistanceColumn))
                .toString()
                .endsWith(unit == " ft" ? " km" : " mi"));
}

// Tab reaches every control, each named for a screen reader; Down goes from the search into
// the list, and Enter there follows the station picked.
void TestStationDialog::keyboardAndScreenReaders()
{
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, kSanFrancisco.toStdString(), HeightUnits::Metres);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QStringList visited;
    QWidget* start = QApplication::focusWidget();
    QVERIFY(start);
    do {
        QWidget* focused = QApplication::focusWidget();
        const auto* button = qobject_cast<QAbstractButton*>(focused);
        visited << (button ? button->text() : focused->accessibleName());
        QTest::keyClick(focused, Qt::Key_Tab);
    } while (QApplication::focusWidget() != start && visited.size() < 20);
    QCOMPARE(visited,
             (QStringList{"Search", "Near", "Use my &location", "Followed stat&ion",
                          "Map of the stations", "Tide stations", "Heights in", "Show",
                          "Favourites &only", "☆ Add to fa&vourites", "Next tides", "&Follow",
                          "S&top following", "A&dd world stations...", "Cancel"}));
    // Each Alt key reaches one control.
    QStringList keys;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const auto* label = qobject_cast<QLabel*>(widget);
        const QString text = button ? button->text() : label ? label->text() : QString();
        const qsizetype amp = text.indexOf(u'&');
        if (widget->isVisible() && amp >= 0 && amp + 1 < text.size()) {
            const QString key = text.mid(amp + 1, 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(text));
            keys << key;
        }
    }

    QLineEdit* search = Named<QLineEdit>(&dialog, "Search");
    QTest::keyClicks(search, QStringLiteral("harbor boston"));
    QTest::keyClick(search, Qt::Key_Down);
    QTreeView* list = Named<QTreeView>(&dialog, "Tide stations");
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    const std::optional<tides::StationInfo> picked = dialog.selectedStation();
    QVERIFY(picked);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.choice(), StationDialog::Choice::Follow);
    QCOMPARE(dialog.chosenStation()->name, picked->name);
}

// On a screen narrower than the room the list likes (the offscreen one is 800 wide, as a HiDPI
// desktop scaled by two can be), Follow and Cancel stay on the screen.
void TestStationDialog::fitsTheScreen()
{
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, {}, HeightUnits::Metres);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize available = dialog.screen()->availableGeometry().size();
    QVERIFY2(dialog.width() <= available.width() && dialog.height() <= available.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(dialog.width())
                            .arg(dialog.height())
                            .arg(available.width())
                            .arg(available.height())));
}

namespace
{

// The catalogue's index of the station named.
std::size_t IndexOf(const StationDialog& dialog, const QString& name)
{
    for (int row = 0; row < dialog.model()->rowCount(); ++row) {
        if (QString::fromStdString(dialog.model()->stationAt(row).name) == name) {
            return dialog.model()
                ->index(row, 0)
                .data(StationListModel::kStationIndexRole)
                .value<std::size_t>();
        }
    }
    return ~std::size_t(0);
}

QPointF Projected(const StationMap& map, const tides::StationInfo& station)
{
    return map.project({station.latitude, station.longitude});
}

void SendWheel(QWidget* widget, QPointF at, int delta)
{
    QWheelEvent wheel(at, widget->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent mouse(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &mouse);
}

} // namespace

// A click where a station is drawn selects it in the list, from a view of the world, of a
// coast, and of a harbour, whatever the list selected before.
void TestStationDialog::mapClickSelects_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<double>("pixelsPerDegree");
    QTest::newRow("the world") << QStringLiteral("Pago Pago, American Samoa") << 0.0;
    QTest::newRow("a coast") << QStringLiteral("Monterey, Monterey Harbor, California") << 40.0;
    QTest::newRow("a harbour") << kBoston << 8000.0;
}

void TestStationDialog::mapClickSelects()
{
    QFETCH(QString, station);
    QFETCH(double, pixelsPerDegree);
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, {}, HeightUnits::Metres);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* map = dialog.findChild<StationMap*>();
    QVERIFY(map);
    QCOMPARE(map->accessibleName(), QStringLiteral("Map of the stations"));
    const std::size_t wanted = IndexOf(dialog, station);
    QVERIFY(wanted != ~std::size_t(0));
    const tides::StationInfo& info = dialog.model()->stationAt(dialog.model()->rowOf(wanted));
    // The view about the station, yet not on it.
    const QPointF middle(map->width() / 2.0, map->height() / 2.0);
    map->zoomAt(middle, pixelsPerDegree / map->pixelsPerDegree());
    map->panBy(middle - Projected(*map, info) + QPointF(30, -20));

    const QPointF at = Projected(*map, info);
    QTest::mouseClick(map, Qt::LeftButton, {}, at.toPoint());
    const std::optional<tides::StationInfo> selected = dialog.selectedStation();
    QVERIFY(selected);
    // A twin or a station of the same place sits under the same dot.
    QCOMPARE(QPointF(selected->longitude, selected->latitude),
             QPointF(info.longitude, info.latitude));
    QVERIFY(dialog.previewText().startsWith(QString::fromStdString(selected->name)));
    // The map stays as it was under the pointer, for a double click to zoom there.
    QCOMPARE(Projected(*map, info), at);
}

void TestStationDialog::listSelectionCentresTheMap()
{
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, {}, HeightUnits::Metres);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* map = dialog.findChild<StationMap*>();
    QTreeView* list = Named<QTreeView>(&dialog, "Tide stations");
    for (const QString& name : {kBoston, kSanFrancisco}) {
        list->setCurrentIndex(
            dialog.model()->index(dialog.model()->rowOf(IndexOf(dialog, name)), 0));
        const tides::StationInfo info = *dialog.selectedStation();
        QCOMPARE(Projected(*map, info), QPointF(map->width() / 2.0, map->height() / 2.0));
    }
}

Q_DECLARE_METATYPE(std::function<void(StationMap*)>)

// Wheel, double click and keys zoom about the pointer (the keys: the middle); a drag carries
// the place pressed along to where the pointer lets go.
void TestStationDialog::zoomAndPanKeepThePointUnderThePointer_data()
{
    using Step = std::function<void(StationMap*)>;
    QTest::addColumn<Step>("step");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    const QPointF a(120, 70);
    const QPointF b(300, 40);
    const QPointF middle(-1, -1); // the map's middle
    QTest::newRow("wheel in") << Step([a](StationMap* map) { SendWheel(map, a, 240); }) << a << a;
    QTest::newRow("wheel out") << Step([b](StationMap* map) { SendWheel(map, b, -120); }) << b << b;
    QTest::newRow("double click") << Step([b](StationMap* map) {
        QTest::mouseDClick(map, Qt::LeftButton, {}, b.toPoint());
    }) << b << b;
    QTest::newRow("plus") << Step([](StationMap* map) { QTest::keyClick(map, Qt::Key_Plus); })
                          << middle << middle;
    QTest::newRow("minus") << Step([](StationMap* map) { QTest::keyClick(map, Qt::Key_Minus); })
                           << middle << middle;
    QTest::newRow("drag") << Step([a, b](StationMap* map) {
        SendMouse(map, QEvent::MouseButtonPress, a, Qt::LeftButton);
        SendMouse(map, QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
        SendMouse(map, QEvent::MouseMove, b, Qt::LeftButton);
        SendMouse(map, QEvent::MouseButtonRelease, b, Qt::NoButton);
    }) << a << b;
    QTest::newRow("arrow key") << Step([](StationMap* map) {
        QTest::keyClick(map, Qt::Key_Right);
        QTest::keyClick(map, Qt::Key_Left);
    }) << middle << middle;
}

void TestStationDialog::zoomAndPanKeepThePointUnderThePointer()
{
    using Step = std::function<void(StationMap*)>;
    QFETCH(Step, step);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, kBoston.toStdString(), HeightUnits::Metres);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* map = dialog.findChild<StationMap*>();
    const QPointF middle(map->width() / 2.0, map->height() / 2.0);
    if (from.x() < 0) {
        from = to = middle;
    }
    map->zoomAt(middle, 20);
    const tides::StationInfo before = *dialog.selectedStation();
    const tides::GeoPoint under = map->unproject(from);
    const double scale = map->pixelsPerDegree();
    step(map);
    const QPointF now = map->project(under);
    QVERIFY2((now - to).manhattanLength() < 1e-6,
             qPrintable(QStringLiteral("%1, %2").arg(now.x()).arg(now.y())));
    QVERIFY(map->pixelsPerDegree() != scale || QTest::currentDataTag() == QByteArray("drag") ||
            QTest::currentDataTag() == QByteArray("arrow key"));
    // Moving the map picks nothing.
    QCOMPARE(dialog.selectedStation()->name, before.name);
}

// The stars of the favourites the window keeps (found by number under an old name, or not
// found at all and kept), the Favourites view, a star added by the button and one taken away
// by a click on it.
void TestStationDialog::favouritesStarredAndViewed()
{
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, {}, HeightUnits::Metres);
    const StoredStation boston{"Boston (old name)", {"NOS", "8443970"}};
    const StoredStation gone{"A station no file holds", {}};
    const QString chelsea = QStringLiteral("Chelsea St. Bridge, Chelsea River, Boston Harbor, "
                                           "Massachusetts");
    const StoredStation chelseaTwin{(chelsea + " (sub)").toStdString(), {"NOS", "8443725"}};
    dialog.setFavourites({boston, gone, chelseaTwin});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeView* list = Named<QTreeView>(&dialog, "Tide stations");
    const auto star = [&](const QString& name) {
        const QModelIndex index = dialog.model()->index(
            dialog.model()->rowOf(IndexOf(dialog, name)), StationListModel::FavouriteColumn);
        return index.data().toString();
    };
    QCOMPARE(star(kBoston), QStringLiteral("★"));
    QCOMPARE(star(kSanFrancisco), QStringLiteral("☆"));
    // Of twins with one number, the one by the name.
    QCOMPARE(star(chelsea + " (sub)"), QStringLiteral("★"));
    QCOMPARE(star(chelsea), QStringLiteral("☆"));

    auto* only = Named<QCheckBox>(&dialog, "Favourites only");
    only->setChecked(true);
    QCOMPARE(FirstNames(dialog, 5), QStringList({kBoston, chelsea + " (sub)"}));
    QCOMPARE(dialog.selectedStation()->name, kBoston.toStdString());
    only->setChecked(false);

    list->setCurrentIndex(
        dialog.model()->index(dialog.model()->rowOf(IndexOf(dialog, kSanFrancisco)), 0));
    QTest::mouseClick(ButtonReading(&dialog, "☆ Add to fa&vourites"), Qt::LeftButton);
    QCOMPARE(star(kSanFrancisco), QStringLiteral("★"));
    QVERIFY(ButtonReading(&dialog, "★ Take from fa&vourites"));
    const StoredStation sanFrancisco{kSanFrancisco.toStdString(), {"NOS", "9414290"}};
    QCOMPARE(dialog.favourites(),
             (std::vector<StoredStation>{boston, gone, chelseaTwin, sanFrancisco}));

    const QModelIndex bostonStar = dialog.model()->index(
        dialog.model()->rowOf(IndexOf(dialog, kBoston)), StationListModel::FavouriteColumn);
    list->scrollTo(bostonStar);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(bostonStar).center());
    QCOMPARE(star(kBoston), QStringLiteral("☆"));
    QCOMPARE(dialog.favourites(), (std::vector<StoredStation>{gone, chelseaTwin, sanFrancisco}));
}

// A star given and the dialog cancelled: the favourite is in the file, the followed station
// as it was.
void TestStationDialog::favouritesKeptHoweverTheDialogEnds()
{
    m_session.WriteSettings(kHarbourSettings);
    Session::Start();
    m_modals->Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<StationDialog*>(modal);
        QVERIFY(dialog);
        QTest::keyClicks(Named<QLineEdit>(dialog, "Search"), "boston harbor");
        QTreeView* list = Named<QTreeView>(dialog, "Tide stations");
        list->setCurrentIndex(
            dialog->model()->index(dialog->model()->rowOf(IndexOf(*dialog, kBoston)), 0));
        QTest::mouseClick(ButtonReading(dialog, "☆ Add to fa&vourites"), Qt::LeftButton);
        QTest::mouseClick(ButtonReading(dialog, "Cancel"), Qt::LeftButton);
    });
    QVERIFY(Choose("&Station..."));
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(m_session.ReadSettings(),
             kHarbourSettings + "[Favourites]\nFavourite1=NOS|8443970|" + kBoston.toUtf8() + "\n");
    QVERIFY(!theTideClock.m_pSource);
}

namespace
{

// A stand-in for ebbmark-import-stations: a shell script of `body` in directory, with node
// and npm beside it when `withNode`. Returns the PATH that finds them.
QString FakeImporter(const QTemporaryDir& directory, const QByteArray& body, bool withNode)
{
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(directory.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + text) < 0) {
            qFatal("cannot write %s", qPrintable(file.fileName()));
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    };
    write(QStringLiteral("importer"), body);
    if (withNode) {
        write(QStringLiteral("node"), "exit 0\n");
        write(QStringLiteral("npm"), "exit 0\n");
    }
    SetWorldImporter(directory.filePath(QStringLiteral("importer")));
    return directory.path();
}

// While it lives, PATH is `path`.
struct PathScope {
    explicit PathScope(const QString& path) : saved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(path));
    }
    ~PathScope()
    {
        qputenv("PATH", saved);
        SetWorldImporter({});
    }
    QByteArray saved;
};

QPushButton* AnswerButton(QWidget* box, const QString& text)
{
    auto* found = ButtonReading(box, text);
    if (!found) {
        qFatal("no button %s", qPrintable(text));
    }
    return found;
}

} // namespace

// A search that finds nothing among Debian's stations alone points to the world's.
void TestStationDialog::worldStationsOffered()
{
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const tides::Catalogue harmonics;
    qputenv("XDG_DATA_HOME", saved);
    StationDialog dialog(harmonics, {}, HeightUnits::Metres);
    QTest::keyClicks(Named<QLineEdit>(&dialog, "Search"), "brest");
    QCOMPARE(dialog.previewText(),
             QStringLiteral("No station matches.\nDebian's stations of the USA alone are "
                            "installed: Add world stations... brings in those of every "
                            "continent."));
}

// Add world stations: what it fetches told first, the importer's progress shown, and the
// dialog opened again on the files read anew.
void TestStationDialog::worldStationsAdded()
{
    QTemporaryDir directory;
    const PathScope path(FakeImporter(directory,
                                      "[ \"$1\" = --progress ] || exit 2\n"
                                      "echo 'progress 0 starting'\necho 'Reading ...'\n"
                                      "echo 'progress 40 reading'\n/bin/sleep 1\n"
                                      "echo 'progress 80 writing'\necho 'progress 100 done'\n",
                                      true));
    m_session.WriteSettings(kHarbourSettings);
    Session::Start();
    QString asked;
    int shownAt = -1;
    bool reopened = false;
    m_modals->Expect([&](QWidget* modal) {
        QVERIFY(qobject_cast<StationDialog*>(modal));
        m_modals->Expect([&](QWidget* box) {
            asked = qobject_cast<QMessageBox*>(box)->text();
            m_modals->Expect([&](QWidget* bar) {
                m_modals->Expect([&](QWidget* again) {
                    reopened = qobject_cast<StationDialog*>(again) != nullptr;
                    AnswerButton(again, "Cancel")->click();
                });
                QTRY_VERIFY(qobject_cast<QProgressDialog*>(bar)->value() >= 40);
                shownAt = qobject_cast<QProgressDialog*>(bar)->value();
            });
            AnswerButton(box, "&Download and add")->click();
        });
        AnswerButton(modal, "A&dd world stations...")->click();
    });
    QVERIFY(Choose("&Station..."));
    QTRY_COMPARE(m_modals->Pending(), qsizetype(0));
    QTRY_VERIFY(reopened);
    QVERIFY2(asked.contains(u"@neaps/tide-database") && asked.contains(u"CC BY-NC 4.0"),
             qPrintable(asked));
    QCOMPARE(shownAt, 40);
    QCOMPARE(m_session.ReadSettings(), kHarbourSettings);
}

// Cancel ends the importer; a missing Node.js is told with the command that installs it; a
// failed import is told in the importer's words.
void TestStationDialog::worldStationsNotAdded_data()
{
    QTest::addColumn<QByteArray>("importer");
    QTest::addColumn<bool>("withNode");
    QTest::addColumn<QString>("status");
    QTest::newRow("cancelled") << "echo 'progress 0 starting'\nexec /bin/sleep 30\n"_ba << true
                               << "The import was cancelled: no station was added.";
    QTest::newRow("no Node.js") << "exit 0\n"_ba << false
                                << "The world's stations could not be added: Node.js and npm "
                                   "are needed.";
    QTest::newRow("failed") << "echo 'progress 0 starting'\necho 'progress 40 reading'\n"
                               "echo 'Reading' >&2\necho 'ebbmark-import-stations: <b>no</b> "
                               "room' >&2\n/bin/sleep 1\nexit 1\n"_ba
                            << true
                            << "The world's stations could not be added: "
                               "ebbmark-import-stations: <b>no</b> room";
}

void TestStationDialog::worldStationsNotAdded()
{
    QFETCH(QByteArray, importer);
    QFETCH(bool, withNode);
    QFETCH(QString, status);
    QTemporaryDir directory;
    const PathScope path(FakeImporter(directory, importer, withNode));
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, {}, HeightUnits::Metres);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QString told;
    if (withNode) {
        m_modals->Expect([&](QWidget* box) {
            m_modals->Expect([&](QWidget* bar) {
                if (QTest::currentDataTag() == QByteArray("cancelled")) {
                    AnswerButton(bar, "Cancel")->click();
                }
            });
            AnswerButton(box, "&Download and add")->click();
        });
    } else {
        m_modals->Expect([&](QWidget* box) {
            told = qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->accept();
        });
    }
    QElapsedTimer took;
    took.start();
    AnswerButton(&dialog, "A&dd world stations...")->click();
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(dialog.locationStatus(), status);
    QVERIFY(dialog.isVisible());
    QVERIFY(took.elapsed() < 10000);
    QCOMPARE(withNode, told.isEmpty());
    QVERIFY(withNode || told.contains(u"sudo apt install nodejs npm"));
}

// Show: Currents lists the current stations, searched and previewed alike, and its button
// shows the one picked in the tide window; back on Tides, the followed station is picked.
void TestStationDialog::currentStationsShownApart()
{
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, kSanFrancisco.toStdString(), HeightUnits::Metres);
    Named<QComboBox>(&dialog, "Show")->setCurrentIndex(1);
    QVERIFY(dialog.showsCurrents());
    Named<QLineEdit>(&dialog, "Search")->setText("deception pass narrows 47");
    QCOMPARE(dialog.model()->rowCount(), 1);
    const QString preview = dialog.previewText();
    QVERIFY2(preview.contains("Next slack water: ") && preview.contains("Next maximum: Max ") &&
                 preview.contains(" kn "),
             qPrintable(preview));
    QPushButton* show = ButtonReading(&dialog, "Show c&urrents");
    QVERIFY(show && show->isEnabled());
    show->click();
    QCOMPARE(dialog.choice(), StationDialog::Choice::ShowCurrent);
    QCOMPARE(dialog.chosenStation()->name,
             std::string("Deception Pass (Narrows) (Depth 47.1ft), Rosario Strait, Washington "
                         "Current"));

    StationDialog tides(harmonics, kSanFrancisco.toStdString(), HeightUnits::Metres);
    tides.setShowsCurrents(true);
    tides.setShowsCurrents(false);
    QCOMPARE(tides.selectedStation()->name, kSanFrancisco.toStdString());
    QVERIFY(ButtonReading(&tides, "&Follow"));
}

// On Currents the map shows the current stations and a click picks one; favourites, stations
// to follow, are offered on Tides only, and come back starred there.
void TestStationDialog::mapAndFavouritesOnCurrents()
{
    const tides::Catalogue harmonics;
    StationDialog dialog(harmonics, {}, HeightUnits::Metres);
    dialog.setFavourites({{kBoston.toStdString(), {}}});
    Named<QCheckBox>(&dialog, "Favourites only")->setChecked(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* map = dialog.findChild<StationMap*>();
    QVERIFY(map);

    dialog.setShowsCurrents(true);
    QVERIFY(!Named<QCheckBox>(&dialog, "Favourites only")->isVisible());
    QVERIFY(!ButtonReading(&dialog, "☆ Add to fa&vourites")->isVisible());
    QVERIFY(Named<QTreeView>(&dialog, "Current stations")
                ->isColumnHidden(StationListModel::FavouriteColumn));
    Named<QLineEdit>(&dialog, "Search")->setText("deception pass narrows 47");
    QCOMPARE(dialog.model()->rowCount(), 1);
    const tides::StationInfo current = dialog.model()->stationAt(0);
    Named<QLineEdit>(&dialog, "Search")->clear();
    // Another current selected first, away from the one to click.
    QTreeView* list = Named<QTreeView>(&dialog, "Current stations");
    for (int row = 0; row < dialog.model()->rowCount(); ++row) {
        if (dialog.model()->stationAt(row).latitude != current.latitude) {
            list->setCurrentIndex(dialog.model()->index(row, 0));
            break;
        }
    }
    QVERIFY(dialog.selectedStation()->latitude != current.latitude);
    const QPointF middle(map->width() / 2.0, map->height() / 2.0);
    map->zoomAt(middle, 8000.0 / map->pixelsPerDegree());
    map->panBy(middle - Projected(*map, current) + QPointF(30, -20));
    QTest::mouseClick(map, Qt::LeftButton, {}, Projected(*map, current).toPoint());
    // Its other depths sit under the same dot.
    const std::optional<tides::StationInfo> picked = dialog.selectedStation();
    QVERIFY(picked);
    QCOMPARE(QPointF(picked->longitude, picked->latitude),
             QPointF(current.longitude, current.latitude));
    QVERIFY(dialog.previewText().contains("Next slack water: "));

    dialog.setShowsCurrents(false);
    QVERIFY(Named<QCheckBox>(&dialog, "Favourites only")->isVisible());
    const std::size_t boston = IndexOf(dialog, kBoston);
    QVERIFY(dialog.model()->isFavourite(boston));
    Named<QCheckBox>(&dialog, "Favourites only")->setChecked(true);
    QCOMPARE(dialog.model()->rowCount(), 1);
    QCOMPARE(dialog.favourites().size(), std::size_t(1));
}

// The Q_OBJECT class is declared in a .cpp file, so moc's output for it has to be included here,
// after the class.
QTEST_MAIN(TestStationDialog)
#include "tst_stationdialog.moc"
