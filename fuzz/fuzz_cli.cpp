// Any arguments to the headless command line, run in-process.
//
// Input: the arguments after the program's name, separated by NULs (UTF-8). Each run starts
// without a settings file in a private XDG_CONFIG_HOME, in UTC, at a fixed present moment.
// So that nothing is written outside that directory, the value of every --render is replaced
// by a file in it, and the working directory is that directory too.
//
// The exit status is always one of 0 to 4. A refusal says why on standard error, and a run
// that fails leaves no picture and no settings file behind.

#include "app/commandline.h"
#include "platform/ctime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace
{

// 1995-06-15 12:00:00 UTC.
std::int64_t fixedClock()
{
    return 803217600;
}

std::unique_ptr<QTemporaryDir> workDir;
QString picturePath;
QString settingsDir;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_cli: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what)
{
    if (!condition) {
        fail(what);
    }
}

QStringList argumentsOf(const QByteArray& input)
{
    QStringList arguments{QStringLiteral("ebbmark")};
    if (input.isEmpty()) {
        return arguments;
    }
    bool renderValueNext = false;
    for (const QByteArray& piece : input.split('\0')) {
        QString argument = QString::fromUtf8(piece);
        if (renderValueNext) {
            argument = picturePath;
        } else if (argument.startsWith(QStringLiteral("--render="))) {
            argument = QStringLiteral("--render=") + picturePath;
        }
        renderValueNext = argument == QStringLiteral("--render");
        arguments << argument;
    }
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC0");
    tzset();
    workDir = std::make_unique<QTemporaryDir>();
    check(workDir->isValid(), "no temporary directory");
    // The toolkit wants a private runtime directory; the temporary one is private.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(workDir->path()));
    static QGuiApplication app(*argc, *argv);
    settingsDir = workDir->filePath(QStringLiteral("config"));
    picturePath = workDir->filePath(QStringLiteral("picture.png"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsDir));
    check(QDir::setCurrent(workDir->path()), "cannot enter the temporary directory");
    CTime::SetClock(fixedClock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check(QDir(settingsDir).removeRecursively(), "cannot clear the settings directory");
    QFile::remove(picturePath);

    QString outText;
    QString errText;
    int status = 0;
    {
        QTextStream out(&outText);
        QTextStream err(&errText);
        status = RunCommandLine(argumentsOf(input), out, err);
    }

    check(status >= 0 && status <= 4, "an exit status outside 0 to 4");
    if (status == 3) {
        check(errText.contains(QStringLiteral("Invalid date or time.")),
              "an invalid entry without its notice");
    }
    if (status != 0) {
        check(!errText.isEmpty(), "a failure without a message");
        check(!QFile::exists(picturePath), "a failed run left a picture");
        check(!QDir(settingsDir).exists() || QDir(settingsDir).isEmpty(),
              "a failed run left a settings file");
    }
    return 0;
}
