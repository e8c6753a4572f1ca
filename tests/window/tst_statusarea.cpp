#include "windowtest.h"

#include "app/core/alertsettings.h"
#include "app/core/preferences.h"
#include "app/window/singleinstance.h"
#include "app/window/tidealerts.h"
#include "app/window/tidewindow.h"
#include "display/tidepicture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>

using namespace windowtest;

// How a data row finishes the Preferences dialog. Ok and StoreFails both click OK; StoreFails
// differs in that the settings file has been made read-only beforehand. The metatype declaration
// lets addColumn and QFETCH carry the value.
enum class PreferencesEnd { Ok, Cancel, StoreFails };
Q_DECLARE_METATYPE(PreferencesEnd)

namespace
{

QStringList MenuTexts(const QMenu* menu)
{
    // A separator is written as "-", so one expected list checks the grouping of the items as well
    // as their texts and order.
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// The indicator's menu as it reads when opened.
QStringList OpenedStatusMenu()
{
    QMenu* menu = Frame()->StatusMenu();
    // The menu is not popped up, so the signal is emitted by hand to let slots connected to it
    // bring the texts up to date. The first item depends on this, as it changes between "Show the
    // clock" and "Hide the clock".
    emit menu->aboutToShow();
    return MenuTexts(menu);
}

// The item of the indicator's menu, opened as a user opens it, that reads `text`.
QAction* StatusMenuItem(const QString& text)
{
    OpenedStatusMenu();
    QAction* item = FindAction(Frame()->StatusMenu()->actions(), text);
    // A missing item aborts the run, so callers can chain trigger() without a null check.
    // FindAction compares whole texts, so "Predict" would not find "Predict...".
    if (!item) {
        qFatal("no item %s in the indicator's menu", qPrintable(text));
    }
    return item;
}

// KeepInStatusArea=1 puts the indicator up from the start instead of with minimising. The other
// preference keys are left out, so the defaults apply to them.
const QByteArray kKeptSettings = "[Ondavel]\nLocation=Harbour\n[Preferences]\nKeepInStatusArea=1\n";

} // namespace

class TestStatusArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menuOfAMinimisedWindow();
    void keptInTheStatusArea();
    void favouriteFollowedFromTheMenu();
    void keptOnlyWhereThereIsAStatusArea();
    void predictFromTheMenuOverTheWindow();
    void preferencesFromTheMenu_data();
    void preferencesFromTheMenu();
    void quitEndsTheProgram_data();
    void quitEndsTheProgram();
    void secondStartRaisesTheFirst();

private:
    Session m_session;
    // Replaced in init and finished in cleanup, so handlers queued by one test do not carry over
    // to the next.
    std::unique_ptr<ModalAnswers> m_modals;
};

void TestStatusArea::init()
{
    m_session.Begin(m_modals);
    // Fixes the answer before the window exists, so the tests do not depend on the desktop having
    // a tray. The setter is called without a window, which is why cleanup has to set Qt's own
    // check again.
    CMainFrame::SetStatusAreaProbe([] { return true; });
}

void TestStatusArea::cleanup()
{
    CMainFrame::SetStatusAreaProbe(&QSystemTrayIcon::isSystemTrayAvailable);
    // The program is stopped first; otherwise the main window itself would count as a window left
    // on screen.
    Session::End(m_modals);
    Session::ExpectNoWindowShown();
}

void TestStatusArea::menuOfAMinimisedWindow()
{
    Session::Start();
    QVERIFY(!Frame()->StatusIndicator());
    Frame()->showMinimized();
    QSystemTrayIcon* indicator = Frame()->StatusIndicator();
    QVERIFY(indicator && indicator->isVisible());
    QCOMPARE(indicator->contextMenu(), Frame()->StatusMenu());
    QCOMPARE(OpenedStatusMenu(),
             QStringList({"Show the clock", "-", "Predict...", "Station...", "Follow a favourite",
                          "Tides...", "Preferences...", "-", "Quit"}));
    const QMenu* favourites = StatusMenuItem("Follow a favourite")->menu();
    QCOMPARE(MenuTexts(favourites), QStringList{"None yet: star stations in Station..."});
    QVERIFY(!favourites->actions().front()->isEnabled());

    StatusMenuItem("Show the clock")->trigger();
    QVERIFY(!Frame()->isMinimized());
    QVERIFY(Frame()->isVisible());
    // Not kept there, the indicator goes with the minimised window.
    QVERIFY(!indicator->isVisible());
}

