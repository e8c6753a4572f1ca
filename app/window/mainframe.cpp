#include "app/window/mainframe.h"

#include "app/core/preferences.h"
#include "app/core/stationsource.h"
#include "app/core/tideclockupdate.h"
#include "app/dialogs/ebbmarkdoc.h"
#include "app/dialogs/outsidetext.h"
#include "app/dialogs/predictdlg.h"
#include "app/dialogs/preferencesdialog.h"
#include "app/dialogs/stationdialog.h"
#include "app/window/commandkeys.h"
#include "app/window/ebbmarkapp.h"
#include "app/window/tidewindow.h"
#include "app/window/windowplacement.h"

#include "display/clocktexts.h"
#include "display/ebbmarkview.h"
#include "display/minimisedicon.h"
#include "model/tideclock.h"
#include "model/tideformat.h"
#include "res/commands.h"
#include "res/menus.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tides/harmonics.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWindow>

#include <utility>

namespace
{

// Lets a separator on the bar push the items after it to the right-hand end, which is where
// the Help popup belongs.
class MenuBarStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DrawMenuBarSeparator) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

CEbbmarkView* makeView(QWidget* parent)
{
    return new CEbbmarkView(parent);
}

CMainFrame::ViewFactory viewFactory = makeView;

CMainFrame::StatusAreaProbe statusAreaProbe = &QSystemTrayIcon::isSystemTrayAvailable;

// Screen readers meet the frame as the program's main window, not as a plain container.
QAccessibleInterface* FrameAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(CMainFrame::staticMetaObject.className()) &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

// The followed station in full, by the name the user follows it by, the water's height now
// and how to change the station.
QString FollowingToolTip(const StationTideSource& followed, HeightUnits units)
{
    const tides::Station& station = followed.station();
    const double level = station.level(ToInstant(theTideClock.m_timeTarget));
    return OutsideTextToolTip(
        QString::fromStdString(theApp.FollowedName()) + u'\n' +
        QObject::tr("Water %1 above %2")
            .arg(FormatLevel(level, units), QString::fromStdString(station.info().datum)) +
        u'\n' + QObject::tr("Following a tide station; Station... to change"));
}

} // namespace

void CMainFrame::SetViewFactory(ViewFactory factory)
{
    viewFactory = factory ? factory : makeView;
}

CMainFrame::CMainFrame()
{
    static const bool accessibleFrame = (QAccessible::installFactory(&FrameAccessible), true);
    Q_UNUSED(accessibleFrame);
    m_menuMain = LoadMenu(IDR_MAINFRAME);
    m_menuPredict = LoadMenu(IDR_PREDICT_MENU);
}

CMainFrame::~CMainFrame()
{
    delete m_pTideWindow;
}

QRect CMainFrame::FrameGeometry(QSize screen)
{
    const int width = screen.width();
    const int height = screen.height();
    return QRect(width / 3, height / 4, (width / 10) * 3, height / 2);
}

QRect CMainFrame::ClientGeometry(QSize screen, QMargins extents)
{
    return FrameGeometry(screen).marginsRemoved(extents);
}

CMainFrame::StatusAreaProbe CMainFrame::SetStatusAreaProbe(StatusAreaProbe probe)
{
    return std::exchange(statusAreaProbe, std::move(probe));
}

bool CMainFrame::Create()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(LoadString(IDR_MAINFRAME)));
    setCursor(Qt::ArrowCursor);

    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);

    m_pView = viewFactory(this);
    if (m_pView->OnCreate() == -1) {
        delete m_pView;
        m_pView = nullptr;
        return false;
    }
    // The one place the present-moment clock moves on. The taskbar shows a minimised
    // window's icon all the time and never asks for a repaint, so the picture follows the
    // view's timer too.
    connect(m_pView, &CEbbmarkView::refreshTimerTicked, this, [this] {
        UpdateTideClock(theTideClock);
        if (isMinimized() || (m_pStatusIndicator && m_pStatusIndicator->isVisible())) {
            ShowWindowState();
        }
    });
    m_pView->setWhatsThis(
        tr("The tide at your place: the water at its predicted height on the beach, the arrow "
           "pointing up while the tide rises and down while it falls, the next high and low "
           "tide, and the date and time predicted for. Press F1 for more."));
    m_pLayout->addWidget(m_pView);
    m_pView->installEventFilter(this);
    InstallMenu(m_menuMain);

    // Until the window manager tells its frame's extents, if it ever does, the client area
    // takes the whole size.
    const QRect geometry = FrameGeometry(screen()->size());
    move(geometry.topLeft());
    setFixedSize(geometry.size());
    return true;
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FitToFrameExtents();
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window manager frames the window after it is mapped, which moves the client area.
    FitToFrameExtents();
}

