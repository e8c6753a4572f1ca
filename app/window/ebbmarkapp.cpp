#include "app/window/ebbmarkapp.h"

#include "app/core/currentdays.h"
#include "app/core/followedstation.h"
#include "app/core/logging.h"
#include "app/core/preferences.h"
#include "app/core/quotedtext.h"
#include "app/core/reminders.h"
#include "app/core/stationkind.h"
#include "app/core/tideclockupdate.h"
#include "app/core/tideevents.h"
#include "app/dialogs/aboutdlg.h"
#include "app/dialogs/dialog.h"
#include "app/dialogs/dialogbuilder.h"
#include "app/dialogs/ebbmarkdoc.h"
#include "app/dialogs/messagebox.h"
#include "app/window/commandkeys.h"
#include "app/window/desktopnotifier.h"
#include "app/window/helpviewer.h"
#include "app/window/mainframe.h"
#include "app/window/settingswatcher.h"
#include "app/window/tidealerts.h"
#include "app/window/tidewindow.h"

#include "display/ebbmarkview.h"
#include "display/minimisedicon.h"
#include "model/tideclock.h"
#include "res/helpcontexts.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tides/harmonics.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QVariant>
#include <QWhatsThis>

CEbbmarkApp theApp;

namespace
{

// The main window's accelerators, whichever of its widgets has the focus; in a dialog, an
// open menu or the help viewer F1 alone asks for help on what is in front, which in the
// viewer is help on using it.
class AcceleratorFilter : public QObject
{
public:
    explicit AcceleratorFilter(CMainFrame* frame) : QObject(frame), m_frame(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const int command = AcceleratorCommand(*static_cast<QKeyEvent*>(event));
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool inViewer = widget && qobject_cast<HelpViewer*>(widget->window());
        const bool inFront =
            QApplication::activeModalWidget() || QApplication::activePopupWidget() || inViewer;
        if (command == 0 || (inFront && command != ID_HELP)) {
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the key so that no shortcut takes it; act on the key press that follows.
            event->accept();
            return true;
        }
        m_frame->OnCommand(inViewer ? ID_HELP_USING : command);
        return true;
    }

private:
    CMainFrame* m_frame;
};

// In help mode an item of a popup is chosen as one on the bar is: for its help, which the
// frame gives instead of carrying out the command. Left alone, the popup would show the
// item's "What's This?" text and leave help mode.
class HelpModeMenuFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !QWhatsThis::inWhatsThisMode()) {
            return QObject::eventFilter(watched, event);
        }
        QAction* chosen = nullptr;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                chosen = menu->actionAt(mouse->position().toPoint());
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                chosen = menu->activeAction();
            }
        }
        if (!chosen || chosen->menu() || chosen->isSeparator()) {
            return QObject::eventFilter(watched, event);
        }
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        chosen->trigger();
        return true;
    }
};

// The help context of a part of a window: its window's own, the main window's for any part of
// that; 0 for a window without one.
int HelpContextOf(const QWidget& part)
{
    const QWidget* window = part.window();
    if (const QVariant context = window->property(kHelpContextProperty); context.isValid()) {
        return context.toInt();
    }
    return window == theApp.m_pMainWnd ? kHelpContextResource + IDR_MAINFRAME : 0;
}

// In help mode a click on a window part with a help topic, such as the clock, opens the topic
// as a menu item does; left alone, the click would show the part's "What's This?" text.
class HelpModeClickFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* part = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::WhatsThis || !part || !QWhatsThis::inWhatsThisMode()) {
            return QObject::eventFilter(watched, event);
        }
        const int context = HelpContextOf(*part);
        if (context == 0) {
            return QObject::eventFilter(watched, event);
        }
        event->accept();
        QWhatsThis::leaveWhatsThisMode();
        theApp.OnHelpForContext(context);
        return true;
    }
};

} // namespace

CEbbmarkApp::CEbbmarkApp() : m_profile(QString()) {}

CEbbmarkApp::~CEbbmarkApp() = default;

