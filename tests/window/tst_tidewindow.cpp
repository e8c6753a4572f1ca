#include "windowtest.h"

#include "app/cli/commandline.h"
#include "app/core/tideformat.h"
#include "app/window/tidealerts.h"
#include "app/window/tidewindow.h"
#include "display/tidechartview.h"
#include "display/tidemonthview.h"
#include "tides/harmonics.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace windowtest;

namespace
{

// Names no station, so the tide window falls back to its simple one-tide model.
const QByteArray kHarbour = "[Ondavel]\nLocation=Harbour\nDate=6/1/95\nTime=6:00\nAMPM=0\n";
// Built from kHarbour, which has to be defined above it, as objects in one source file are
// initialised in order. The Station line lands in the [Ondavel] section because no other section
// has been opened.
const QByteArray kSanFrancisco =
    kHarbour + "Station=San Francisco, San Francisco Bay, California\n";

// The offscreen platform leaves activation to the program, as a window manager would.
bool Activate(QWidget* window)
{
    window->activateWindow();
    // Activation arrives through the event loop, so it is waited for; false means that it did not
    // come within the time limit.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Returns null as soon as a step fails, so callers check the result before using it. The main
// window is activated first because Ctrl+T is sent to it, and this also holds when a tide window
// is already open and in front.
TideWindow* OpenWithKeys()
{
    if (!Activate(Frame())) {
        return nullptr;
    }
    QTest::keyClick(Frame(), Qt::Key_T, Qt::ControlModifier);
    TideWindow* window = Frame()->TidesWindow();
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        return nullptr;
    }
    // The offscreen platform leaves activation to the program, as a window manager would.
    window->activateWindow();
    const bool active =
        QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    return active ? window : nullptr;
}

} // namespace

// The tide window opened from the clock: its keys, its table, and what it follows. The clock
// stands at 6/1/95 noon, Pacific time, as the session sets it.
class TestTideWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensFromTheMenuAndTheKeys();
    void keysPageThroughTheDays_data();
    void keysPageThroughTheDays();
    void showsOneThreeOrSevenDays();
    void monthViewPagesByMonthAndPrints();
    void copiesTheSelectedRows();
    void followsTheStationAndThePrediction();
    void refreshesOnlyWhileShown();
    void eachMinuteMovesOnlyTheLine();
    void tellsScreenReadersTheTable();
    void helpOpensAtItsTopic();
    void statusSummaryInTimeOrder_data();
    void statusSummaryInTimeOrder();
    void unitsAndClockAsOnTheCommandLine();
    void shadesAndListsLevelWindows_data();
    void shadesAndListsLevelWindows();
    void showsACurrentAndGoesBackToTides();
    void remembersItsLevelWindows();

private:
    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
};

void TestTideWindow::init()
{
    m_session.Begin(m_modals);
}

void TestTideWindow::cleanup()
{
    Session::End(m_modals);
}

void TestTideWindow::opensFromTheMenuAndTheKeys()
{
    m_session.WriteSettings(kSanFrancisco);
    Session::Start();
    // Menu texts are matched with their & mnemonics, as they stand in the menu bar.
    QVERIFY(Choose("&Tides..."));
    TideWindow* window = Frame()->TidesWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QString("Tides: San Francisco, San Francisco Bay, California"));
    // Today from its midnight in the station's zone, the present moment marked.
    QCOMPARE(window->Days().firstDay, QDate(1995, 6, 1));
    QCOMPARE(window->Days().midnights.front().GetTime(), LocalTime(1995, 6, 1, 0, 0));
    QCOMPARE(window->Chart()->chart().markerLabel, QString("Now"));
    // The marker counts seconds from the first midnight shown: noon minus midnight is 43200.
    QCOMPARE(window->Chart()->chart().marker,
             std::optional<double>(LocalTime(1995, 6, 1, 12, 0) - LocalTime(1995, 6, 1, 0, 0)));
    // Ctrl+T again brings the same window back instead of another.
    window->close();
    // The window goes away through the event loop after close(), so the test waits until the frame
    // no longer reports it. The old pointer must not be used from here on.
    QTRY_VERIFY(!Frame()->TidesWindow());
    QVERIFY(OpenWithKeys());
    TideWindow* again = OpenWithKeys();
    QVERIFY(again);
    QCOMPARE(again, Frame()->TidesWindow());
}