void CMainFrame::FitToFrameExtents()
{
    if (m_bFittedToFrame || !windowHandle()) {
        return;
    }
    const QMargins extents = windowHandle()->frameMargins();
    if (extents.isNull()) {
        return;
    }
    m_bFittedToFrame = true;
    const QSize screenSize = screen()->size();
    setFixedSize(ClientGeometry(screenSize, extents).size());
    move(FrameGeometry(screenSize).topLeft());
}

QMenuBar* CMainFrame::LoadMenu(int id)
{
    const auto items = ::LoadMenu(id);
    if (items.empty()) {
        return nullptr;
    }
    auto* bar = new QMenuBar(this);
    auto* style = new MenuBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
    bar->hide();

    auto addCommand = [this](QWidget* owner, const MenuItem& item) {
        auto* action = new QAction(QString::fromUtf8(item.text), owner);
        const int command = item.command;
        action->setData(command);
        // Shown beside the item; the accelerator table, not the action, answers the key.
        if (const Command* row = FindCommand(command); row && row->key.key != 0) {
            action->setShortcut(CommandKeySequence(row->key));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
        owner->addAction(action);
    };
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItemKind::Command:
            addCommand(bar, item);
            break;
        case MenuItemKind::Separator:
            bar->addSeparator();
            break;
        case MenuItemKind::Popup: {
            std::string_view text = item.text;
            if (!text.empty() && text.front() == kMenuRightJustify) {
                text.remove_prefix(1);
                bar->addSeparator();
            }
            QMenu* popup = bar->addMenu(QString::fromUtf8(text));
            for (const MenuItem& entry : item.items) {
                if (entry.kind == MenuItemKind::Separator) {
                    popup->addSeparator();
                } else {
                    addCommand(popup, entry);
                }
            }
            break;
        }
        }
    }
    return bar;
}

void CMainFrame::InstallMenu(QMenuBar* menu)
{
    if (m_pInstalledMenu) {
        m_pInstalledMenu->hide();
    }
    // The layout keeps a replaced bar alive, so switching never destroys a menu.
    m_pLayout->setMenuBar(menu);
    m_pInstalledMenu = menu;
    if (menu) {
        menu->show();
    }
}

namespace
{

// The frame's handlers of the rows of res/commands.h; the application handles the rest.
struct FrameCommand {
    int id;
    void (CMainFrame::*handler)();
};

constexpr FrameCommand frameCommands[] = {
    {ID_SET_HIGH_TIDE, &CMainFrame::OnSetHighTide},
    {ID_PREDICT, &CMainFrame::OnPredict},
    {ID_RESET, &CMainFrame::OnReset},
    {ID_STATION, &CMainFrame::OnStation},
    {ID_TIDES, &CMainFrame::OnTides},
    {ID_PREFERENCES, &CMainFrame::OnPreferences},
    {ID_APP_EXIT, &CMainFrame::Quit},
};

} // namespace

void CMainFrame::OnCommand(int id)
{
    if (QWhatsThis::inWhatsThisMode()) {
        // In help mode a command is chosen for its help, not carried out.
        QWhatsThis::leaveWhatsThisMode();
        theApp.OnHelpForCommand(id);
        return;
    }
    for (const FrameCommand& command : frameCommands) {
        if (command.id == id) {
            (this->*command.handler)();
            return;
        }
    }
    theApp.OnCommand(id);
}