BOOL CEbbmarkApp::InitInstance()
{
    SetDialogBkColor(QColor(192, 192, 192), QColor(0, 0, 0));
    // The old framework's own sections of the file are left as they are: the program has no
    // file commands, so there is nothing of them to read or write back.
    m_profile = CProfile(DefaultProfilePath());
    LoadSettings();
    QApplication::setWindowIcon(ProgramIcon(theTideClock));

    m_pDocument = std::make_unique<CEbbmarkDoc>();
    m_pDocument->OnNewDocument();
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->Create()) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_ICONEXCLAMATION);
        m_pDocument.reset();
        return TRUE;
    }
    m_pFrame = std::move(frame);
    m_pMainWnd = m_pFrame.get();
    SetDialogOwner(m_pMainWnd->GetActiveView());
    qApp->installEventFilter(new AcceleratorFilter(m_pMainWnd));
    qApp->installEventFilter(new HelpModeMenuFilter(m_pMainWnd));
    qApp->installEventFilter(new HelpModeClickFilter(m_pMainWnd));
    m_pNotifier = new DesktopNotifier(
        [frame = m_pMainWnd](const QString& summary, const QString& body) {
            if (QSystemTrayIcon* indicator = frame->StatusIndicator();
                indicator && indicator->isVisible()) {
                indicator->showMessage(summary, body);
            }
        },
        m_pMainWnd);
    QObject::connect(m_pNotifier, &DesktopNotifier::windowWanted, m_pMainWnd,
                     &CMainFrame::BringToFront);
    m_pAlerts = std::make_unique<TideAlerts>(
        [this](CTime from, CTime to) {
            return m_pStation && theTideClock.m_pSource == m_pStation.get()
                       ? TideEvents(m_pStation->station(), from, to)
                       : TideEvents(theTideClock.m_timeHigh, from, to);
        },
        [this](const Reminder& reminder) {
            // The tide's time where the clock tells it.
            const CalendarZoneScope zone(theTideClock.Zone());
            m_pNotifier->Notify(
                ReminderSummary(reminder, QString::fromStdString(theTideClock.m_strPlace)),
                ReminderBody(reminder, CTime::GetCurrentTime(), m_settings.units));
        });
    m_pSlackAlerts = std::make_unique<TideAlerts>(
        [this](CTime from, CTime to) {
            return m_slackStation ? SlackWaters(*m_slackStation, from, to)
                                  : std::vector<TideEvent>();
        },
        [this](const Reminder& reminder) {
            m_pNotifier->Notify(
                SlackReminderSummary(
                    reminder, QString::fromStdString(tides::placeOfStation(m_slackStationName))),
                ReminderBody(reminder, CTime::GetCurrentTime(), m_settings.units));
        });
    m_pLevelAlerts = std::make_unique<TideAlerts>(
        [this](CTime from, CTime to) {
            if (!m_pStation || theTideClock.m_pSource != m_pStation.get()) {
                return std::vector<TideEvent>();
            }
            try {
                return LevelReminderEvents(m_pStation->station(), m_levelAlerts, from, to);
            } catch (const tides::HarmonicsError& error) {
                qCWarning(lcStations).noquote()
                    << "No reminders before the level:" << QString::fromUtf8(error.what());
                return std::vector<TideEvent>();
            }
        },
        [this](const Reminder& reminder) {
            const CalendarZoneScope zone(theTideClock.Zone());
            m_pNotifier->Notify(
                LevelReminderSummary(reminder, QString::fromStdString(theTideClock.m_strPlace),
                                     m_levelAlerts, m_settings.units),
                ReminderBody(reminder, CTime::GetCurrentTime(), m_settings.units));
        });
    ApplySettings(m_settings);
    m_pSettingsWatcher = std::make_unique<SettingsWatcher>(m_profile.path());
    QObject::connect(m_pSettingsWatcher.get(), &SettingsWatcher::changed, m_pSettingsWatcher.get(),
                     [this] { OnSettingsChanged(); });
    for (const std::string& folder : tides::Catalogue::harmonicsFolders()) {
        auto& watcher = m_harmonicsWatchers.emplace_back(
            std::make_unique<SettingsWatcher>(QString::fromStdString(folder)));
        QObject::connect(watcher.get(), &SettingsWatcher::changed, watcher.get(),
                         [this] { OnHarmonicsChanged(); });
    }
    m_pMainWnd->show();
    return TRUE;
}

void CEbbmarkApp::ExitInstance()
{
    delete m_pHelpViewer;
    m_pSettingsWatcher.reset();
    m_harmonicsWatchers.clear();
    m_pAlerts.reset();
    m_pSlackAlerts.reset();
    m_pLevelAlerts.reset();
    m_pNotifier = nullptr;
    SetDialogOwner(nullptr);
    m_pMainWnd = nullptr;
    m_pFrame.reset();
    m_pDocument.reset();
    theTideClock.m_pSource = nullptr;
    m_pStation.reset();
}

