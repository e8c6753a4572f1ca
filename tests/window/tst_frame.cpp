#include "windowtest.h"

#include "display/tidepicture.h"
#include "res/icons.h"

#include <QIcon>
#include <QSignalSpy>

using namespace windowtest;

namespace
{

enum class Mode { Present, Prediction };

enum class Ending { OkButton, Escape };

// The minimised picture of the tide at this moment, as the window icon holds it.
QImage MinimisedPicture()
{
    return QPixmap::fromImage(RenderMinimisedPicture(QSize(32, 32))).toImage();
}

} // namespace

Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Ending)

class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aboutBox_data();
    void aboutBox();

    void minimisedTitle_data();
    void minimisedTitle();
    void minimisedIconFollowsTheTide();
    void closing_data();
    void closing();

    void frameGeometry_data();
    void frameGeometry();
    void fixedPlaceAndSize();

private:
    void EnterMode(Mode mode);

    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
};

void TestFrame::initTestCase()
{
    Session::PinZone();
    // As the program's main() gives it: the icon a restored window shows.
    QApplication::setWindowIcon(QIcon(QPixmap(LoadIconXpm(IDR_MAINFRAME))));
}

void TestFrame::init()
{
    m_session.NewSettingsDirectory();
    m_modals = std::make_unique<ModalAnswers>();
}

void TestFrame::cleanup()
{
    Session::Stop();
    QCOMPARE(m_modals->Unexpected(), QStringList());
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    m_modals.reset();
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
    }
}

void TestFrame::EnterMode(Mode mode)
{
    if (mode == Mode::Present) {
        return;
    }
    m_modals->Expect([](QWidget* dialog) {
        TypeEntry(dialog, "1/1/95", "6:00", true);
        Click(dialog, IDOK);
    });
    QVERIFY(Choose("&Predict"));
    QCOMPARE(MenuBarTexts(), kPredictionMenu);
}

void TestFrame::aboutBox_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("item");
    QTest::addColumn<Ending>("ending");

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
    EnterMode(mode);
    const QStringList menu = MenuBarTexts();
    const BOOL useNow = theTideClock.m_bUseNow;

    QString caption;
    QWidget* owner = nullptr;
    m_modals->Expect([&](QWidget* box) {
        caption = box->windowTitle();
        owner = box->parentWidget();
        if (ending == Ending::OkButton) {
            Click(box, IDOK);
        } else {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        }
    });
    QVERIFY(Choose(item));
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

void TestFrame::minimisedTitle_data()
{
    QTest::addColumn<bool>("painted");
    QTest::addColumn<QString>("title");

    QTest::newRow("after the view has painted") << true << "HARBOUR";
    QTest::newRow("before the view has painted") << false << "Harbour";
}

void TestFrame::minimisedTitle()
{
    QFETCH(bool, painted);
    QFETCH(QString, title);

    m_session.WriteSettings("[Ondavel]\nLocation=Harbour\n");
    if (painted) {
        Session::Start();
        QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("HARBOUR"));
    } else {
        QCOMPARE(theApp.InitInstance(), TRUE);
    }
    Frame()->showMinimized();
    QCOMPARE(Frame()->windowTitle(), title);

    Frame()->showNormal();
    QCOMPARE(Frame()->windowTitle(), QString("Riva Zezev"));
    Frame()->showMinimized();
    QCOMPARE(Frame()->windowTitle(), title);
}

void TestFrame::minimisedIconFollowsTheTide()
{
    Session::Start();
    const QImage programIcon = QApplication::windowIcon().pixmap(32).toImage();
    QCOMPARE(Frame()->windowIcon().pixmap(32).toImage(), programIcon);

    Frame()->showMinimized();
    const QImage before = Frame()->windowIcon().pixmap(32).toImage();
    QCOMPARE(before, MinimisedPicture());
    QVERIFY(before != programIcon);

    // Three hours on, the water stands elsewhere; the next tick of the view shows it.
    Session::now += 3 * 3600;
    TimerTick();
    const QImage after = Frame()->windowIcon().pixmap(32).toImage();
    QVERIFY(after != before);
    QCOMPARE(after, MinimisedPicture());
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), Session::now);

    Frame()->showNormal();
    QCOMPARE(Frame()->windowIcon().pixmap(32).toImage(), programIcon);
}

void TestFrame::closing_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("present mode") << Mode::Present;
    QTest::newRow("prediction mode") << Mode::Prediction;
}

void TestFrame::closing()
{
    QFETCH(Mode, mode);

    Session::Start();
    EnterMode(mode);
    QPointer<QMenuBar> menuMain = Frame()->m_menuMain;
    QPointer<QMenuBar> menuPredict = Frame()->m_menuPredict;
    QSignalSpy mainDestroyed(menuMain.data(), &QObject::destroyed);
    QSignalSpy predictDestroyed(menuPredict.data(), &QObject::destroyed);

    // Closing the window ends the program's event loop, as in main(); the exit then releases
    // both menus.
    QTimer::singleShot(0, Frame(), &QWidget::close);
    bool stuck = false;
    QTimer::singleShot(5000, qApp, [&stuck] {
        stuck = true;
        QCoreApplication::quit();
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!stuck);
    QVERIFY(!Frame()->isVisible());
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

void TestFrame::fixedPlaceAndSize()
{
    Session::Start();
    const QRect expected = CMainFrame::FrameGeometry(Frame()->screen()->size());
    QCOMPARE(Frame()->pos(), expected.topLeft());
    QCOMPARE(Frame()->size(), expected.size());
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
    QCOMPARE(Frame()->GetActiveView()->geometry(),
             QRect(0, bar->height(), expected.width(), expected.height() - bar->height()));
}

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
