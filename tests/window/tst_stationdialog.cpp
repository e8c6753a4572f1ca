// The Station dialog: Follow and Stop following through the window, the location from a
// fake location service, the preview in the user's units.

#include "windowtest.h"

#include "app/core/heightunits.h"
#include "app/dialogs/stationdlg.h"
#include "app/dialogs/stationlistmodel.h"
#include "tides/harmonics.h"

#include <QComboBox>
#include <QGeoPositionInfoSource>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QTreeView>

using namespace windowtest;

namespace
{

const QByteArray kHarbourSettings = "[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n";
const QString kBoston = QStringLiteral("Boston, Boston Harbor, Massachusetts");
const QString kSanFrancisco = QStringLiteral("San Francisco, San Francisco Bay, California");

// A control of the dialog by the name a screen reader hears.
template <typename Control> Control* Named(QWidget* dialog, const QString& name)
{
    for (Control* control : dialog->findChildren<Control*>()) {
        if (control->accessibleName() == name) {
            return control;
        }
    }
    return nullptr;
}

QPushButton* ButtonReading(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

QStringList FirstNames(const CStationDlg& dialog, int count)
{
    QStringList names;
    for (int row = 0; row < count && row < dialog.model()->rowCount(); ++row) {
        names << QString::fromStdString(dialog.model()->stationAt(row).name);
    }
    return names;
}

// A location service that answers each request with one place or one error.
class FakePositionSource : public QGeoPositionInfoSource
{
public:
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
        QTimer::singleShot(0, this, [this] {
            if (m_place) {
                emit positionUpdated(QGeoPositionInfo(*m_place, QDateTime::currentDateTime()));
            } else {
                emit errorOccurred(AccessError);
            }
        });
    }

    static inline int requests = 0;

private:
    std::optional<QGeoCoordinate> m_place;
};

enum class Service { Answers, Refuses, None };

} // namespace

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
    void currentStationsShownApart();

private:
    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
};

void TestStationDialog::initTestCase()
{
    QVERIFY2(QFile::exists(QString::fromStdString(std::string(tides::Harmonics::kDefaultPath))),
             "the harmonics file of Debian's xtide-data is needed");
}

void TestStationDialog::init()
{
    m_session.Begin(m_modals);
    QLocale::setDefault(QLocale::c());
}

void TestStationDialog::cleanup()
{
    Session::End(m_modals);
    CStationDlg::SetPositionSourceFactory(nullptr);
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
        auto* dialog = qobject_cast<CStationDlg*>(modal);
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
        auto* dialog = qobject_cast<CStationDlg*>(modal);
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
            chosenAgain =
                QString::fromStdString(qobject_cast<CStationDlg*>(again)->selectedStation()->name);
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
    CStationDlg::SetPositionSourceFactory([&](QObject* parent) -> QGeoPositionInfoSource* {
        ++made;
        if (service == Service::None) {
            return nullptr;
        }
        return new FakePositionSource(parent, service == Service::Answers
                                                  ? std::optional(QGeoCoordinate(42.35, -71.05))
                                                  : std::nullopt);
    });
    const tides::Catalogue harmonics;
    CStationDlg dialog(harmonics, {}, HeightUnits::Metres);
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
    CStationDlg dialog(harmonics, {}, units);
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
    CStationDlg dialog(harmonics, kSanFrancisco.toStdString(), HeightUnits::Metres);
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
    QCOMPARE(visited, (QStringList{"Search", "Near", "Use my &location", "Followed stat&ion",
                                   "Tide stations", "Heights in", "Show", "Next tides", "&Follow",
                                   "S&top following", "Cancel"}));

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
    QCOMPARE(dialog.choice(), CStationDlg::Choice::Follow);
    QCOMPARE(dialog.chosenStation()->name, picked->name);
}

// On a screen narrower than the room the list likes (the offscreen one is 800 wide, as a HiDPI
// desktop scaled by two can be), Follow and Cancel stay on the screen.
void TestStationDialog::fitsTheScreen()
{
    const tides::Catalogue harmonics;
    CStationDlg dialog(harmonics, {}, HeightUnits::Metres);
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

// Show: Currents lists the current stations, searched and previewed alike, and its button
// shows the one picked in the tide window; back on Tides, the followed station is picked.
void TestStationDialog::currentStationsShownApart()
{
    const tides::Catalogue harmonics;
    CStationDlg dialog(harmonics, kSanFrancisco.toStdString(), HeightUnits::Metres);
    Named<QComboBox>(&dialog, "Show")->setCurrentIndex(1);
    QVERIFY(dialog.showsCurrents());
    Named<QLineEdit>(&dialog, "Search")->setText("deception pass narrows 47");
    QCOMPARE(dialog.model()->rowCount(), 1);
    const QString preview = dialog.previewText();
    QVERIFY2(preview.contains("Next slack water: ") && preview.contains("Next maximum: Max ") &&
                 preview.contains(" kn "),
             qPrintable(preview));
    QPushButton* show = ButtonReading(&dialog, "Show &currents");
    QVERIFY(show && show->isEnabled());
    show->click();
    QCOMPARE(dialog.choice(), CStationDlg::Choice::ShowCurrent);
    QCOMPARE(dialog.chosenStation()->name,
             std::string("Deception Pass (Narrows) (Depth 47.1ft), Rosario Strait, Washington "
                         "Current"));

    CStationDlg tides(harmonics, kSanFrancisco.toStdString(), HeightUnits::Metres);
    tides.setShowsCurrents(true);
    tides.setShowsCurrents(false);
    QCOMPARE(tides.selectedStation()->name, kSanFrancisco.toStdString());
    QVERIFY(ButtonReading(&tides, "&Follow"));
}

QTEST_MAIN(TestStationDialog)
#include "tst_stationdialog.moc"
