#pragma once

// The whole window program started in-process, driven through its menus and answered
// through its real dialogs and message boxes.

#include "app/dialogbuilder.h"
#include "app/ebbmarkapp.h"
#include "app/mainframe.h"
#include "display/ebbmarkview.h"
#include "model/tideclock.h"
#include "platform/ctime.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "support/paintcounter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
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

inline DialogWindow* AsDialog(QWidget* window)
{
    return qobject_cast<DialogWindow*>(window);
}

inline QLineEdit* Edit(QWidget* dialog, int id)
{
    return qobject_cast<QLineEdit*>(AsDialog(dialog)->Control(id));
}

inline QAbstractButton* Button(QWidget* dialog, int id)
{
    return qobject_cast<QAbstractButton*>(AsDialog(dialog)->Control(id));
}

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

// Answers the program's modal windows in the order the test expects them. A modal window
// that nobody expects is noted and closed, so a stray box fails the test instead of hanging
// it; an expected one that never came is left in Pending().
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget*)>;

    ModalAnswers()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start(5);
    }

    void Expect(Answer answer) { m_answers.push_back(std::move(answer)); }

    // A message box answered with OK, its caption and text noted.
    void ExpectBox(QString* caption, QString* text)
    {
        Expect([caption, text](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box) {
                *text = QStringLiteral("not a message box: ") + Describe(window);
                QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
                return;
            }
            *caption = box->windowTitle();
            *text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    }

    qsizetype Pending() const { return qsizetype(m_answers.size()); }
    const QStringList& Unexpected() const { return m_unexpected; }

    void Reset()
    {
        m_answers.clear();
        m_unexpected.clear();
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            return;
        }
        if (modal == m_answered) {
            // An answer that did not close its window would leave the test hanging.
            if (m_sinceAnswered.elapsed() > kPatienceMs) {
                m_unexpected << QStringLiteral("left open: ") + Describe(modal);
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
                m_sinceAnswered.restart();
            }
            return;
        }
        m_answered = modal;
        m_sinceAnswered.start();
        if (m_answers.empty()) {
            m_unexpected << Describe(modal);
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            return;
        }
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        answer(modal);
    }

    static QString Describe(QWidget* modal)
    {
        auto* box = qobject_cast<QMessageBox*>(modal);
        return box ? box->text() : modal->windowTitle() + QStringLiteral(" (dialog)");
    }

    static constexpr int kPatienceMs = 3000;
    QTimer m_timer;
    std::deque<Answer> m_answers;
    QPointer<QWidget> m_answered;
    QElapsedTimer m_sinceAnswered;
    QStringList m_unexpected;
};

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

inline const QStringList kPresentMenu = {"Set     ", "&Predict", "&Help"};
inline const QStringList kPredictionMenu = {"&Reset", "&Predict", "&Help"};

inline bool Choose(const QString& text)
{
    QAction* action = MenuItem(text);
    if (!action) {
        return false;
    }
    action->trigger();
    return true;
}

// The notices' texts, strings 111 and 112.
inline const QString kOrderNotice =
    "The high tide date & time that are set  must be earlier \nthan the present and "
    "predicted date & time.";
inline const QString kInvalidNotice = "Invalid date or time.";

// A fake present moment, a settings directory of the test's own, and the program started
// and stopped in-process.
class Session
{
public:
    // The moment the fake clock shows; it moves only when a test moves it.
    static inline std::int64_t now = 0;

    static void PinZone()
    {
        qputenv("TZ", "PST8PDT");
        tzset();
    }

    void NewSettingsDirectory()
    {
        m_configDir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_configDir->path().toLocal8Bit());
        now = CTime(1995, 6, 1, 12, 0, 0).GetTime();
        CTime::SetClock([] { return now; });
    }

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
        theTideClock.m_strPredictDate.clear();
        theTideClock.m_strPredictTime.clear();
        theTideClock.m_nPredictAmPm = 0;
        theTideClock.m_bUseNow = TRUE;
        theTideClock.m_bOrderError = FALSE;
        theTideClock.m_timeHigh = CTime();
        QCOMPARE(theApp.InitInstance(), TRUE);
        QVERIFY(Frame());
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
    }

    static void Stop()
    {
        theApp.ExitInstance();
        CTime::SetClock(nullptr);
    }

private:
    std::unique_ptr<QTemporaryDir> m_configDir;
};

// What the prediction shows, to compare across timer ticks.
struct Prediction {
    std::int64_t target;
    std::int64_t nextHigh;
    std::int64_t nextLow;
    double waterY;
    BOOL rising;

    static Prediction Now()
    {
        return {theTideClock.m_timeTarget.GetTime(), theTideClock.m_timeNextHigh.GetTime(),
                theTideClock.m_timeNextLow.GetTime(), theTideClock.m_dWaterY,
                theTideClock.m_bRising};
    }
    bool operator==(const Prediction&) const = default;
};

// The view's timer firing, as the event loop delivers it.
inline void TimerTick()
{
    QTimerEvent tick(1);
    QCoreApplication::sendEvent(Frame()->GetActiveView(), &tick);
    QCoreApplication::processEvents();
}

inline std::int64_t LocalTime(int year, int month, int day, int hour, int minute)
{
    return CTime(year, month, day, hour, minute, 0).GetTime();
}

} // namespace windowtest