void TestTideWindow::keysPageThroughTheDays_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QDate>("firstDay");
    const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return QKeyCombination(modifiers, key);
    };
    QTest::newRow("Alt+Left") << QList{key(Qt::Key_Left, Qt::AltModifier)} << QDate(1995, 5, 31);
    QTest::newRow("Page Up") << QList{key(Qt::Key_PageUp)} << QDate(1995, 5, 31);
    QTest::newRow("Alt+Right") << QList{key(Qt::Key_Right, Qt::AltModifier)} << QDate(1995, 6, 2);
    QTest::newRow("Page Down twice")
        << QList{key(Qt::Key_PageDown), key(Qt::Key_PageDown)} << QDate(1995, 6, 3);
    // From 6/1, Page Down goes to 6/2 and two Page Ups to 5/31, so Home has a day other than today
    // to return from.
    QTest::newRow("Home after paging")
        << QList{key(Qt::Key_PageDown), key(Qt::Key_PageUp, Qt::NoModifier), key(Qt::Key_PageUp),
                 key(Qt::Key_Home)}
        << QDate(1995, 6, 1);
}

void TestTideWindow::keysPageThroughTheDays()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QDate, firstDay);
    m_session.WriteSettings(kSanFrancisco);
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    // The keys work with the table in focus too, which has its own use for them.
    window->Table()->setFocus();
    for (const QKeyCombination& key : keys) {
        QTest::keyClick(window->Table(), key.key(), key.keyboardModifiers());
    }
    QCOMPARE(window->Days().firstDay, firstDay);
    // The first cell holds the day of the first tide, so this shows that the table was refilled
    // for the new day and not just Days() changed.
    QCOMPARE(window->Table()->item(0, 0)->text(), TideDayText(firstDay));
}

void TestTideWindow::monthViewPagesByMonthAndPrints()
{
    m_session.WriteSettings(kSanFrancisco);
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    // Nothing is computed for the month until it is shown.
    QVERIFY(window->MonthView()->book().months.empty());
    QPushButton* previous = nullptr;
    QPushButton* next = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        previous = button->text() == "&Previous day" ? button : previous;
        next = button->text() == "&Next day" ? button : next;
    }
    QVERIFY(previous && next);
    window->ShowMonth(true);
    // The day buttons say what they do there, to the eye and to a screen reader.
    for (const auto& [button, text] :
         {std::pair(previous, "Previous month"), std::pair(next, "Next month")}) {
        QCOMPARE(QString(button->text()).remove(u'&'), QString(text));
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                 QString(text));
    }
    const auto shownMonth = [window] {
        const TideBook& book = window->MonthView()->book();
        return book.months.size() == 1 ? book.months.front().first : QDate();
    };
    QCOMPARE(shownMonth(), QDate(1995, 6, 1));
    QCOMPARE(window->MonthView()->today(), QDate(1995, 6, 1));
    const TideBookMonth& june = window->MonthView()->book().months.front();
    QCOMPARE(june.days.size(), std::size_t(30));
    // The month's first day holds the curve's first day's highs and lows.
    QCOMPARE(june.days.front().entries.size(), window->Days().events.size());
    // The month takes the table's room; the day keys move it by a month, Home back to the
    // moment's; the curve stays.
    QVERIFY(!window->Table()->isVisible());
    QTest::keyClick(window->MonthView(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(shownMonth(), QDate(1995, 7, 1));
    QTest::keyClick(window->MonthView(), Qt::Key_PageUp);
    QTest::keyClick(window->MonthView(), Qt::Key_PageUp);
    QCOMPARE(shownMonth(), QDate(1995, 5, 1));
    QCOMPARE(window->Days().firstDay, QDate(1995, 6, 1));
    QTest::keyClick(window->MonthView(), Qt::Key_Home);
    QCOMPARE(shownMonth(), QDate(1995, 6, 1));
    next->click();
    QCOMPARE(shownMonth(), QDate(1995, 7, 1));
    previous->click();
    QCOMPARE(shownMonth(), QDate(1995, 6, 1));
    window->ShowMonth(false);
    QCOMPARE(previous->text(), QString("&Previous day"));
    QCOMPARE(next->text(), QString("&Next day"));
    window->ShowMonth(true);
    // Print... paints the page the view shows; a PDF printer stands in for the real one.
    QTemporaryDir directory;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(directory.filePath("june.pdf"));
    window->PrintMonthOn(printer);
    QFile pdf(directory.filePath("june.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page\\b(?!s)")),
             1);
}

