#include "windowtest.h"

#include "app/dialogs/messagebox.h"
#include "display/clocktexts.h"
#include "display/tidepicture.h"
#include "res/icons.h"
#include "support/viewwithouttimer.h"

#include <QAbstractEventDispatcher>
#include <QIcon>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QWindow>

using namespace windowtest;

namespace
{

// How the About box is dismissed. It is a column of a data table, hence the metatype declaration
// below.
enum class Ending { OkButton, Escape };

// The minimised picture of the tide at this moment, as the window icon holds it.
QImage MinimisedPicture()
{
    // Drawn anew from theTideClock at each call, so compare it before the clock moves on. The way
    // through QPixmap matters: images of different pixel formats compare unequal, and the icons'
    // pictures also come out of a QPixmap.
    return QPixmap::fromImage(RenderMinimisedPicture(theTideClock, QSize(32, 32))).toImage();
}

} // namespace

// Qt Test can carry a type in a data column only if the meta-type system knows it. The macro has
// to stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)
Q_DECLARE_METATYPE(std::function<void()>)

class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name. initTestCase() runs once, init() and cleanup() around
    // each data row, and a slot ending in _data fills the table for the slot it is named after, so
    // such a pair must be renamed together.
    void initTestCase();
    void init();
    void cleanup();

    void aboutBox_data();
    void aboutBox();
    void noTimerNoWindow();

    void minimisedTitle_data();
    void minimisedTitle();
    void minimisedIconFollowsTheTide();
    void clockTurnsWithTheMinute();
    void statusIndicator_data();
    void statusIndicator();
    void statusIndicatorBringsBackModalWindow_data();
    void statusIndicatorBringsBackModalWindow();
    void noStatusArea();
    void closing_data();
    void closing();

    void frameGeometry_data();
    void frameGeometry();
    void clientGeometry_data();
    void clientGeometry();
    void fixedPlaceAndSize();
    void menuBarFits_data();
    void menuBarFits();

private:
    Session m_session;
    // The queue of answers to modal windows. init() and cleanup() hand the pointer itself to the
    // session, so no test should keep a reference to the object beyond its own run.
    std::unique_ptr<ModalAnswers> m_modals;
};

// Set once for the whole run. minimisedIconFollowsTheTide() uses it as the picture that a
// minimised window must differ from and a restored one must return to.
void TestFrame::initTestCase()
{
    // As the program's main() gives it: the icon a restored window shows.
    QApplication::setWindowIcon(QIcon(QPixmap(LoadIconXpm(IDR_MAINFRAME))));
}

// The tests use m_modals without checking it, so it has to hold an object by the time this
// returns.
void TestFrame::init()
{
    m_session.Begin(m_modals);
}

void TestFrame::cleanup()
{
    // Put back before the session ends, because the probe outlives the test that set it, and the
    // one from noStatusArea() refers to a local variable that is gone by now.
    CMainFrame::SetStatusAreaProbe(&QSystemTrayIcon::isSystemTrayAvailable);
    Session::End(m_modals);
    // Comes after End(), since only then does a window still on the screen count as left behind.
    Session::ExpectNoWindowShown();
}

void TestFrame::aboutBox_data()
{
    // Column names must match the names given to QFETCH, and each row streams its values in the
    // order of these calls and with exactly these types.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("item");
    QTest::addColumn<Ending>("ending");

    // The two menu bars label the item differently, with two trailing dots only on the present
    // one, so each row brings the text to look for.
    QTest::newRow("present menu, OK") << Mode::Present << "&About Ondavel.." << Ending::OkButton;
    QTest::newRow("present menu, Escape") << Mode::Present << "&About Ondavel.." << Ending::Escape;
    QTest::newRow("prediction menu, OK")
        << Mode::Prediction << "&About Ondavel" << Ending::OkButton;
}

