#include "ebbmarkapp.h"

#include "aboutdlg.h"
#include "dialogbuilder.h"
#include "ebbmarkdoc.h"
#include "followedstation.h"
#include "mainframe.h"
#include "messagebox.h"
#include "settingswatcher.h"

#include "display/ebbmarkview.h"
#include "model/tideclock.h"
#include "res/menus.h"
#include "res/resource.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QUrl>
#include <QWhatsThis>

CEbbmarkApp theApp;

namespace
{

// Help contexts, numbered as the help commands hand them over.
constexpr int kCommandContext = 0x10000;
constexpr int kWindowContext = 0x20000;
constexpr int kPromptContext = 0x30000;

// The part of the help page that answers a help context.
QString anchorForContext(int context)
{
    switch (context) {
    case kCommandContext + ID_SET_HIGH_TIDE:
    case kWindowContext + IDD_SET_HIGH_TIDE:
    case kPromptContext + AFX_IDP_PARSE_STRING_SIZE:
        return QStringLiteral("set-high-tide");
    case kCommandContext + ID_PREDICT:
    case kWindowContext + IDD_PREDICT:
        return QStringLiteral("predict");
    case kCommandContext + ID_RESET:
        return QStringLiteral("reset");
    case kCommandContext + ID_APP_ABOUT:
    case kWindowContext + IDD_ABOUTBOX:
        return QStringLiteral("about");
    case kCommandContext + ID_HELP_USING:
        return QStringLiteral("using-help");
    case kWindowContext + IDR_MAINFRAME:
        return QStringLiteral("window");
    case kPromptContext + IDS_ORDER_ERROR:
    case kPromptContext + IDS_INVALID_DATE:
        return QStringLiteral("notices");
    default:
        return QStringLiteral("index");
    }
}

// The command that the accelerator table binds to a key, 0 for none. The table holds
// function keys only.
int acceleratorCommand(const QKeyEvent& key)
{
    if (key.key() < Qt::Key_F1 || key.key() > Qt::Key_F24 || key.isAutoRepeat()) {
        return 0;
    }
    const auto virtualKey = static_cast<std::uint16_t>(VK_F1 + (key.key() - Qt::Key_F1));
    std::uint8_t modifiers = 0;
    if (key.modifiers() & Qt::ShiftModifier) {
        modifiers |= FSHIFT;
    }
    if (key.modifiers() & Qt::ControlModifier) {
        modifiers |= FCONTROL;
    }
    if (key.modifiers() & Qt::AltModifier) {
        modifiers |= FALT;
    }
    for (const Accelerator& accelerator : LoadAccelerators(IDR_MAINFRAME)) {
        if ((accelerator.flags & FVIRTKEY) && accelerator.key == virtualKey &&
            (accelerator.flags & (FSHIFT | FCONTROL | FALT)) == modifiers) {
            return accelerator.command;
        }
    }
    return 0;
}

// The main window's accelerators, whichever of its widgets has the focus; in a dialog or an
// open menu F1 alone asks for help on what is in front.
class AcceleratorFilter : public QObject
{
public:
    explicit AcceleratorFilter(CMainFrame* frame) : QObject(frame), m_frame(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const int command = acceleratorCommand(*static_cast<QKeyEvent*>(event));
        const bool inFront = QApplication::activeModalWidget() || QApplication::activePopupWidget();
        if (command == 0 || (inFront && command != ID_HELP)) {
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the key so that no shortcut takes it; act on the key press that follows.
            event->accept();
            return true;
        }
        m_frame->OnCommand(command);
        return true;
    }

private:
    CMainFrame* m_frame;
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
    qApp->installEventFilter(new AcceleratorFilter(m_pMainWnd));
    m_pSettingsWatcher = std::make_unique<CSettingsWatcher>(m_profile.path());
    QObject::connect(m_pSettingsWatcher.get(), &CSettingsWatcher::changed, m_pSettingsWatcher.get(),
                     [this] { OnSettingsChanged(); });
    m_pMainWnd->show();
    return TRUE;
}

void CEbbmarkApp::ExitInstance()
{
    m_pSettingsWatcher.reset();
    m_pMainWnd = nullptr;
    m_pFrame.reset();
    m_pDocument.reset();
    theTideClock.m_pSource = nullptr;
    m_pStation.reset();
}

void CEbbmarkApp::LoadSettings()
{
    // The record follows the new station before the old one goes.
    m_pStation = LoadTideRecord(m_profile, theTideClock);
    theTideClock.SetTimes(FALSE);
}

void CEbbmarkApp::OnSettingsChanged()
{
    LoadSettings();
    if (m_pMainWnd) {
        m_pMainWnd->OnReset();
    }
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
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

void CEbbmarkApp::OnHelpIndex()
{
    WinHelp(anchorForContext(0));
}

void CEbbmarkApp::OnHelpUsing()
{
    WinHelp(anchorForContext(kCommandContext + ID_HELP_USING));
}

void CEbbmarkApp::OnHelp()
{
    WinHelp(ActiveHelpAnchor());
}

void CEbbmarkApp::OnContextHelp()
{
    QWhatsThis::enterWhatsThisMode();
}

void CEbbmarkApp::OnHelpForCommand(int id)
{
    WinHelp(anchorForContext(kCommandContext + id));
}

QString CEbbmarkApp::ActiveHelpAnchor() const
{
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (QAction* action = menu->activeAction()) {
            return anchorForContext(kCommandContext + action->data().toInt());
        }
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return anchorForContext(modal->property(kHelpContextProperty).toInt());
    }
    return anchorForContext(kWindowContext + IDR_MAINFRAME);
}

QString CEbbmarkApp::HelpPagePath() const
{
    const QString name = QStringLiteral("ebbmark.html");
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo::exists(besideProgram)) {
        return besideProgram;
    }
    // Where an installed program's data lies, relative to the executable, for any prefix.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral(EBBMARK_DATA_DIR_FROM_BIN "/") + name);
    if (QFileInfo::exists(installed)) {
        return installed;
    }
    return {};
}

void CEbbmarkApp::WinHelp(const QString& anchor)
{
    const QString path = HelpPagePath();
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(anchor);
    if (path.isEmpty() || !QDesktopServices::openUrl(url)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP, MB_ICONEXCLAMATION);
    }
}