void CMainFrame::OnPredict()
{
    CPredictDlg dlg;
    dlg.m_strDate = theTideClock.m_strPredictDate;
    dlg.m_strTime = theTideClock.m_strPredictTime;
    dlg.m_nAmPm = theTideClock.m_nPredictAmPm;
    // A refused entry comes back as typed until it is accepted or cancelled.
    while (dlg.DoModal() == IDOK) {
        theTideClock.m_strPredictDate = dlg.m_strDate;
        theTideClock.m_strPredictTime = dlg.m_strTime;
        theTideClock.m_nPredictAmPm = dlg.m_nAmPm;
        if (theTideClock.SetTimes(TRUE)) {
            theTideClock.m_bUseNow = FALSE;
            InstallMenu(m_menuPredict);
            break;
        }
        dlg.ReopenAtFault(theTideClock.m_bOrderError == 1);
        SendErrorNotice(*theApp.Document(), theTideClock);
        theTideClock.m_bUseNow = TRUE;
        InstallMenu(m_menuMain);
        RepaintWindow();
    }
    RepaintWindow();
}

void CMainFrame::OnPreferences()
{
    PreferencesDialog dlg;
    dlg.m_preferences = m_settings.preferences;
    // What the file cannot keep is not shown either: the dialog comes back as chosen.
    while (dlg.DoModal() == IDOK) {
        if (StorePreferences(theApp.Profile(), dlg.m_preferences)) {
            m_settings.preferences = dlg.m_preferences;
            ApplyPreferences(m_settings.preferences);
            theApp.ApplyAlertSettings(m_settings.preferences.alerts);
            OnPreferencesChanged();
            return;
        }
        theApp.ReportStoreFailure();
    }
}

void CMainFrame::ApplySettings(const Settings& settings)
{
    m_settings = settings;
}

void CMainFrame::OnPreferencesChanged()
{
    RepaintWindow();
}

void CMainFrame::OnReset()
{
    theTideClock.m_bUseNow = TRUE;
    InstallMenu(m_menuMain);
    RepaintWindow();
}

void CMainFrame::OnTides()
{
    if (!m_pTideWindow) {
        // A window of its own, not one kept in front of the clock: the user puts the two
        // side by side or one above the other. The frame still ends it.
        m_pTideWindow = new TideWindow(
            []() -> const tides::Station* {
                const StationTideSource* followed = theApp.FollowedStation();
                return followed ? &followed->station() : nullptr;
            },
            [this] { return m_settings.units; });
        m_pTideWindow->SetCurrentChooser([this] { ShowLastCurrent(); });
        m_pTideWindow->SetCoefficientEverywhere(
            [this] { return m_settings.preferences.coefficientEverywhere; });
        const Settings::LevelChoice& level = m_settings.tideWindowLevel;
        m_pTideWindow->SetLevelWindow(
            level.above
                ? std::optional(*level.above ? tides::LevelSide::Above : tides::LevelSide::Below)
                : std::nullopt,
            level.level, level.daylightOnly);
        connect(m_pTideWindow, &TideWindow::levelWindowChosen, this, [this] {
            Settings chosen = m_settings;
            chosen.tideWindowLevel = m_pTideWindow->LevelWindowChoice();
            if (chosen.tideWindowLevel == m_settings.tideWindowLevel) {
                return;
            }
            if (!StoreSettings(theApp.Profile(), chosen, SettingsStore::TideWindowLevel)) {
                theApp.ReportStoreFailure();
                return;
            }
            // Held at once, whenever the watcher sees the file change.
            m_settings.tideWindowLevel = chosen.tideWindowLevel;
        });
        m_pTideWindow->setAttribute(Qt::WA_DeleteOnClose);
        // First beside the clock, not over it; its frame taken to be as wide as the clock's.
        if (const QScreen* shown = screen()) {
            const QSize frame = frameGeometry().size() - geometry().size();
            const QRect place = PlaceBeside(frameGeometry(), m_pTideWindow->size() + frame,
                                            shown->availableGeometry());
            m_pTideWindow->resize(place.size() - frame);
            m_pTideWindow->move(place.topLeft());
        }
    }
    m_pTideWindow->show();
    m_pTideWindow->raise();
    m_pTideWindow->activateWindow();
}