void TestFrame::aboutBox()
{
    QFETCH(Mode, mode);
    QFETCH(QString, item);
    QFETCH(Ending, ending);

    Session::Start();
    EnterMode(*m_modals, mode);
    // Taken before the box opens, to show afterwards that About changed neither the menu nor the
    // mode.
    const QStringList menu = MenuBarTexts();
    const BOOL useNow = theTideClock.m_bUseNow;

    QString caption;
    QWidget* owner = nullptr;
    // Queued before Choose(), which does not return until the box is closed; this callback closes
    // it. The captured locals are read after that.
    m_modals->Expect([&](QWidget* box) {
        caption = box->windowTitle();
        owner = box->parentWidget();
        if (ending == Ending::OkButton) {
            Click(box, IDOK);
        } else {
            // The key goes to the control with the focus, as a user's would, or to the box itself
            // while nothing in it has the focus.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        }
    });
    QVERIFY(Choose(item));
    // Zero pending shows that a box did come and used up the answer.
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(caption, QString("About Ondavel"));
    QCOMPARE(owner, Frame());

    // The window is as it was, and answers its menu again.
    QVERIFY(Frame()->isVisible());
    QVERIFY(Frame()->isEnabled());
    QCOMPARE(MenuBarTexts(), menu);
    QCOMPARE(theTideClock.m_bUseNow, useNow);
    bool predictOpened = false;
    m_modals->Expect([&](QWidget* dialog) {
        predictOpened = true;
        Click(dialog, IDCANCEL);
    });
    QVERIFY(Choose("&Predict"));
    QVERIFY(predictOpened);
}

// The view made by the factory gets no timer, which has to stop the start-up. InitInstance() is
// called directly, as no window is expected to come of it.
void TestFrame::noTimerNoWindow()
{
    CMainFrame::SetViewFactory(
        [](QWidget* parent) -> CEbbmarkView* { return new ViewWithoutTimer(parent); });
    QString timerCaption;
    QString timerText;
    QString caption;
    QString text;
    // The boxes are answered in the order of these two calls: first the notice about timers, then
    // the one about the document.
    m_modals->ExpectBox(&timerCaption, &timerText);
    m_modals->ExpectBox(&caption, &text);
    const BOOL started = theApp.InitInstance();
    // Cleared before the first check. A failing check leaves the function at once, and later tests
    // would then start with the view that has no timer.
    CMainFrame::SetViewFactory(nullptr);

    // Start-up ends without a window, so main() has no event loop to run.
    QCOMPARE(started, TRUE);
    QVERIFY(!theApp.m_pMainWnd);
    QVERIFY(!theApp.Document());
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(timerText, QString("Not enough timers available for this window."));
    QCOMPARE(caption, QString("Ondavel"));
    QCOMPARE(text, QString("Failed to create empty document."));
}

void TestFrame::minimisedTitle_data()
{
    QTest::addColumn<bool>("painted");
    QTest::addColumn<QString>("title");

    QTest::newRow("after the view has painted") << true << "HARBOUR";
    // The start brings the record up to date itself, before any paint.
    QTest::newRow("before the view has painted") << false << "HARBOUR";
}

// One row waits until the record holds the place name before it minimises. The other minimises
// straight after InitInstance(), so a title that depended on a first paint would show up here.
// Location=Harbour in the settings becomes HARBOUR in both.
void TestFrame::minimisedTitle()
{
    QFETCH(bool, painted);
    QFETCH(QString, title);

    // Written before the start, which is when the location is read.
    m_session.WriteSettings("[Ondavel]\nLocation=Harbour\n");
    if (painted) {
        Session::Start();
        // Keeps the event loop turning until the name arrives or the time-out passes.
        QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("HARBOUR"));
    } else {
        QCOMPARE(theApp.InitInstance(), TRUE);
    }
    Frame()->showMinimized();
    QCOMPARE(Frame()->windowTitle(), title);

    // Restoring and minimising again shows that the title changes on each switch, not just on the
    // first.
    Frame()->showNormal();
    QCOMPARE(Frame()->windowTitle(), QString("Riva Zezev"));
    Frame()->showMinimized();
    QCOMPARE(Frame()->windowTitle(), title);
}

void TestFrame::minimisedIconFollowsTheTide()
{
    Session::Start();
    // Icons cannot be compared with each other, so the test compares the pixels of their 32-pixel
    // pictures.
    const QImage programIcon = QApplication::windowIcon().pixmap(32).toImage();
    QCOMPARE(Frame()->windowIcon().pixmap(32).toImage(), programIcon);

    Frame()->showMinimized();
    const QImage before = Frame()->windowIcon().pixmap(32).toImage();
    QCOMPARE(before, MinimisedPicture());
    // Without this, a window that kept the program's icon could go unnoticed if the two pictures
    // happened to be alike.
    QVERIFY(before != programIcon);

    // Three hours on, the water stands elsewhere; the next tick of the view shows it.
    m_session.Clock().Advance(3 * 3600);
    // The clock has jumped 3 * 3600 = 10800 seconds without any waiting; the tick delivered here
    // makes the view take notice of it.
    TimerTick(Frame()->GetActiveView());
    const QImage after = Frame()->windowIcon().pixmap(32).toImage();
    QVERIFY(after != before);
    QCOMPARE(after, MinimisedPicture());
    // MinimisedPicture() draws from the same theTideClock as the window, so the comparison above
    // would hold even for a clock left behind. This ties both to the present time.
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), FakeClock::Now());

    Frame()->showNormal();
    QCOMPARE(Frame()->windowIcon().pixmap(32).toImage(), programIcon);
}

