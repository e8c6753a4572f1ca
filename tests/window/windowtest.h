#pragma once

// The whole window program started in-process, driven through its menus and answered
// through its real dialogs and message boxes.

#include "app/window/ebbmarkapp.h"
#include "app/window/mainframe.h"
#include "display/ebbmarkview.h"
#include "model/tideclock.h"
#include "platform/ctime.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "support/dialogcontrols.h"
#include "support/fakeclock.h"
#include "support/modalanswers.h"
#include "support/paintcounter.h"
#include "support/prediction.h"
#include "support/viewtick.h"
#include "support/zoneguard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace windowtest
{

// What an entry dialog showed when it opened.
struct EntryShown {
    QString place;
    QString date;
    QString time;
    bool am = false;
    bool pm = false;
};

inline EntryShown ShownIn(QWidget* dialog)
{
    EntryShown shown;
    if (QLineEdit* place = Edit(dialog, IDC_PLACE)) {
        shown.place = place->text();
    }
    shown.date = Edit(dialog, IDC_DATE)->text();
    shown.time = Edit(dialog, IDC_TIME)->text();
    shown.am = Button(dialog, IDC_AM)->isChecked();
    shown.pm = Button(dialog, IDC_PM)->isChecked();
    return shown;
}

// The edit field that has the focus with all its text selected, 0 for none.
inline int SelectedField(QWidget* dialog)
{
    for (const int id : {IDC_PLACE, IDC_DATE, IDC_TIME}) {
        QLineEdit* edit = Edit(dialog, id);
        if (edit && edit == dialog->focusWidget() && edit->selectedText() == edit->text()) {
            return id;
        }
    }
    return 0;
}

// Types into an entry dialog as a user would: the fields replaced, a click on AM or PM.
inline void TypeEntry(QWidget* dialog, const QString& date, const QString& time, bool pm)
{
    for (const auto& [id, text] : {std::pair{IDC_DATE, date}, std::pair{IDC_TIME, time}}) {
        QLineEdit* edit = Edit(dialog, id);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (text.isEmpty()) {
            edit->clear();
        }
    }
    QTest::mouseClick(Button(dialog, pm ? IDC_PM : IDC_AM), Qt::LeftButton);
}

inline void TypePlace(QWidget* dialog, const QString& place)
{
    QLineEdit* edit = Edit(dialog, IDC_PLACE);
    edit->selectAll();
    QTest::keyClicks(edit, place);
}

inline void Click(QWidget* dialog, int id)
{
    QTest::mouseClick(Button(dialog, id), Qt::LeftButton);
}

// Notes what the entry dialog that comes back after a notice shows and which field is
// selected, then cancels it.
inline void ExpectReopened(ModalAnswers& modals, EntryShown* shown, int* selected)
{
    modals.Expect([=](QWidget* dialog) {
        *shown = ShownIn(dialog);
        *selected = SelectedField(dialog);
        Click(dialog, IDCANCEL);
    });
}

inline CMainFrame* Frame()
{
    return theApp.m_pMainWnd;
}

inline QAction* FindAction(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions) {
        if (action->text() == text) {
            return action;
        }
        if (QMenu* popup = action->menu()) {
            if (QAction* found = FindAction(popup->actions(), text)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The item of the installed menu bar, its popups included, that reads `text`.
inline QAction* MenuItem(const QString& text)
{
    QMenuBar* bar = Frame() ? Frame()->InstalledMenu() : nullptr;
    return bar ? FindAction(bar->actions(), text) : nullptr;
}

// The texts of the installed bar's own items, left to right.
inline QStringList MenuBarTexts()
{
    QStringList texts;
    if (QMenuBar* bar = Frame()->InstalledMenu()) {
        for (const QAction* action : bar->actions()) {
            if (!action->isSeparator()) {
                texts << action->text();
            }
        }
    }
    return texts;
}

inline const QStringList kPresentMenu = {"Set     ", "&Predict", "&Clock", "&Help"};
inline const QStringList kPredictionMenu = {"&Reset", "&Predict", "&Clock", "&Help"};

inline bool Choose(const QString& text)
{
    QAction* action = MenuItem(text);
    if (!action) {
        return false;
    }
    action->trigger();
    return true;
}

// Closes the window as a user would and runs the event loop as main() does; false when the
// loop did not end with status 0 within five seconds.
inline bool CloseAndRunToTheEnd()
{
    QTimer::singleShot(0, Frame(), &QWidget::close);
    bool stuck = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&stuck] {
        stuck = true;
        QCoreApplication::quit();
    });
    deadline.start(5000);
    const int status = QApplication::exec();
    return status == 0 && !stuck;
}

enum class Mode { Present, Prediction };

// A "mode" column with a row for each mode.
inline void AddModeRows()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("present mode") << Mode::Present;
    QTest::newRow("prediction mode") << Mode::Prediction;
}

// In prediction mode, the window predicts for 1/1/95 6:00 PM, chosen through Predict.
inline void EnterMode(ModalAnswers& modals, Mode mode)
{
    if (mode == Mode::Present) {
        return;
    }
    modals.Expect([](QWidget* dialog) {
        TypeEntry(dialog, "1/1/95", "6:00", true);
        Click(dialog, IDOK);
    });
    QVERIFY(Choose("&Predict"));
    QCOMPARE(MenuBarTexts(), kPredictionMenu);
}

// The notices' texts, strings 111 and 112.
inline const QString kOrderNotice =
    "The high tide date & time that are set  must be earlier \nthan the present and "
    "predicted date & time.";
inline const QString kInvalidNotice = "Invalid date or time.";

// A pinned zone, a fake present moment, a settings directory of the test's own, and the
// program started and stopped in-process.
class Session
{
public:
    // A fresh directory, and the clock back at its first moment; it moves only when a test
    // moves it.
    void NewSettingsDirectory()
    {
        m_configDir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_configDir->path().toLocal8Bit());
        m_clock.Set(CTime(1995, 6, 1, 12, 0, 0));
    }

    FakeClock& Clock() { return m_clock; }

    QString SettingsPath() const { return DefaultProfilePath(); }

    void WriteSettings(const QByteArray& contents) const
    {
        QFile file(SettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QByteArray ReadSettings() const
    {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool SettingsExist() const { return QFile::exists(SettingsPath()); }

    QStringList FilesInSettingsDirectory() const
    {
        return QDir(m_configDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Start-up as the program does it once per process: the record as a fresh process has
    // it, then InitInstance, then the window shown and painted.
    static void Start()
    {
        theTideClock.Reset();
        QCOMPARE(theApp.InitInstance(), TRUE);
        QVERIFY(Frame());
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
    }

    static void Stop() { theApp.ExitInstance(); }

    // For init(): a fresh settings directory and clock, and an answerer for the test.
    void Begin(std::unique_ptr<ModalAnswers>& modals)
    {
        NewSettingsDirectory();
        modals = std::make_unique<ModalAnswers>();
    }

    // For cleanup(): the program stopped, and every window the test expected answered.
    static void End(std::unique_ptr<ModalAnswers>& modals)
    {
        Stop();
        FinishAnswers(modals);
    }

    // No top-level window is left on screen.
    static void ExpectNoWindowShown()
    {
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
        }
    }

private:
    const ZoneGuard m_zone{"PST8PDT"};
    FakeClock m_clock;
    std::unique_ptr<QTemporaryDir> m_configDir;
};

inline std::int64_t LocalTime(int year, int month, int day, int hour, int minute)
{
    return CTime(year, month, day, hour, minute, 0).GetTime();
}

} // namespace windowtest

Q_DECLARE_METATYPE(windowtest::Mode)
