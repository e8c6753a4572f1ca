#include "app/cli/commandline.h"

#include "app/cli/exitstatus.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <cerrno>
#include <cstdio>
#include <cstring>

int RunCommandLineProgram(const QStringList& arguments, const PictureDrawing* drawing)
{
    QCoreApplication::setApplicationName(QStringLiteral("ebbmark"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = RunCommandLine(arguments, out, err, drawing);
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
        return status == kExitDone ? kExitFailed : status;
    }
    return status;
}

QStringList ProgramArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}