void TestTideWindow::showsOneThreeOrSevenDays()
{
    m_session.WriteSettings(kSanFrancisco);
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    QCOMPARE(window->DayCount(), 1);
    auto* choice = window->findChild<QComboBox*>();
    // The window starts with one day, so beginning at 7 makes each step a real change, including
    // the return to 1.
    for (const int days : {7, 3, 1}) {
        choice->setCurrentIndex(choice->findData(days));
        // Setting the index from code does not emit activated, which Qt keeps for a user's choice,
        // so the signal is sent by hand.
        emit choice->activated(choice->currentIndex());
        // The midnights include the one that ends the last day: 7 days have 8 of them.
        QCOMPARE(window->Days().midnights.size(), std::size_t(days + 1));
        QCOMPARE(std::size_t(window->Table()->rowCount()), window->Days().events.size());
        QCOMPARE(window->Chart()->chart().days.size(), std::size_t(days));
        // A station has about four tides a day.
        QVERIFY(window->Table()->rowCount() >= 3 * days);
    }
}

void TestTideWindow::copiesTheSelectedRows()
{
    m_session.WriteSettings(kSanFrancisco);
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    QTableWidget* table = window->Table();
    table->setFocus();
    table->selectRow(1);
    // Select adds row 2 to the selection; a second selectRow would have replaced row 1.
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Emptied first, so that text left from earlier cannot pass for the copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QString expected;
    // The copy is expected top to bottom without a heading, with tabs between the four columns and
    // a newline after each row, the last included.
    for (const int row : {1, 2}) {
        QStringList fields;
        for (int column = 0; column < 4; ++column) {
            fields << table->item(row, column)->text();
        }
        expected += fields.join('\t') + '\n';
    }
    QCOMPARE(QApplication::clipboard()->text(), expected);
    // Guards the expected text itself: built from empty cells it could match an empty copy. It
    // also shows that the last column carries its unit.
    QVERIFY(expected.contains(" m\n"));
}

void TestTideWindow::followsTheStationAndThePrediction()
{
    m_session.WriteSettings(kHarbour);
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    // No station: the one-tide model, said so.
    QVERIFY(window->Days().simpleModel);
    QCOMPARE(window->Caption()->text(), SimpleModelCaption());
    // The heading of the last column depends on the source: "Level" for the simple model, "Height"
    // once a station is followed.
    QCOMPARE(window->Table()->horizontalHeaderItem(3)->text(), QString("Level"));
    // The settings file names a station: the window follows it within a second.
    m_session.WriteSettings(kSanFrancisco);
    // The file changes while the program runs and nothing tells the window, so the test waits
    // until the program has noticed. The caption and heading are read after that.
    QTRY_VERIFY(!window->Days().simpleModel);
    QVERIFY(window->Caption()->text().startsWith("San Francisco"));
    QCOMPARE(window->Table()->horizontalHeaderItem(3)->text(), QString("Height"));
    // A prediction moves the line and the days to the moment predicted for.
    m_modals->Expect([](QWidget* dialog) {
        TypeEntry(dialog, "6/4/95", "3:00", true);
        Click(dialog, IDOK);
    });
    QVERIFY(Choose("&Predict"));
    QCOMPARE(window->Days().firstDay, QDate(1995, 6, 4));
    QCOMPARE(window->Chart()->chart().markerLabel, QString("Predicted"));
    // 3:00 PM is 15 hours after midnight of 6/4. The first day has moved there too, so the marker
    // is counted from the new day and not from 6/1.
    QCOMPARE(window->Chart()->chart().marker, std::optional<double>(15 * 3600));
}

void TestTideWindow::refreshesOnlyWhileShown()
{
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    QVERIFY(window->IsRefreshing());
    // A minute later the line has moved with the clock.
    m_session.Clock().Advance(60);
    QTest::qWait(0);
    // Read before Refresh, so it still holds the moment from before the clock was advanced. The
    // marker is in seconds, so a value of 43200 would become 43260.
    const double before = *window->Chart()->chart().marker;
    window->Refresh();
    QCOMPARE(*window->Chart()->chart().marker, before + 60);
    window->hide();
    // Hiding alone must stop the refreshing, before the window is closed.
    QVERIFY(!window->IsRefreshing());
    window->close();
    QTRY_VERIFY(!Frame()->TidesWindow());
}

