#include "app/commandline.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace
{

// Drawing a picture needs fonts, hence a GUI application, but never a display.
bool wantsPicture(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--render" || argument.startsWith("--render=")) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool headlessWindow = argc < 2;
    const bool picture = wantsPicture(argc, argv);
    if (picture) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::unique_ptr<QCoreApplication> application;
    if (picture) {
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("ebbmark"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    if (headlessWindow) {
        err << "ebbmark: the window is not available in this build; printing the tide instead\n";
        arguments << QStringLiteral("--print");
    }
    return RunCommandLine(arguments, out, err);
}
