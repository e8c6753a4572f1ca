#include "app/cli/commandline.h"
#include "app/cli/toolkitoptions.h"
#include "app/window/ebbmarkapp.h"
#include "app/window/mainframe.h"
#include "app/window/singleinstance.h"
#include "display/cachefreeicon.h"
#include "platform/profile.h"
#include "platform/regularfile.h"
#include "res/icons.h"
#include "res/resource.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileDevice>
#include <QGuiApplication>
#include <QPixmap>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// Drawing a picture needs fonts, hence a GUI application, but never a display.
bool wantsPicture(const QStringList& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
        return argument == u"--render" || argument.startsWith(u"--render=") ||
               argument == u"--plot" || argument.startsWith(u"--plot=");
    });
}

// Whether the toolkit has somewhere to open the window: a platform named on the command line
// or in the environment, or a display to connect to. Without one it would abort.
bool hasWindowPlatform(const QStringList& arguments)
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            return true;
        }
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(ToolkitOptions());
    parser.parse(arguments);
    return parser.isSet(QStringLiteral("platform")) || parser.isSet(QStringLiteral("display"));
}

int runWindowProgram(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ebbmark"));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ebbmark.Ebbmark"));
    QApplication::setWindowIcon(CacheFreeIcon({QPixmap(LoadIconXpm(IDR_MAINFRAME))}));

    CSingleInstance instance(DefaultProfilePath());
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

int runCommandLine(char* program, const QStringList& arguments)
{
    const bool picture = wantsPicture(arguments);
    if (picture) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The toolkit sees none of the arguments: they are all the command line's own.
    int argc = 1;
    char* argv[] = {program, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (picture) {
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("ebbmark"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = RunCommandLine(arguments, out, err);
    // Output that never arrived is a failure, whatever the mode: a full disk, a closed pipe.
    out.flush();
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (out.status() != QTextStream::Ok || !flushed) {
        const auto* device = qobject_cast<const QFileDevice*>(out.device());
        const QString cause = device && device->error() != QFileDevice::NoError
                                  ? device->errorString()
                                  : QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
        err << "ebbmark: cannot write to standard output: " << cause << '\n';
        return status == 0 ? 1 : status;
    }
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    ReserveStandardDescriptors();
    // A write past the file-size limit then fails as a full disk does, and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // With no arguments, or only the toolkit's own, EBBMARK is the window program; with any
    // other, a command line for scripts.
    if (OnlyToolkitOptions(arguments)) {
        if (!hasWindowPlatform(arguments)) {
            std::fputs("ebbmark: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY); "
                       "the command line works without one, see --help\n",
                       stderr);
            return 1;
        }
        return runWindowProgram(argc, argv);
    }
    return runCommandLine(argv[0], arguments);
}