// The favourites of the settings file, each named as it is, the one followed checked; one
// chosen is followed and stored at once.
void TestStatusArea::favouriteFollowedFromTheMenu()
{
    const QByteArray favourites = "[Favourites]\nFavourite1=NOS|8443970|Boston, Boston Harbor, "
                                  "Massachusetts\nFavourite2=||Nowhere & <b>Else</b>\n";
    m_session.WriteSettings(kKeptSettings + favourites);
    Session::Start();
    const QMenu* menu = StatusMenuItem("Follow a favourite")->menu();
    const QString boston = QStringLiteral("Boston, Boston Harbor, Massachusetts");
    QCOMPARE(MenuTexts(menu), QStringList({boston, "Nowhere && <b>Else</b>"}));
    QVERIFY(!menu->actions().front()->isChecked());

    menu->actions().front()->trigger();
    QCOMPARE(QString::fromStdString(theApp.FollowedName()), boston);
    QCOMPARE(m_session.ReadSettings(),
             "[Ondavel]\nLocation=Harbour\nStation=Boston, Boston Harbor, Massachusetts\n"
             "StationAgency=NOS\nStationId=8443970\n[Preferences]\nKeepInStatusArea=1\n" +
                 favourites);
    OpenedStatusMenu();
    QVERIFY(menu->actions().front()->isChecked());
    QVERIFY(!menu->actions().back()->isChecked());
}

void TestStatusArea::keptInTheStatusArea()
{
    m_session.WriteSettings(kKeptSettings);
    Session::Start();
    QSystemTrayIcon* indicator = Frame()->StatusIndicator();
    QVERIFY(indicator && indicator->isVisible());
    // The live picture, as while minimised.
    QCOMPARE(indicator->icon().pixmap(32).toImage(),
             QPixmap::fromImage(RenderMinimisedPicture(theTideClock, QSize(32, 32))).toImage());
    QCOMPARE(OpenedStatusMenu().first(), QStringLiteral("Hide the clock"));

    // The item is looked up again before each trigger because its text follows the window: after
    // hiding, the same first place reads "Show the clock".
    StatusMenuItem("Hide the clock")->trigger();
    QVERIFY(Frame()->isHidden());
    QVERIFY(indicator->isVisible());
    QCOMPARE(OpenedStatusMenu().first(), QStringLiteral("Show the clock"));
    StatusMenuItem("Show the clock")->trigger();
    QVERIFY(Frame()->isVisible());

    // Closing hides the window there; the program goes on.
    QVERIFY(!Frame()->close());
    // close() returned false, which means the close event was refused, so the window must have
    // been hidden by its own handling of the event.
    QVERIFY(Frame()->isHidden());
    QVERIFY(indicator->isVisible());
    // Stands in for a click on the indicator, which brings the window back without going through
    // the menu.
    emit indicator->activated(QSystemTrayIcon::Trigger);
    QVERIFY(Frame()->isVisible());

    // No longer kept while hidden there: the window comes back minimised, not out of reach.
    Frame()->close();
    // Storing changes the file; ApplyAlertSettings then hands the running program the same
    // defaults, so it reacts without a restart.
    QVERIFY(StorePreferences(theApp.Profile(), Preferences{}));
    theApp.ApplyAlertSettings(AlertSettings{});
    QVERIFY(Frame()->isMinimized());
    QVERIFY(indicator->isVisible());
    Frame()->showNormal();
    QVERIFY(!indicator->isVisible());
    // KeepInStatusArea was already in the section, so it keeps its place and changes from 1 to 0,
    // while the new keys follow it. In a file without the section, as in preferencesFromTheMenu,
    // it comes last.
    QCOMPARE(m_session.ReadSettings(),
             QByteArray("[Ondavel]\nLocation=Harbour\n[Preferences]\nKeepInStatusArea=0\nClock=12\n"
                        "RemindHigh=0\nRemindLow=0\nRemindMinutes=30\n"));
}