void CMainFrame::ShowCurrent(const tides::Catalogue& harmonics, const tides::StationInfo& station)
{
    try {
        const tides::CurrentStation current = harmonics.current(station);
        OnTides();
        m_pTideWindow->ShowCurrent(current);
        if (m_settings.currentStation != station.name) {
            Settings shown = m_settings;
            shown.currentStation = station.name;
            if (!StoreSettings(theApp.Profile(), shown, SettingsStore::ShownCurrent)) {
                theApp.ReportStoreFailure();
            }
            theApp.OnSettingsChanged();
        }
    } catch (const tides::HarmonicsError& error) {
        // The reason names the station and the file: outside text, shown as plain text.
        QMessageBox box(
            QMessageBox::Warning, QString::fromUtf8(LoadString(AFX_IDS_APP_TITLE)),
            tr("The current station cannot be read: %1").arg(QString::fromUtf8(error.what())),
            QMessageBox::Ok, this);
        ShowPlainTextIn(box);
        box.exec();
    }
}

void CMainFrame::ShowLastCurrent()
{
    const tides::Catalogue harmonics;
    const tides::StationLookup last = m_settings.currentStation.empty()
                                          ? tides::StationLookup()
                                          : harmonics.findCurrent(m_settings.currentStation);
    if (last.outcome == tides::StationLookup::Outcome::Found) {
        ShowCurrent(harmonics, last.station);
    } else {
        ChooseStation(true);
    }
}

TideWindow* CMainFrame::TidesWindow() const
{
    return m_pTideWindow;
}