void CEbbmarkApp::LoadSettings()
{
    QString problem;
    Settings stored = ReadSettings(m_profile, &problem);
    FollowSettings(std::move(stored), problem);
}

void CEbbmarkApp::FollowSettings(Settings settings, const QString& problem)
{
    m_settings = std::move(settings);
    // Before the record's times are written.
    ApplyPreferences(m_settings.preferences);
    // The record follows the new station before the old one goes. What cannot be used is
    // reported in the log; the window carries on with the defaults.
    TideRecordLoad load = LoadTideRecord(m_settings, theTideClock);
    m_pStation = std::move(load.station);
    m_followedName = std::move(load.followedName);
    m_stationProblem = load.stationProblem;
    m_stationNote = load.stationNote;
    if (!m_stationNote.isEmpty()) {
        qCInfo(lcStations).noquote() << m_stationNote;
    }
    if (!problem.isEmpty()) {
        qCWarning(lcSettings).noquote()
            << SettingsProblemReport(EscapedText(m_profile.path()), problem);
    }
    if (!load.stationProblem.isEmpty()) {
        qCWarning(lcStations).noquote() << StationProblemReport(load.stationProblem);
    }
    theTideClock.SetStoredTimes();
    UpdateTideClock(theTideClock);
    ApplySettings(m_settings);
}

void CEbbmarkApp::ApplySettings(const Settings& settings)
{
    ApplyPreferences(settings.preferences);
    if (m_pMainWnd) {
        m_pMainWnd->ApplySettings(settings);
    }
    if (m_pAlerts) {
        ApplyAlertSettings(settings.preferences.alerts);
    }
    if (m_pSlackAlerts) {
        ApplySlackAlerts(settings);
    }
}

void CEbbmarkApp::ApplySlackAlerts(const Settings& settings)
{
    const AlertSettings& alerts = settings.preferences.alerts;
    const std::string& name = alerts.beforeSlack ? settings.currentStation : std::string();
    if (name != m_slackStationName) {
        m_slackStationName = name;
        m_slackStation.reset();
        if (!name.empty()) {
            try {
                const tides::Catalogue harmonics;
                const tides::StationLookup lookup = harmonics.findCurrent(name);
                if (lookup.outcome != tides::StationLookup::Outcome::Found) {
                    throw tides::HarmonicsError("no current station " + name);
                }
                m_slackStation = harmonics.current(lookup.station);
            } catch (const tides::HarmonicsError& error) {
                qCWarning(lcStations).noquote()
                    << "No reminders before slack water:" << QString::fromUtf8(error.what());
            }
        }
    }
    // The tide reminders' minutes; a slack stands where they put a high water.
    AlertSettings slack;
    slack.beforeHigh = m_slackStation.has_value();
    slack.minutes = alerts.minutes;
    m_pSlackAlerts->SetSettings(slack);
}

void CEbbmarkApp::ApplyAlertSettings(const AlertSettings& settings)
{
    m_pMainWnd->SetKeepInStatusArea(settings.keepInStatusArea);
    // Also for the same settings: the tide they follow may be a new one.
    m_pAlerts->SetSettings(settings);
    if (m_pLevelAlerts) {
        // The tide reminders' minutes; a window's start stands where they put a high water.
        m_levelAlerts = settings;
        AlertSettings level;
        level.beforeHigh = settings.beforeLevel;
        level.minutes = settings.minutes;
        m_pLevelAlerts->SetSettings(level);
    }
}

void CEbbmarkApp::OnSettingsChanged()
{
    QString problem;
    Settings stored = ReadSettings(m_profile, &problem);
    // New preferences or units alone keep the prediction shown, in the new form.
    if (stored.tide == m_settings.tide) {
        m_settings = std::move(stored);
        ApplySettings(m_settings);
        if (m_pMainWnd) {
            m_pMainWnd->OnPreferencesChanged();
        }
        return;
    }
    FollowSettings(std::move(stored), problem);
    if (m_pMainWnd) {
        m_pMainWnd->OnReset();
    }
}

void CEbbmarkApp::OnHarmonicsChanged()
{
    // Only the station followed depends on the files; the model stays as it is.
    if (m_settings.tide.station.name.empty()) {
        return;
    }
    LoadSettings();
    if (m_pMainWnd) {
        m_pMainWnd->OnReset();
    }
}