// Started at 2:31:41 AM, the clock shows 2:32 from 2:32:00 on, not 59 seconds after it started.
void TestFrame::clockTurnsWithTheMinute()
{
    m_session.Clock().Set(CTime(1995, 6, 1, 2, 31, 41));
    Session::Start();
    CEbbmarkView* view = Frame()->GetActiveView();
    QCOMPARE(ClockTexts(theTideClock)[kTargetTime].text, std::string("2:31 AM"));
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(view);
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers[0].interval, 19000);

    m_session.Clock().Advance(19);
    TimerTick(view);
    QCOMPARE(ClockTexts(theTideClock)[kTargetTime].text, std::string("2:32 AM"));
}

void TestFrame::statusIndicator_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("restores");
    QTest::newRow("a click restores") << QSystemTrayIcon::Trigger << true;
    QTest::newRow("a double click restores") << QSystemTrayIcon::DoubleClick << true;
    QTest::newRow("the context click does not") << QSystemTrayIcon::Context << false;
    QTest::newRow("the middle click does not") << QSystemTrayIcon::MiddleClick << false;
}

void TestFrame::statusIndicator()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, restores);

    CMainFrame::SetStatusAreaProbe([] { return true; });
    m_session.WriteSettings("[Ondavel]\nLocation=Harbour\nDate=6/1/95\nTime=6:00\nAMPM=0\n");
    Session::Start();
    QVERIFY(!Frame()->StatusIndicator());

    Frame()->showMinimized();
    QSystemTrayIcon* indicator = Frame()->StatusIndicator();
    QVERIFY(indicator);
    QVERIFY(indicator->isVisible());
    QCOMPARE(indicator->icon().pixmap(32).toImage(), MinimisedPicture());
    QCOMPARE(indicator->toolTip(),
             QString("HARBOUR\nLow Tide: 12:13 PM\nHigh Tide: 6:25 PM\nFalling"));

    // Half an hour on, past the low tide of 12:12:30 PM: the next tick of the view shows the
    // rising water.
    m_session.Clock().Advance(30 * 60);
    const QImage before = indicator->icon().pixmap(32).toImage();
    TimerTick(Frame()->GetActiveView());
    QVERIFY(indicator->icon().pixmap(32).toImage() != before);
    QCOMPARE(indicator->icon().pixmap(32).toImage(), MinimisedPicture());
    QCOMPARE(indicator->toolTip(),
             QString("HARBOUR\nHigh Tide: 6:25 PM\nLow Tide: 12:38 AM tomorrow\nRising"));

    emit indicator->activated(reason);
    QCOMPARE(Frame()->isMinimized(), !restores);
    QCOMPARE(indicator->isVisible(), !restores);
    if (restores) {
        QCOMPARE(Frame()->windowTitle(), QString("Riva Zezev"));
    }

    // Minimised again, the indicator comes back; restored the usual way, it goes.
    Frame()->showMinimized();
    QVERIFY(indicator->isVisible());
    Frame()->showNormal();
    QVERIFY(!indicator->isVisible());
    QCOMPARE(Frame()->StatusIndicator(), indicator);
}

void TestFrame::statusIndicatorBringsBackModalWindow_data()
{
    QTest::addColumn<std::function<void()>>("open");
    // Wraps a command number in a callable. Each row converts it to std::function explicitly,
    // because a streamed value must have exactly the column's type.
    const auto command = [](int id) { return [id] { Frame()->OnCommand(id); }; };
    QTest::newRow("Set High Tide") << std::function<void()>(command(ID_SET_HIGH_TIDE));
    QTest::newRow("Predict") << std::function<void()>(command(ID_PREDICT));
    QTest::newRow("About") << std::function<void()>(command(ID_APP_ABOUT));
    QTest::newRow("a notice") << std::function<void()>(
        [] { AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP, MB_ICONEXCLAMATION); });
}