QString CMainFrame::TideSummary(const CTideClock& clock)
{
    // Days counted where the clock tells its times.
    const CalendarZoneScope zone(clock.Zone());
    const ClockTextList texts = ClockTexts(clock);
    const auto text = [&texts](ClockTextIndex index) {
        return QString::fromStdString(texts[index].text);
    };
    std::tm target{};
    const bool known = clock.m_timeTarget.GetLocalTm(&target);
    // "tomorrow", a weekday within the week, else the date.
    const auto day = [&](CTime time) -> QString {
        std::tm fields{};
        if (!known || !time.GetLocalTm(&fields)) {
            return {};
        }
        const QDate from(target.tm_year + 1900, target.tm_mon + 1, target.tm_mday);
        const QDate to(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
        const qint64 days = from.daysTo(to);
        if (days == 0) {
            return {};
        }
        if (days == 1) {
            return QStringLiteral(" tomorrow");
        }
        return days > 1 && days < 7 ? u' ' + QLocale::c().toString(to, QStringLiteral("dddd"))
                                    : u' ' + QString::fromStdString(FormatDate(time));
    };
    const QString high = text(kHighTideLabel) + u' ' + text(kHighTideTime) +
                         day(NearestMinute(clock.m_timeNextHigh));
    const QString low =
        text(kLowTideLabel) + u' ' + text(kLowTideTime) + day(NearestMinute(clock.m_timeNextLow));
    const bool lowFirst = clock.m_timeNextLow < clock.m_timeNextHigh;
    return text(kPlaceText) + u'\n' + (lowFirst ? low : high) + u'\n' + (lowFirst ? high : low) +
           u'\n' + QString::fromLatin1(TideDirection(clock));
}

void CMainFrame::OnStation()
{
    ChooseStation(false);
}

void CMainFrame::ChooseStation(bool currents)
{
    // Every installed harmonics file, as the window follows a station from them.
    const tides::Catalogue harmonics;
    StationDialog dlg(harmonics, theApp.FollowedName(), m_settings.units, this);
    dlg.setFavourites(m_settings.favourites);
    // The stars are kept however the dialog ends.
    connect(&dlg, &QDialog::finished, this, [this, &dlg] {
        if (dlg.favourites() == m_settings.favourites) {
            return;
        }
        Settings kept = m_settings;
        kept.favourites = dlg.favourites();
        if (!StoreSettings(theApp.Profile(), kept, SettingsStore::Favourites)) {
            theApp.ReportStoreFailure();
        }
        theApp.OnSettingsChanged();
    });
    dlg.setShowsCurrents(currents);
    if (!theApp.StationProblem().isEmpty()) {
        dlg.setFollowedNote(
            tr("The station in the settings file is not followed: %1. The clock shows your own "
               "high tide.")
                .arg(theApp.StationProblem()));
    } else if (!theApp.StationNote().isEmpty()) {
        dlg.setFollowedNote(tr("Followed by its number: %1.").arg(theApp.StationNote()));
    }
    // A choice the file cannot keep comes back as made, with the window showing what the file
    // holds.
    while (dlg.exec() == QDialog::Accepted) {
        if (dlg.choice() == StationDialog::Choice::ShowCurrent) {
            ShowCurrent(harmonics, *dlg.chosenStation());
            return;
        }
        Settings chosen = m_settings;
        chosen.units = dlg.units();
        chosen.tide.station =
            dlg.choice() == StationDialog::Choice::Follow
                ? StoredStation{dlg.chosenName(), tides::keyOf(*dlg.chosenStation())}
                : StoredStation();
        // Both in one replacement of the file: the units never change without the station.
        const bool stored = StoreSettings(theApp.Profile(), chosen, SettingsStore::StationChoice);
        if (!stored) {
            theApp.ReportStoreFailure();
        }
        // The window follows at once, whatever the file watcher sees later.
        theApp.OnSettingsChanged();
        if (stored) {
            return;
        }
    }
    // Open again, on the files with the world's stations added, showing what it showed.
    if (dlg.choice() == StationDialog::Choice::Reload) {
        QMetaObject::invokeMethod(
            this, [this, currents = dlg.showsCurrents()] { ChooseStation(currents); },
            Qt::QueuedConnection);
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pView && event->type() == QEvent::ToolTip) {
        const StationTideSource* followed = theApp.FollowedStation();
        const QPoint where = static_cast<QHelpEvent*>(event)->globalPos();
        if (followed) {
            QToolTip::showText(where, FollowingToolTip(*followed, m_settings.units), m_pView);
        } else if (!theApp.StationProblem().isEmpty()) {
            // A station that went away, with the files or the name, is not left unsaid.
            QToolTip::showText(
                where,
                OutsideTextToolTip(tr("Not following the station in the settings file: %1\nYour "
                                      "own high tide is shown; Station... to choose one")
                                       .arg(theApp.StationProblem())),
                m_pView);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CMainFrame::RepaintWindow()
{
    UpdateTideClock(theTideClock);
    if (m_pTideWindow) {
        m_pTideWindow->Refresh();
    }
    update();
    if (m_pView) {
        m_pView->update();
    }
    ShowWindowState();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        ShowWindowState();
    }
    // The dialog or box open on the window is modal to it alone; when the window manager
    // activates the window, on a click say, the keyboard stays with the dialog.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
            modal->activateWindow();
        }
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_bQuitting && m_bKeepInStatusArea && m_pStatusIndicator &&
        m_pStatusIndicator->isVisible()) {
        event->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(event);
}

void CMainFrame::Quit()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    // The quit closes every window first; kept in the status area, the frame would only hide
    // and the program go on.
    m_bQuitting = true;
    // Leaves the dialogs' loops as well as the program's.
    QCoreApplication::quit();
    m_bQuitting = false;
}

void CMainFrame::SetKeepInStatusArea(bool keep)
{
    const bool hiddenThere =
        m_bKeepInStatusArea && isHidden() && m_pStatusIndicator && m_pStatusIndicator->isVisible();
    m_bKeepInStatusArea = keep;
    if (!keep && hiddenThere) {
        // A window hidden in the status area would be out of reach without the indicator.
        showMinimized();
    }
    ShowWindowState();
}

void CMainFrame::ShowWindowState()
{
    if (isMinimized()) {
        setWindowTitle(OutsideTextTitle(QString::fromStdString(theTideClock.m_strPlace)));
        // The record as the last tick or command brought it up to date.
        setWindowIcon(MinimisedPictureIcon(theTideClock));
    } else {
        setWindowTitle(QString::fromUtf8(LoadString(IDR_MAINFRAME)));
        // A null icon would not fall back to the program's: the window would show none.
        setWindowIcon(QApplication::windowIcon());
    }
    if (WantsStatusIndicator()) {
        ShowStatusIndicator();
    } else if (m_pStatusIndicator) {
        m_pStatusIndicator->hide();
    }
}

bool CMainFrame::WantsStatusIndicator() const
{
    if (!isMinimized() && !m_bKeepInStatusArea) {
        return false;
    }
    return (m_pStatusIndicator && m_pStatusIndicator->isVisible()) || statusAreaProbe();
}

void CMainFrame::ShowStatusIndicator()
{
    if (!m_pStatusIndicator) {
        m_pStatusIndicator = new QSystemTrayIcon(this);
        connect(m_pStatusIndicator, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick) {
                        BringToFront();
                    }
                });
        BuildStatusMenu();
        m_pStatusIndicator->setContextMenu(m_pStatusMenu);
    }
    m_pStatusIndicator->setIcon(isMinimized() ? windowIcon() : MinimisedPictureIcon(theTideClock));
    m_pStatusIndicator->setToolTip(OutsideTextToolTip(TideSummary(theTideClock)));
    m_pStatusIndicator->show();
}