void CEbbmarkApp::ReportStoreFailure()
{
    // "marked read-only" as "Marked read-only.".
    QString cause = m_profile.errorString();
    if (!cause.isEmpty()) {
        cause[0] = cause[0].toUpper();
    }
    // The second line names the cause: a lock, a full disk, a file marked read-only.
    AfxMessageBox(QString::fromUtf8(LoadString(AFX_IDP_FAILED_TO_WRITE_FILE))
                      .arg(m_profile.path())
                      .append(u'\n')
                      .append(cause + u'.')
                      .toStdString(),
                  MB_ICONEXCLAMATION, AFX_IDP_FAILED_TO_WRITE_FILE);
}

void CEbbmarkApp::OnCommand(int id)
{
    switch (id) {
    case ID_APP_ABOUT:
        OnAppAbout();
        break;
    case ID_HELP_INDEX:
    case ID_DEFAULT_HELP:
        OnHelpIndex();
        break;
    case ID_HELP_USING:
        OnHelpUsing();
        break;
    case ID_HELP:
        OnHelp();
        break;
    case ID_CONTEXT_HELP:
        OnContextHelp();
        break;
    default:
        break;
    }
}

void CEbbmarkApp::OnAppAbout()
{
    QStringList credits;
    try {
        // Every station in use, as the window finds them.
        credits = SourceCredits(tides::Catalogue().stations());
    } catch (const tides::HarmonicsError&) {
        // Files that cannot be read bring no stations to credit.
    }
    CAboutDlg aboutDlg(std::move(credits));
    aboutDlg.DoModal();
}

void CEbbmarkApp::OnHelpIndex()
{
    WinHelp(kHelpIndexAnchor);
}

void CEbbmarkApp::OnHelpUsing()
{
    WinHelp(HelpAnchor(kHelpContextCommand + ID_HELP_USING));
}

void CEbbmarkApp::OnHelp()
{
    WinHelp(HelpAnchor(ActiveHelpContext()));
}

void CEbbmarkApp::OnContextHelp()
{
    QWhatsThis::enterWhatsThisMode();
}

void CEbbmarkApp::OnHelpForCommand(int id)
{
    OnHelpForContext(kHelpContextCommand + id);
}

void CEbbmarkApp::OnHelpForContext(int context)
{
    WinHelp(HelpAnchor(context));
}

int CEbbmarkApp::ActiveHelpContext() const
{
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (QAction* action = menu->activeAction()) {
            return kHelpContextCommand + action->data().toInt();
        }
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return HelpContextOf(*modal);
    }
    // An item of the bar highlighted from the keyboard (Alt, then the arrow keys), which
    // gives the bar the focus; a highlight left from a command chosen earlier does not count.
    if (QMenuBar* bar = m_pMainWnd ? m_pMainWnd->InstalledMenu() : nullptr;
        bar && bar->hasFocus()) {
        if (QAction* action = bar->activeAction(); action && action->data().toInt() != 0) {
            return kHelpContextCommand + action->data().toInt();
        }
    }
    if (qobject_cast<TideWindow*>(QApplication::activeWindow())) {
        return kHelpContextResource + IDD_TIDES;
    }
    return kHelpContextResource + IDR_MAINFRAME;
}

QString CEbbmarkApp::HelpPagePath() const
{
    const QString name = QStringLiteral("ebbmark.html");
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Beside the program, then where an installed program's data lies relative to it, for
    // any prefix.
    for (const QString& path :
         {programDir.filePath(name),
          programDir.filePath(QStringLiteral(EBBMARK_DATA_DIR_FROM_BIN "/") + name)}) {
        if (QFileInfo(path).isFile()) {
            return QDir::cleanPath(path);
        }
    }
    return {};
}

void CEbbmarkApp::WinHelp(std::string_view anchor)
{
    const QString path = HelpPagePath();
    QFile page(path);
    if (path.isEmpty() || !page.open(QIODevice::ReadOnly)) {
        qCWarning(lcHelp).noquote()
            << (path.isEmpty()
                    ? QStringLiteral("no help page ebbmark.html beside the program or in its "
                                     "data folder")
                    : QStringLiteral("cannot open the help page %1: %2")
                          .arg(path, page.errorString()));
        AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP, MB_ICONEXCLAMATION);
        return;
    }
    page.close();
    if (!m_pHelpViewer) {
        m_pHelpViewer = new HelpViewer(m_pMainWnd);
    }
    QUrl topic = QUrl::fromLocalFile(path);
    topic.setFragment(QString::fromUtf8(anchor));
    m_pHelpViewer->ShowTopic(topic);
}