void TestFrame::statusIndicatorBringsBackModalWindow()
{
    QFETCH(std::function<void()>, open);

    CMainFrame::SetStatusAreaProbe([] { return true; });
    Session::Start();
    // A window of its own outside the frame's, as the indicator is on X11.
    QPushButton standIn(QStringLiteral("indicator"));
    standIn.show();
    QVERIFY(QTest::qWaitForWindowExposed(&standIn));
    QSignalSpy standInClicked(&standIn, &QPushButton::clicked);

    // A failed check inside the callback leaves only the callback, not the test. The flag is set
    // after the last check there, so it tells the test that all of them passed.
    bool restored = false;
    m_modals->Expect([&](QWidget* modal) {
        Frame()->showMinimized();
        QSystemTrayIcon* indicator = Frame()->StatusIndicator();
        QVERIFY(indicator && indicator->isVisible());
        QTest::mouseClick(standIn.windowHandle(), Qt::LeftButton, {}, standIn.rect().center());
        QCOMPARE(standInClicked.count(), 1);

        emit indicator->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!Frame()->isMinimized());
        QVERIFY(modal->isVisible());
        // The window system activates a window some time after it is asked, hence the waiting
        // comparison.
        QTRY_COMPARE(QApplication::activeWindow(), modal);
        restored = true;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    open();
    QVERIFY(restored);
}

void TestFrame::noStatusArea()
{
    // Counts the questions, to show that the indicator is absent because of the probe's answer and
    // not because nobody asked.
    int asked = 0;
    CMainFrame::SetStatusAreaProbe([&asked] {
        ++asked;
        return false;
    });
    Session::Start();
    Frame()->showMinimized();
    TimerTick(Frame()->GetActiveView());
    QVERIFY(asked > 0);
    QVERIFY(!Frame()->StatusIndicator());
    // Without a status area the picture of the tide still appears as the window's own icon.
    QCOMPARE(Frame()->windowIcon().pixmap(32).toImage(), MinimisedPicture());
    Frame()->showNormal();
    QVERIFY(!Frame()->StatusIndicator());
}

void TestFrame::closing_data()
{
    // Has to supply the mode column that closing() fetches.
    AddModeRows();
}

void TestFrame::closing()
{
    QFETCH(Mode, mode);

    Session::Start();
    EnterMode(*m_modals, mode);
    // A QPointer turns null when its object is deleted, and the spies count how often that is
    // announced. Both menus are watched in each mode, though only one of them is installed.
    QPointer<QMenuBar> menuMain = Frame()->m_menuMain;
    QPointer<QMenuBar> menuPredict = Frame()->m_menuPredict;
    QSignalSpy mainDestroyed(menuMain.data(), &QObject::destroyed);
    QSignalSpy predictDestroyed(menuPredict.data(), &QObject::destroyed);

    // Closing the window ends the program's event loop, as in main(); the exit then releases
    // both menus.
    QVERIFY(CloseAndRunToTheEnd());
    QVERIFY(!Frame()->isVisible());
    // Closing only hides the window; the menus live on until ExitInstance().
    QVERIFY(menuMain && menuPredict);
    theApp.ExitInstance();
    QVERIFY(!theApp.m_pMainWnd);
    QVERIFY(!menuMain);
    QVERIFY(!menuPredict);
    QCOMPARE(mainDestroyed.size(), 1);
    QCOMPARE(predictDestroyed.size(), 1);
}

void TestFrame::frameGeometry_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("geometry");

    // Whole-number arithmetic: the left edge is a third of the width, the top a quarter of the
    // height, the width three tenths and the height a half. Here 640 / 3 = 213, 480 / 4 = 120, 640
    // / 10 * 3 = 192 and 480 / 2 = 240. A width of 1366 gives 136 * 3 = 408, where multiplying
    // first would give 409.
    QTest::newRow("640 x 480") << QSize(640, 480) << QRect(213, 120, 192, 240);
    QTest::newRow("800 x 600") << QSize(800, 600) << QRect(266, 150, 240, 300);
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QRect(341, 192, 306, 384);
    // The width is divided by ten before it is multiplied.
    QTest::newRow("1366 x 769") << QSize(1366, 769) << QRect(455, 192, 408, 384);
}

void TestFrame::frameGeometry()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, geometry);
    QCOMPARE(CMainFrame::FrameGeometry(screen), geometry);
}

