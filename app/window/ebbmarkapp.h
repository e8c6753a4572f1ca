#pragma once

#include "app/core/settings.h"
#include "app/window/helpviewer.h"
#include "tides/current.h"

#include "platform/profile.h"
#include "platform/wintypes.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DesktopNotifier;
class CEbbmarkDoc;
class CMainFrame;
class TideAlerts;
struct AlertSettings;
class SettingsWatcher;
class StationTideSource;

// Starts and ends the window program, and carries out the application's own commands:
// About and help.
class CEbbmarkApp
{
public:
    CEbbmarkApp();
    ~CEbbmarkApp();
    CEbbmarkApp(const CEbbmarkApp&) = delete;
    CEbbmarkApp& operator=(const CEbbmarkApp&) = delete;

    // Loads the reference, predicts, then opens the window. Always TRUE; without a window
    // (m_pMainWnd null) the program has nothing to run and ends.
    BOOL InitInstance();
    // Closes the window and forgets document and frame, so that a new start can follow.
    void ExitInstance();

    // The reference and the station it follows, from the settings file into the record,
    // checked as at start-up, and the preferences and units; all from one read of the file.
    void LoadSettings();
    // The settings file changed on disk: its preferences and units, and when its tide changed,
    // that tide in present mode; all from one read of the file.
    void OnSettingsChanged();
    // A harmonics file was added, replaced or removed.
    void OnHarmonicsChanged();
    // Tells the user that the settings file could not be written, and why.
    void ReportStoreFailure();

    // Reminders and the status area as the preferences give them.
    void ApplyAlertSettings(const AlertSettings& settings);
    TideAlerts* Alerts() const { return m_pAlerts.get(); }
    // The reminders before slack water at the current station the tide window showed last.
    TideAlerts* SlackAlerts() const { return m_pSlackAlerts.get(); }
    // The reminders before the water at the followed station passes the preferences' level.
    TideAlerts* LevelAlerts() const { return m_pLevelAlerts.get(); }

    void OnCommand(int id);
    void OnAppAbout();
    void OnHelpIndex();
    void OnHelpUsing();
    void OnHelp();
    void OnContextHelp();
    // Help on a command chosen in help mode.
    void OnHelpForCommand(int id);
    // Help on the topic of a help context (res/helpcontexts.h).
    void OnHelpForContext(int context);

    CProfile& Profile() { return m_profile; }
    // The station the record follows, null for none.
    const StationTideSource* FollowedStation() const { return m_pStation.get(); }
    // The name the user follows a station by (see TideRecordLoad), empty for none; and, when
    // the station the settings file names is not followed, why.
    const std::string& FollowedName() const { return m_followedName; }
    const QString& StationProblem() const { return m_stationProblem; }
    // What became of the followed station's name, when it goes by a new one.
    const QString& StationNote() const { return m_stationNote; }
    CEbbmarkDoc* Document() const { return m_pDocument.get(); }
    // The help viewer while it is open, else nullptr.
    HelpViewer* HelpWindow() const { return m_pHelpViewer; }

    CMainFrame* m_pMainWnd = nullptr;

private:
    // Shows the help page at `anchor` in the help viewer, opening it when it is not open;
    // tells the user when the page cannot be found or read.
    void WinHelp(std::string_view anchor);
    QString HelpPagePath() const;
    // The help context of what is in front: a highlighted menu item, a dialog or message
    // box, else the main window.
    int ActiveHelpContext() const;
    // The record follows the tide of `settings`, read with `problem`, in their preferences.
    void FollowSettings(Settings settings, const QString& problem);
    // The preferences and units of `settings` take effect: the clock's format, reminders, the
    // status area, and what the window shows.
    void ApplySettings(const Settings& settings);
    // Reminders before slack water as `settings` ask, at their current station, opened again
    // only when it changes.
    void ApplySlackAlerts(const Settings& settings);

    CProfile m_profile;
    // The settings as the file held them at the last read.
    Settings m_settings;
    std::unique_ptr<StationTideSource> m_pStation;
    std::string m_followedName;
    QString m_stationProblem;
    QString m_stationNote;
    std::unique_ptr<CEbbmarkDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<SettingsWatcher> m_pSettingsWatcher;
    // An import adds or replaces harmonics files: the followed station is found again.
    std::vector<std::unique_ptr<SettingsWatcher>> m_harmonicsWatchers;
    std::unique_ptr<TideAlerts> m_pAlerts;
    std::unique_ptr<TideAlerts> m_pSlackAlerts;
    std::unique_ptr<TideAlerts> m_pLevelAlerts;
    AlertSettings m_levelAlerts;    // the level and side its reminders are for
    std::string m_slackStationName; // of m_slackStation, or the name that could not be used
    std::optional<tides::CurrentStation> m_slackStation;
    DesktopNotifier* m_pNotifier = nullptr; // the frame's
    QPointer<HelpViewer> m_pHelpViewer;
};

extern CEbbmarkApp theApp;