// A minute passing moves the line of the present, over the chart kept as it was; the days are
// made again when the next one comes.
void TestTideWindow::eachMinuteMovesOnlyTheLine()
{
    m_session.WriteSettings(kSanFrancisco);
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    const auto minutePasses = [&](std::int64_t seconds) {
        m_session.Clock().Advance(seconds);
        for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(window)) {
            if (timer.interval == TideWindow::kRefreshMilliseconds) {
                QTimerEvent event(timer.timerId);
                QCoreApplication::sendEvent(window, &event);
            }
        }
    };
    // The chart as painted whole, with the window's font.
    const auto paintedWhole = [window] {
        TideChartView* view = window->Chart();
        QImage image(view->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(view->font());
        PaintTideChart(painter, image.rect(), view->chart(), view->palette());
        return image;
    };
    const double before = *window->Chart()->chart().marker;
    const auto* curve = window->Days().curve.data();
    QCOMPARE(window->Chart()->grab().toImage().convertToFormat(QImage::Format_RGB32),
             paintedWhole());
    minutePasses(60);
    QCOMPARE(*window->Chart()->chart().marker, before + 60);
    QCOMPARE(window->Days().curve.data(), curve);
    QCOMPARE(window->Chart()->chart().markerLabel, QString("Now"));
    QCOMPARE(window->Chart()->grab().toImage().convertToFormat(QImage::Format_RGB32),
             paintedWhole());
    // The level windows' shading stays with the picture.
    window->SetLevelWindow(tides::LevelSide::Below, 1.0, false);
    const std::size_t shaded = window->Chart()->chart().windows.size();
    QVERIFY(shaded > 0);
    curve = window->Days().curve.data();
    minutePasses(60);
    QCOMPARE(window->Days().curve.data(), curve);
    QCOMPARE(window->Chart()->chart().windows.size(), shaded);
    QCOMPARE(window->LevelWindows().size(), shaded);
    // Past midnight in the station's zone: the next day, its line near its start.
    minutePasses(12 * 3600 - 120);
    QCOMPARE(window->Days().firstDay, QDate(1995, 6, 2));
    QCOMPARE(*window->Chart()->chart().marker, 0.0);
    QVERIFY(window->Days().curve.data() != curve);

    // A current's speeds the same: the line moves, the current stays shown.
    const tides::Catalogue harmonics;
    const tides::StationLookup lookup =
        harmonics.findCurrent("Deception Pass (Narrows) (Depth 47.1ft)");
    QCOMPARE(lookup.outcome, tides::StationLookup::Outcome::Found);
    window->ShowCurrent(harmonics.current(lookup.station));
    const double current = *window->Chart()->chart().marker;
    const auto* speeds = window->Days().curve.data();
    minutePasses(60);
    QVERIFY(window->Current());
    QCOMPARE(*window->Chart()->chart().marker, current + 60);
    QCOMPARE(window->Days().curve.data(), speeds);
    QCOMPARE(window->Chart()->chart().unit, QString("kn"));
    QCOMPARE(window->Chart()->grab().toImage().convertToFormat(QImage::Format_RGB32),
             paintedWhole());
}

void TestTideWindow::tellsScreenReadersTheTable()
{
    m_session.WriteSettings(kSanFrancisco);
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    QCOMPARE(window->Chart()->accessibleName(), QString("Tide curve"));
    const QString description = window->Chart()->accessibleDescription();
    // The curve is a drawing, so its description has to carry the tides in words. For each table
    // row, the texts of columns 1 and 2 must occur in it, joined by a space.
    for (int row = 0; row < window->Table()->rowCount(); ++row) {
        QVERIFY2(description.contains(window->Table()->item(row, 1)->text() + ' ' +
                                      window->Table()->item(row, 2)->text()),
                 qPrintable(description));
    }
    QCOMPARE(window->Table()->accessibleName(), QString("High and low water"));
}

void TestTideWindow::helpOpensAtItsTopic()
{
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    // F1 goes to the table and not to the window, so the key must work from a child that has its
    // own key handling.
    QTest::keyClick(window->Table(), Qt::Key_F1);
    QTRY_VERIFY(theApp.HelpWindow());
    // The fragment is the part of the page's address after #, which names the topic that the help
    // was opened at.
    QCOMPARE(theApp.HelpWindow()->findChild<QTextBrowser*>()->source().fragment(),
             QString("tides"));
}

