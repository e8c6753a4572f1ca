#pragma once

#include "app/core/settings.h"

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class CEbbmarkView;
class QAction;
class QIcon;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QVBoxLayout;
class TideWindow;
class CTideClock;

namespace tides
{
class Catalogue;
struct StationInfo;
} // namespace tides

// The program's only top-level window: a fixed place and size worked out from the screen,
// the clock view as its client area, and the two menu bars that go with the two modes.
class CMainFrame : public QWidget
{
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    // The whole window's place and size, frame included, on a screen of `screen` logical
    // pixels.
    static QRect FrameGeometry(QSize screen);
    // The client area's place and size that give the whole window FrameGeometry inside a
    // window manager's frame of `extents`; with no extents, the client area has it.
    static QRect ClientGeometry(QSize screen, QMargins extents);

    // Whether the desktop has a status area; QSystemTrayIcon's answer unless replaced.
    // Returns the previous probe.
    using StatusAreaProbe = std::function<bool()>;
    static StatusAreaProbe SetStatusAreaProbe(StatusAreaProbe probe);

    // Makes the view of a frame; null restores the program's own.
    using ViewFactory = CEbbmarkView* (*)(QWidget* parent);
    static void SetViewFactory(ViewFactory factory);

    // Creates the view and places the window; false when the view could not be created.
    bool Create();

    CEbbmarkView* GetActiveView() const { return m_pView; }
    QMenuBar* InstalledMenu() const { return m_pInstalledMenu; }
    // The indicator in the desktop's status area while minimised (or always, when kept
    // there), nullptr before the first.
    QSystemTrayIcon* StatusIndicator() const { return m_pStatusIndicator; }
    // The indicator's menu: Show or Hide the clock, then the commands marked for it in
    // res/commands.h.
    QMenu* StatusMenu() const { return m_pStatusMenu; }

    // The settings the window shows from then on: the unit of its heights, the preferences and
    // the stored reference its dialogs start from.
    void ApplySettings(const Settings& settings);

    // Kept in the status area, the indicator shows while the window is open too, and closing
    // the window hides it there instead of ending the program.
    void SetKeepInStatusArea(bool keep);
    bool KeepInStatusArea() const { return m_bKeepInStatusArea; }

    // Restores, shows and activates the window, with the dialog or message box open on it in
    // front.
    void BringToFront();
    // Ends the program, whatever dialog is open.
    void Quit();

    // Carries out a command of the menus or the accelerators, the way the old command
    // routing did: frame first, then application.
    void OnCommand(int id);

    // Defined in sethightidecommand.cpp, with the dialog and the store it runs.
    void OnSetHighTide();
    void OnPredict();
    void OnReset();
    // Chooses the tide station the window follows, or stops following one.
    void OnStation();
    // The Station dialog, on the current stations with `currents`.
    void ChooseStation(bool currents);
    // Shows the Preferences dialog; what OK leaves there is stored and shown at once.
    void OnPreferences();
    // Shows the window's texts again in the format now chosen.
    void OnPreferencesChanged();
    // Opens the tide window, or brings it to the front.
    void OnTides();
    // The tide window while it is open, else nullptr.
    TideWindow* TidesWindow() const;
    // Opens the tide window on a current station of the harmonics files, and remembers it.
    void ShowCurrent(const tides::Catalogue& harmonics, const tides::StationInfo& station);
    // The tide window's Currents: the current station it showed last, else the Station dialog
    // on the currents.
    void ShowLastCurrent();

    // The status indicator's tooltip: the place, the next high and low water in time order,
    // each with its day when that is not the target's, and rising or falling.
    static QString TideSummary(const CTideClock& clock);

    // Both bars live as long as the frame; switching installs one and hides the other.
    QMenuBar* m_menuMain = nullptr;
    QMenuBar* m_menuPredict = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // While a station is followed, the clock's tooltip names it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QMenuBar* LoadMenu(int id);
    void InstallMenu(QMenuBar* menu);
    // Title and icon follow the window's state: the place and the live tide picture while
    // minimised, the caption and the program's icon otherwise.
    void ShowWindowState();
    // While minimised, or always when kept there, the live picture and the tide's texts in
    // the status area, if there is one; activating the indicator restores the window.
    void ShowStatusIndicator();
    bool WantsStatusIndicator() const;
    void BuildStatusMenu();
    // The favourite stations, to follow one; filled as the menu opens.
    void FillFavouritesMenu();
    void FollowFavourite(const StoredStation& favourite);
    // Runs a command of the window from the indicator's menu, with the window in front.
    void RunFromStatusArea(int id);
    // After a command: brings theTideClock up to date, then repaints frame and view.
    void RepaintWindow();
    // Once the window manager tells the extents of its frame, the client area shrinks by them
    // so that the whole window keeps its place and size.
    void FitToFrameExtents();

    QVBoxLayout* m_pLayout = nullptr;
    CEbbmarkView* m_pView = nullptr;
    QMenuBar* m_pInstalledMenu = nullptr;
    QSystemTrayIcon* m_pStatusIndicator = nullptr;
    QMenu* m_pStatusMenu = nullptr;
    QAction* m_pShowHideAction = nullptr;
    QMenu* m_pFavouritesMenu = nullptr;
    Settings m_settings;
    bool m_bKeepInStatusArea = false;
    bool m_bQuitting = false;
    bool m_bFittedToFrame = false;
    QPointer<TideWindow> m_pTideWindow;
};