void TestFrame::clientGeometry_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QMargins>("extents"); // left, top, right, bottom
    QTest::addColumn<QRect>("client");

    QTest::newRow("no window manager")
        << QSize(1024, 768) << QMargins() << QRect(341, 192, 306, 384);
    // The frame's sides come off its rectangle: 341 + 1 = 342, 192 + 20 = 212, 306 - 1 - 1 = 304
    // and 384 - 20 - 1 = 363.
    QTest::newRow("openbox's thin frame")
        << QSize(1024, 768) << QMargins(1, 20, 1, 1) << QRect(342, 212, 304, 363);
    QTest::newRow("a thick frame on a small screen")
        << QSize(640, 480) << QMargins(4, 24, 4, 4) << QRect(217, 144, 184, 212);
    // Four different sides show up any mix-up among them: the width loses 2 + 3 and the height 30
    // + 5.
    QTest::newRow("uneven sides") << QSize(800, 600) << QMargins(2, 30, 3, 5)
                                  << QRect(268, 180, 235, 265);
}

void TestFrame::clientGeometry()
{
    QFETCH(QSize, screen);
    QFETCH(QMargins, extents);
    QFETCH(QRect, client);
    QCOMPARE(CMainFrame::ClientGeometry(screen, extents), client);
    // The way back: the client area with the frame's sides added is the whole frame again.
    QCOMPARE(client.marginsAdded(extents), CMainFrame::FrameGeometry(screen));
}

void TestFrame::fixedPlaceAndSize()
{
    Session::Start();
    // The offscreen platform frames its windows with a thin border of its own: the whole
    // window, frame included, has the place and size, the client area what the frame leaves.
    const QSize screen = Frame()->screen()->size();
    const QMargins extents = Frame()->windowHandle()->frameMargins();
    // With no border the two rectangles would coincide, and the checks below could not tell frame
    // from client area.
    QVERIFY(!extents.isNull());
    const QRect expected = CMainFrame::ClientGeometry(screen, extents);
    QCOMPARE(Frame()->frameGeometry(), CMainFrame::FrameGeometry(screen));
    QCOMPARE(Frame()->geometry(), expected);
    // Equal smallest and largest sizes are what hold the window to its size; the attempt to double
    // it below has no effect.
    QCOMPARE(Frame()->minimumSize(), expected.size());
    QCOMPARE(Frame()->maximumSize(), expected.size());
    Frame()->resize(expected.size() * 2);
    QCOMPARE(Frame()->size(), expected.size());

    const Qt::WindowFlags flags = Frame()->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));

    // The view fills what the menu bar leaves.
    QMenuBar* bar = Frame()->InstalledMenu();
    // The view starts right under the menu bar, takes the full width and gives up only the bar's
    // height.
    QCOMPARE(Frame()->GetActiveView()->geometry(),
             QRect(0, bar->height(), expected.width(), expected.height() - bar->height()));
}

void TestFrame::menuBarFits_data()
{
    QTest::addColumn<QSize>("screen");
    // From the smallest screen the program is made for to 4K, in the desktop's own pixels;
    // ctest runs this at scale 1 and 2 (tst_frame_scale2).
    for (const QSize screen :
         {QSize(800, 600), QSize(1024, 768), QSize(1280, 720), QSize(1280, 1024), QSize(1366, 768),
          QSize(1440, 900), QSize(1920, 1080), QSize(2560, 1440), QSize(3840, 2160)}) {
        QTest::addRow("%dx%d at scale %g", screen.width(), screen.height(),
                      qApp->devicePixelRatio())
            << screen;
    }
}

// Both bars show every item of their own in one row at the window's width, with no button
// for items that do not fit, inside a window manager's frame of a few pixels a side.
void TestFrame::menuBarFits()
{
    QFETCH(QSize, screen);
    Session::Start();
    const int width = CMainFrame::ClientGeometry(screen, QMargins(4, 24, 4, 4)).width();
    for (QMenuBar* bar : {Frame()->m_menuMain, Frame()->m_menuPredict}) {
        bar->show();
        bar->resize(width, bar->sizeHint().height());
        QCOMPARE(bar->heightForWidth(width), bar->sizeHint().height());
        const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(!more || !more->isVisible());
        int top = -1;
        for (QAction* item : bar->actions()) {
            if (item->isSeparator()) {
                continue;
            }
            const QRect place = bar->actionGeometry(item);
            QVERIFY2(!place.isEmpty() && place.left() >= 0 && place.right() < width,
                     qPrintable(item->text()));
            top = top == -1 ? place.top() : top;
            QCOMPARE(place.top(), top);
        }
    }
}

// Makes a main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