void TestTideWindow::statusSummaryInTimeOrder_data()
{
    // Times travel as plain seconds and become CTime in the test. LocalTime reads them in the
    // session's pinned zone, so the expected clock times do not depend on the machine.
    QTest::addColumn<std::int64_t>("target");
    QTest::addColumn<std::int64_t>("high");
    QTest::addColumn<std::int64_t>("low");
    QTest::addColumn<QString>("summary");
    QTest::newRow("high tonight, low tomorrow")
        << LocalTime(1995, 6, 1, 20, 0) << LocalTime(1995, 6, 1, 21, 30)
        << LocalTime(1995, 6, 2, 3, 42)
        << "HARBOUR\nHigh Tide: 9:30 PM\nLow Tide: 3:42 AM tomorrow\nRising";
    QTest::newRow("the low comes first")
        << LocalTime(1995, 6, 1, 12, 0) << LocalTime(1995, 6, 1, 20, 12)
        << LocalTime(1995, 6, 1, 14, 0) << "HARBOUR\nLow Tide: 2:00 PM\nHigh Tide: 8:12 PM\nRising";
    // "Tomorrow" goes by the calendar day and not by hours: 2:00 AM is just over two hours after
    // 11:50 PM.
    QTest::newRow("both tomorrow") << LocalTime(1995, 6, 1, 23, 50) << LocalTime(1995, 6, 2, 2, 0)
                                   << LocalTime(1995, 6, 2, 8, 12)
                                   << "HARBOUR\nHigh Tide: 2:00 AM tomorrow\nLow Tide: 8:12 AM "
                                      "tomorrow\nRising";
    // Beyond tomorrow the day is named: 6/3, two days ahead, gives its weekday, while 6/12, eleven
    // days ahead, gives the full date.
    QTest::newRow("days ahead, as a predicted gap may be")
        << LocalTime(1995, 6, 1, 12, 0) << LocalTime(1995, 6, 3, 9, 0)
        << LocalTime(1995, 6, 12, 9, 0)
        << "HARBOUR\nHigh Tide: 9:00 AM Saturday\nLow Tide: 9:00 AM 6-12-1995\nRising";
}

void TestTideWindow::statusSummaryInTimeOrder()
{
    QFETCH(std::int64_t, target);
    QFETCH(std::int64_t, high);
    QFETCH(std::int64_t, low);
    QFETCH(QString, summary);
    // A clock of the test's own, apart from the program's theTideClock. m_bRising is set directly,
    // so the last line reads "Rising" in all four rows, whichever tide comes first.
    CTideClock clock;
    clock.m_strPlace = "Harbour";
    clock.m_timeTarget = CTime(target);
    clock.m_timeNextHigh = CTime(high);
    clock.m_timeNextLow = CTime(low);
    clock.m_bRising = TRUE;
    QCOMPARE(CMainFrame::TideSummary(clock), summary);
}

// One settings file gives the command line and the window the same units and clock; a change of
// the units alone reaches the open window.
void TestTideWindow::unitsAndClockAsOnTheCommandLine()
{
    const QByteArray twentyFourHour = "[Preferences]\nClock=24\n";
    m_session.WriteSettings(kSanFrancisco + "Units=feet\n" + twentyFourHour);
    SetClockFormat({});
    QString csv;
    QString errors;
    {
        QTextStream out(&csv);
        QTextStream err(&errors);
        QCOMPARE(RunCommandLine({"ebbmark", "--table", "--csv", "--days", "1"}, out, err), 0);
    }
    QCOMPARE(errors, QString());
    QVERIFY2(csv.contains(" ft") && csv.contains(":") && !csv.contains(" AM") &&
                 !csv.contains(" PM"),
             qPrintable(csv));

    SetClockFormat({});
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    QCOMPARE(TideTableCsv(window->Days()), csv);

    m_session.WriteSettings(kSanFrancisco + "Units=metres\n" + twentyFourHour);
    QTRY_VERIFY(window->Days().units == HeightUnits::Metres);
    QVERIFY(window->Caption()->text().contains("heights in metres"));
    SetClockFormat({});
}

