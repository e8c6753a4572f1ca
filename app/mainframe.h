#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

class CEbbmarkView;
class QMenuBar;
class QVBoxLayout;

// The program's only top-level window: a fixed place and size worked out from the screen,
// the clock view as its client area, and the two menu bars that go with the two modes.
class CMainFrame : public QWidget
{
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    // The window's place and size on a screen of `screen` logical pixels.
    static QRect FrameGeometry(QSize screen);

    // Makes the view of a frame; null restores the program's own.
    using ViewFactory = CEbbmarkView* (*)(QWidget* parent);
    static void SetViewFactory(ViewFactory factory);

    // Creates the view and places the window; false when the view could not be created.
    bool Create();

    CEbbmarkView* GetActiveView() const { return m_pView; }
    QMenuBar* InstalledMenu() const { return m_pInstalledMenu; }

    // Carries out a command of the menus or the accelerators, the way the old command
    // routing did: view first, then frame, then application.
    void OnCommand(int id);

    void OnPredict();
    void OnReset();

    // Both bars live as long as the frame; switching installs one and hides the other.
    QMenuBar* m_menuMain = nullptr;
    QMenuBar* m_menuPredict = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    QMenuBar* LoadMenu(int id);
    void InstallMenu(QMenuBar* menu);
    // Title and icon follow the window's state: the place and the live tide picture while
    // minimised, the caption and the program's icon otherwise.
    void ShowWindowState();
    void RepaintWindow();

    QVBoxLayout* m_pLayout = nullptr;
    CEbbmarkView* m_pView = nullptr;
    QMenuBar* m_pInstalledMenu = nullptr;
};