void TestStatusArea::keptOnlyWhereThereIsAStatusArea()
{
    // Replaces the probe that init set, before the window is made. The stored settings are the
    // same as in keptInTheStatusArea, so the missing status area alone accounts for the missing
    // indicator.
    CMainFrame::SetStatusAreaProbe([] { return false; });
    m_session.WriteSettings(kKeptSettings);
    Session::Start();
    QVERIFY(!Frame()->StatusIndicator());
    // Hidden with nothing to bring it back, the window would be lost: closing ends it.
    QVERIFY(CloseAndRunToTheEnd());
}

void TestStatusArea::predictFromTheMenuOverTheWindow()
{
    m_session.WriteSettings(kKeptSettings);
    Session::Start();
    StatusMenuItem("Hide the clock")->trigger();
    // A failing QVERIFY inside the handler returns from the lambda alone, and a handler that did
    // not run would fail nothing there. This flag shows that the dialog did come up.
    bool asked = false;
    m_modals->Expect([&](QWidget* dialog) {
        asked = true;
        QVERIFY(Frame()->isVisible());
        // A second Predict from the menu brings the one open to the front instead.
        StatusMenuItem("Predict...")->trigger();
        // The same dialog is still the active modal one, so no second dialog was stacked on it.
        // Escape then ends it and lets the outer trigger return.
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    StatusMenuItem("Predict...")->trigger();
    QVERIFY(asked);
}

void TestStatusArea::preferencesFromTheMenu_data()
{
    QTest::addColumn<PreferencesEnd>("end");
    QTest::newRow("OK stores and is followed") << PreferencesEnd::Ok;
    QTest::newRow("Cancel changes nothing") << PreferencesEnd::Cancel;
    QTest::newRow("a store that fails is told and not followed") << PreferencesEnd::StoreFails;
}

void TestStatusArea::preferencesFromTheMenu()
{
    QFETCH(PreferencesEnd, end);
    const QByteArray before = "[Ondavel]\nLocation=Harbour\n";
    m_session.WriteSettings(before);
    Session::Start();
    Frame()->showMinimized();
    if (end == PreferencesEnd::StoreFails) {
        // Marked read-only, so the store refuses and says why.
        QFile::setPermissions(m_session.SettingsPath(), QFileDevice::ReadOwner);
    }
    QString boxText;
    m_modals->Expect([&](QWidget* dialog) {
        QVERIFY(Frame()->isVisible() && !Frame()->isMinimized());
        const auto box = [dialog](const QString& text) {
            for (auto* check : dialog->findChildren<QCheckBox*>()) {
                if (check->text() == text) {
                    return check;
                }
            }
            return static_cast<QCheckBox*>(nullptr);
        };
        QCheckBox* high = box(QStringLiteral("Remind me before &high water"));
        QCheckBox* keep = box(QStringLiteral("&Keep EBBMARK in the status area"));
        auto* minutes = dialog->findChild<QSpinBox*>();
        QVERIFY(high && keep && minutes);
        QCOMPARE(minutes->value(), 30);
        QVERIFY(!minutes->isEnabled());
        high->click();
        QVERIFY(minutes->isEnabled());
        minutes->setValue(45);
        keep->click();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (end == PreferencesEnd::Cancel) {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        }
        if (end == PreferencesEnd::StoreFails) {
            m_modals->ExpectBox([&](const ShownBox& shown) { boxText = shown.text; });
            // The dialog comes back as chosen, the window still as the file holds it.
            m_modals->Expect([&](QWidget* reopened) {
                QCOMPARE(reopened->findChild<QSpinBox*>()->value(), 45);
                QCOMPARE(theApp.Alerts()->Settings(), AlertSettings{});
                QTest::mouseClick(
                    reopened->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                    Qt::LeftButton);
            });
        }
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    StatusMenuItem("Preferences...")->trigger();
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QFile::setPermissions(m_session.SettingsPath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    AlertSettings chosen;
    chosen.beforeHigh = true;
    chosen.minutes = 45;
    chosen.keepInStatusArea = true;
    if (end == PreferencesEnd::Ok) {
        QCOMPARE(m_session.ReadSettings(),
                 before + "[Preferences]\nClock=12\nRemindHigh=1\nRemindLow=0\nRemindMinutes=45\n"
                          "KeepInStatusArea=1\n");
        QCOMPARE(LoadPreferences(theApp.Profile()).alerts, chosen);
    } else {
        QCOMPARE(m_session.ReadSettings(), before);
    }
    // Followed at once once stored; a store that failed is told, and nothing changes.
    QCOMPARE(theApp.Alerts()->Settings(), end == PreferencesEnd::Ok ? chosen : AlertSettings{});
    QCOMPARE(Frame()->KeepInStatusArea(), end == PreferencesEnd::Ok);
    if (end == PreferencesEnd::StoreFails) {
        QVERIFY2(boxText.startsWith(u"An unexpected error occured while writing "),
                 qPrintable(boxText));
    }
}

void TestStatusArea::quitEndsTheProgram_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("predicting");
    QTest::addColumn<bool>("fromTideWindow");
    QTest::newRow("Ctrl+Q") << false << true << false << false;
    QTest::newRow("Ctrl+Q, kept in the status area") << true << true << false << false;
    QTest::newRow("Ctrl+Q, kept, predicting") << true << true << true << false;
    QTest::newRow("Ctrl+Q in the tide window, kept") << true << true << false << true;
    QTest::newRow("the menu's Quit, kept in the status area") << true << false << false << false;
}

void TestStatusArea::quitEndsTheProgram()
{
    QFETCH(bool, kept);
    QFETCH(bool, byKey);
    QFETCH(bool, predicting);
    QFETCH(bool, fromTideWindow);
    if (kept) {
        m_session.WriteSettings(kKeptSettings);
    }
    Session::Start();
    EnterMode(*m_modals, predicting ? Mode::Prediction : Mode::Present);
    QWidget* keys = Frame();
    if (fromTideWindow) {
        QVERIFY(Choose("&Tides..."));
        keys = Frame()->TidesWindow();
        QVERIFY(keys);
    }
    keys->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(keys));
    QTimer::singleShot(0, keys, [keys, byKey] {
        if (byKey) {
            QTest::keyClick(keys, Qt::Key_Q, Qt::ControlModifier);
        } else {
            StatusMenuItem("Quit")->trigger();
        }
    });
    bool stuck = false;
    QTimer::singleShot(5000, [&stuck] {
        stuck = true;
        QCoreApplication::quit();
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!stuck);
    // Every window went with the program; kept there, the clock was closed, not hidden.
    QVERIFY(!Frame()->isVisible());
    QVERIFY(!Frame()->TidesWindow() || !Frame()->TidesWindow()->isVisible());
}

void TestStatusArea::secondStartRaisesTheFirst()
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Session::Start();
    // The program's settings file in the test's settings directory.
    const QString settings =
        QFileInfo(m_session.SettingsPath()).dir().filePath(QStringLiteral("ebbmark.INI"));
    SingleInstance instance(settings);
    QVERIFY(instance.Listen([] { Frame()->BringToFront(); }));
    Frame()->showMinimized();
    QVERIFY(Frame()->isMinimized());

    QProcess second;
    second.setProgram(QStringLiteral(EBBMARK_EXECUTABLE));
    second.start();
    QTRY_COMPARE(second.state(), QProcess::NotRunning);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY(!Frame()->isMinimized());

    // With a settings directory of its own it is a program of its own: it listens itself.
    QTemporaryDir otherConfig;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), otherConfig.path());
    QProcess other;
    other.setProcessEnvironment(environment);
    other.setProgram(QStringLiteral(EBBMARK_EXECUTABLE));
    other.start();
    const QString otherSocket = SingleInstance::SocketPath(
        QDir(otherConfig.path()).filePath(QStringLiteral("ebbmark.INI")));
    QVERIFY(otherSocket != SingleInstance::SocketPath(settings));
    QTRY_VERIFY(QFileInfo::exists(otherSocket));
    QCOMPARE(other.state(), QProcess::Running);
    other.terminate();
    QVERIFY(other.waitForFinished(5000));
    qunsetenv("XDG_RUNTIME_DIR");
}

QTEST_MAIN(TestStatusArea)
#include "tst_statusarea.moc"
