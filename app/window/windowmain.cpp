// The window program, as the executable starts it when a window opens.

#include "app/core/programlibrary.h"
#include "app/window/ebbmarkapp.h"
#include "app/window/mainframe.h"
#include "app/window/singleinstance.h"

#include "display/cachefreeicon.h"
#include "platform/profile.h"
#include "res/icons.h"
#include "res/resource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>

int ebbmark_window_main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ebbmark"));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ebbmark.Ebbmark"));
    QApplication::setWindowIcon(CacheFreeIcon({QPixmap(LoadIconXpm(IDR_MAINFRAME))}));

    SingleInstance instance(DefaultProfilePath());
    if (instance.RaiseRunning()) {
        return 0;
    }
    theApp.InitInstance();
    int status = 0;
    if (theApp.m_pMainWnd) {
        instance.Listen([] {
            if (theApp.m_pMainWnd) {
                theApp.m_pMainWnd->BringToFront();
            }
        });
        status = application.exec();
    }
    theApp.ExitInstance();
    return status;
}