void TestTideWindow::shadesAndListsLevelWindows_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<double>("level"); // in the units shown; a percentage for the model
    QTest::addColumn<bool>("daylightOnly");
    QTest::addColumn<QString>("heading");
    QTest::newRow("station") << kSanFrancisco + "Units=metres\n"
                             << 1.0 << false << "Below 1.00 m: ";
    QTest::newRow("station in daylight") << kSanFrancisco + "Units=metres\n"
                                         << 1.0 << true << "Below 1.00 m in daylight: ";
    QTest::newRow("one-tide model") << kHarbour << 30.0 << false << "Below 30 % of the range: ";
}

// The windows shaded on the chart are those listed, and the curve drawn lies below the level
// inside them and above it outside, away from their ends.
void TestTideWindow::shadesAndListsLevelWindows()
{
    QFETCH(QByteArray, settings);
    QFETCH(double, level);
    QFETCH(bool, daylightOnly);
    QFETCH(QString, heading);
    m_session.WriteSettings(settings);
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    window->SetDayCount(3);
    window->SetLevelWindow(tides::LevelSide::Below, level, daylightOnly);
    const TideChart& chart = window->Chart()->chart();
    QVERIFY(!window->LevelWindows().empty());
    QCOMPARE(chart.windows.size(), window->LevelWindows().size());
    const double threshold = window->Days().simpleModel ? level / 100 : level;
    QCOMPARE(chart.windowLevel, std::optional<double>(threshold));
    for (const QPointF& point : chart.curve) {
        bool inside = false;
        bool nearAnEnd = false;
        for (const auto& [from, to] : chart.windows) {
            inside = inside || (point.x() >= from && point.x() < to);
            nearAnEnd =
                nearAnEnd || std::abs(point.x() - from) < 120 || std::abs(point.x() - to) < 120;
        }
        if (!nearAnEnd && !daylightOnly) {
            QCOMPARE(inside, point.y() < threshold);
        }
        if (inside) {
            QVERIFY(point.y() < threshold + 1e-3);
        }
    }
    const QString almanac = window->Almanac()->text();
    QVERIFY2(almanac.startsWith(heading), qPrintable(almanac));
    QCOMPARE(almanac.contains("Moon: "), !window->Days().simpleModel);
    // Dragged on the curve, the level follows the pointer, to the hundredth shown.
    TideChartView* view = window->Chart();
    const QPoint point(view->width() / 2, view->height() / 2);
    const std::optional<double> dragged =
        TideChartLevelAt(view->rect(), view->chart(), view->fontMetrics(), point);
    QVERIFY(dragged && std::abs(*dragged - threshold) > 0.01);
    QTest::mousePress(view, Qt::LeftButton, {}, point);
    QTest::mouseRelease(view, Qt::LeftButton, {}, point);
    QVERIFY(view->chart().windowLevel);
    QVERIFY2(std::abs(*view->chart().windowLevel - *dragged) < 0.006,
             qPrintable(QStringLiteral("%1 for %2").arg(*view->chart().windowLevel).arg(*dragged)));

    window->SetLevelWindow(std::nullopt, level, false);
    QVERIFY(window->LevelWindows().empty());
    QVERIFY(window->Chart()->chart().windows.empty());
}