void CMainFrame::BuildStatusMenu()
{
    m_pStatusMenu = new QMenu(this);
    m_pShowHideAction = m_pStatusMenu->addAction(tr("Show the clock"), this, [this] {
        if (isVisible() && !isMinimized()) {
            if (m_bKeepInStatusArea) {
                hide();
            } else {
                showMinimized();
            }
        } else {
            BringToFront();
        }
    });
    m_pStatusMenu->addSeparator();
    for (const Command& command : kCommands) {
        if (command.status == StatusMenuUse::None) {
            continue;
        }
        if (command.separatorBefore) {
            m_pStatusMenu->addSeparator();
        }
        QAction* item = m_pStatusMenu->addAction(
            QString::fromUtf8(command.statusText), this,
            [this, id = command.id,
             overTheWindow = command.status == StatusMenuUse::OverTheWindow] {
                if (overTheWindow) {
                    RunFromStatusArea(id);
                } else {
                    OnCommand(id);
                }
            });
        item->setData(command.id);
        if (command.id == ID_STATION) {
            m_pFavouritesMenu = m_pStatusMenu->addMenu(tr("Follow a favourite"));
        }
    }
    connect(m_pStatusMenu, &QMenu::aboutToShow, this, [this] {
        FillFavouritesMenu();
        m_pShowHideAction->setText(isVisible() && !isMinimized() ? tr("Hide the clock")
                                                                 : tr("Show the clock"));
    });
}

void CMainFrame::FillFavouritesMenu()
{
    m_pFavouritesMenu->clear();
    for (const StoredStation& favourite : m_settings.favourites) {
        QString text = QString::fromStdString(favourite.name);
        // An ampersand of a name is no shortcut.
        QAction* item =
            m_pFavouritesMenu->addAction(text.replace(u'&', QStringLiteral("&&")), this,
                                         [this, favourite] { FollowFavourite(favourite); });
        item->setCheckable(true);
        const StoredStation& followed = m_settings.tide.station;
        item->setChecked(favourite.key.empty() ? favourite.name == followed.name
                                               : favourite.key == followed.key);
    }
    if (m_settings.favourites.empty()) {
        m_pFavouritesMenu->addAction(tr("None yet: star stations in Station..."))
            ->setEnabled(false);
    }
}

void CMainFrame::FollowFavourite(const StoredStation& favourite)
{
    Settings chosen = m_settings;
    chosen.tide.station = favourite;
    if (!StoreSettings(theApp.Profile(), chosen, SettingsStore::Station)) {
        theApp.ReportStoreFailure();
    }
    // The window follows at once, whatever the file watcher sees later.
    theApp.OnSettingsChanged();
}

void CMainFrame::RunFromStatusArea(int id)
{
    BringToFront();
    // A dialog already open stays the one in front; a second would stack on it.
    if (!QApplication::activeModalWidget()) {
        OnCommand(id);
    }
}

void CMainFrame::BringToFront()
{
    if (isMinimized() || isHidden()) {
        showNormal();
    }
    raise();
    activateWindow();
    // A dialog or box left open went away with the window; it comes back in front of it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->showNormal();
        modal->raise();
        modal->activateWindow();
    }
}
