#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// One run of the program from the command line: its exit status and what it wrote.
struct CommandRun {
    int status = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// Runs the executable as a script would, in the zone given, in C.UTF-8, with its settings in
// configDirectory, which is also its working directory. A picture must come out without any
// display, so for one the display variables are removed. `prepare` may change the process
// before it starts: its standard output, its limits.
inline CommandRun runCommand(const QString& executable, const QStringList& arguments,
                             const QString& configDirectory, const QString& runtimeDirectory,
                             const QString& zone, bool picture = false,
                             const std::function<void(QProcess&)>& prepare = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), zone);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDirectory);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory);
    if (picture) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            environment.remove(QString::fromLatin1(name));
        }
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(configDirectory);
    if (prepare) {
        prepare(process);
    }
    process.start(executable, arguments);
    CommandRun result;
    if (!process.waitForFinished(60000)) {
        result.err = QStringLiteral("did not finish: ") + process.errorString();
        return result;
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.status = result.crashed ? -1 : process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