// A current station chosen in the Station dialog: its speed curve about the zero line, a mark
// of time, speed and direction at each slack and maximum, their table; then the tides again,
// and Currents brings back the current shown last, which the settings file keeps apart from
// the followed station.
void TestTideWindow::showsACurrentAndGoesBackToTides()
{
    m_session.WriteSettings(kSanFrancisco);
    Session::Start();
    const tides::Catalogue harmonics;
    const tides::StationLookup lookup =
        harmonics.findCurrent("Deception Pass (Narrows) (Depth 47.1ft)");
    QCOMPARE(lookup.outcome, tides::StationLookup::Outcome::Found);
    Frame()->ShowCurrent(harmonics, lookup.station);
    TideWindow* window = Frame()->TidesWindow();
    QVERIFY(window && QTest::qWaitForWindowExposed(window));
    QVERIFY(window->windowTitle().startsWith("Currents: Deception Pass (Narrows)"));
    QCOMPARE(window->Table()->horizontalHeaderItem(2)->text(), QString("Current"));
    QVERIFY(window->Table()->rowCount() >= 6);
    const TideChart& chart = window->Chart()->chart();
    QCOMPARE(chart.unit, QString("kn"));
    QCOMPARE(chart.marks.size(), std::size_t(window->Table()->rowCount()));
    bool floodAbove = false;
    bool ebbBelow = false;
    for (const TideChart::Mark& mark : chart.marks) {
        if (mark.height == "slack") {
            QCOMPARE(mark.level, 0.0);
            continue;
        }
        QVERIFY2(mark.height.endsWith(mark.level > 0 ? " kn 098°" : " kn 270°"),
                 qPrintable(mark.height));
        floodAbove = floodAbove || (mark.level > 0 && mark.high);
        ebbBelow = ebbBelow || (mark.level < 0 && !mark.high);
    }
    QVERIFY(floodAbove && ebbBelow);
    QVERIFY(window->Caption()->text().contains("speeds in knots"));
    // The month and its printing are the tide book's, of tides only.
    QPushButton* print = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        print = button->text() == "P&rint..." ? button : print;
    }
    QVERIFY(print && !print->isEnabled());
    const auto* views = window->findChild<QTabWidget*>();
    QVERIFY(views && !views->isTabEnabled(views->indexOf(window->MonthView())));
    // A current's speeds have no level windows, nor the tides' almanac.
    const QCheckBox* daylightOnly = window->findChild<QCheckBox*>();
    QVERIFY(daylightOnly && !daylightOnly->isVisible());
    QVERIFY(!window->Almanac()->isVisible());
    QPushButton* back = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        back = button->text() == "Back to &tides" ? button : back;
    }
    QVERIFY(back && back->isVisible());
    QVERIFY(m_session.ReadSettings().contains(
        "\nCurrentStation=Deception Pass (Narrows) (Depth 47.1ft), Rosario Strait, Washington "
        "Current\n"));
    QVERIFY(m_session.ReadSettings().contains(
        "\nStation=San Francisco, San Francisco Bay, California\n"));
    back->click();
    QVERIFY(!window->Current());
    QVERIFY(window->windowTitle().startsWith("Tides: San Francisco"));
    QVERIFY(!back->isVisible());
    QVERIFY(daylightOnly->isVisible() && window->Almanac()->isVisible());
    QPushButton* currents = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        currents = button->text() == "&Currents" ? button : currents;
    }
    QVERIFY(currents && currents->isVisible());
    QVERIFY(print->isEnabled());
    window->ShowMonth(true);
    QVERIFY(window->ShowingMonth());
    currents->click();
    QVERIFY(window->Current());
    QVERIFY(!window->ShowingMonth());
    QCOMPARE(window->Current()->info().name, lookup.station.name);

    // Reminders before slack water go with that current station.
    QVERIFY(!theApp.SlackAlerts()->Settings().beforeHigh);
    m_session.WriteSettings(m_session.ReadSettings() + "[Preferences]\nRemindSlack=1\n");
    QTRY_VERIFY(theApp.SlackAlerts()->Settings().beforeHigh);
}

// The level windows come back as last chosen, in the next session too; a choice of the user's
// is stored once, after it rests.
void TestTideWindow::remembersItsLevelWindows()
{
    m_session.WriteSettings(kSanFrancisco +
                            "[TideWindow]\nWater=above\nLevel=1.5\nDaylightOnly=1\n");
    Session::Start();
    TideWindow* window = OpenWithKeys();
    QVERIFY(window);
    QCOMPARE(window->LevelWindowChoice(), (Settings::LevelChoice{true, 1.5, true}));
    QVERIFY(!window->Days().events.empty());

    QComboBox* water = nullptr;
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        water = box->itemText(0) == "No level windows" ? box : water;
    }
    QVERIFY(water);
    water->setCurrentIndex(1);
    emit water->activated(1);
    QTRY_VERIFY(m_session.ReadSettings().contains("[TideWindow]\nWater=below\nLevel=1.5\n"
                                                  "DaylightOnly=1\n"));
    window->close();
    QTRY_VERIFY(!Frame()->TidesWindow());
    TideWindow* again = OpenWithKeys();
    QVERIFY(again);
    QCOMPARE(again->LevelWindowChoice(), (Settings::LevelChoice{false, 1.5, true}));
}

QTEST_MAIN(TestTideWindow)
#include "tst_tidewindow.moc"
