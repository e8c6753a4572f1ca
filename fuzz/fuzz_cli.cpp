// Any arguments to the headless command line, run in-process.
//
// Input: the arguments after the program's name, separated by NULs (UTF-8). An input holding
// two NULs in a row starts with a settings file: the bytes before them are the file, the rest
// the arguments. Each run starts in a private XDG_CONFIG_HOME holding that file or none, in
// UTC, at a fixed present moment. So that nothing is written outside that directory, the
// value of every --render, --plot and --ical is replaced by a file in it, and the working directory
// is that directory too.
//
// The exit status is always one of 0 to 5. A refusal says why on standard error, and a run
// that fails leaves no picture or calendar behind and the settings file as it was. What
// --json prints is one JSON object (an array for --stations), what --print prints is six
// lines ending in Rising or Falling, and a table or a list of stations is whole lines.

#include "app/cli/commandline.h"
#include "app/picture/tidebookpdf.h"
#include "display/render.h"
#include "platform/ctime.h"
#include "platform/profile.h"
#include "support/fakeclock.h"
#include "support/zoneguard.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>

namespace
{

// Pictures are drawn in this process, as the picture library draws them.
constexpr PictureDrawing kDrawing{&RenderTidePicture, &RenderTideChartPicture, &WriteTideBookPdf};

std::unique_ptr<QTemporaryDir> workDir;
QString picturePath;
QString calendarPath;
QString settingsDir;
QString settingsPath;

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

QStringList argumentsOf(const QByteArray& pieces)
{
    QStringList arguments{QStringLiteral("ebbmark")};
    if (pieces.isEmpty()) {
        return arguments;
    }
    const QString* outputNext = nullptr;
    for (const QByteArray& piece : pieces.split('\0')) {
        QString argument = QString::fromUtf8(piece);
        if (outputNext) {
            argument = *outputNext;
        }
        outputNext = nullptr;
        for (const auto& [option, path] : {std::pair{QStringLiteral("--render"), &picturePath},
                                           std::pair{QStringLiteral("--plot"), &picturePath},
                                           std::pair{QStringLiteral("--ical"), &calendarPath}}) {
            if (argument.startsWith(option + u'=')) {
                argument = option + u'=' + *path;
            } else if (argument == option) {
                outputNext = path;
            }
        }
        arguments << argument;
    }
    return arguments;
}

// The settings file as the run left it, or null when there is none.
QByteArray settingsFile()
{
    QFile file(settingsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether an option is among the arguments in any form the parser takes: one dash or two,
// its value after a blank or an equals sign.
bool given(const QStringList& arguments, QStringView name)
{
    return std::any_of(arguments.begin(), arguments.end(), [name](const QString& argument) {
        QStringView option(argument);
        if (option.startsWith(u"--")) {
            option = option.sliced(2);
        } else if (option.startsWith(u'-')) {
            option = option.sliced(1);
        } else {
            return false;
        }
        return option == name ||
               (option.startsWith(name) && option.sliced(name.size()).startsWith(u'='));
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static const ZoneGuard zone("UTC0");
    workDir = std::make_unique<QTemporaryDir>();
    check(workDir->isValid(), "no temporary directory");
    // The toolkit wants a private runtime directory; the temporary one is private.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(workDir->path()));
    static QGuiApplication app(*argc, *argv);
    settingsDir = workDir->filePath(QStringLiteral("config"));
    picturePath = workDir->filePath(QStringLiteral("picture.png"));
    calendarPath = workDir->filePath(QStringLiteral("tides.ics"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsDir));
    settingsPath = DefaultProfilePath();
    check(QDir::setCurrent(workDir->path()), "cannot enter the temporary directory");
    // 1995-06-15 12:00:00 UTC.
    static const FakeClock clock(803217600);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype fileEnd = input.indexOf(QByteArrayView("\0\0", 2));
    const QByteArray file = fileEnd < 0 ? QByteArray() : input.first(fileEnd);
    const QByteArray pieces = fileEnd < 0 ? input : input.sliced(fileEnd + 2);

    check(QDir(settingsDir).removeRecursively(), "cannot clear the settings directory");
    QFile::remove(picturePath);
    QFile::remove(calendarPath);
    if (fileEnd >= 0) {
        QFile settings(settingsPath);
        check(QDir().mkpath(settingsDir) && settings.open(QIODevice::WriteOnly) &&
                  settings.write(file) == file.size(),
              "cannot write the settings file");
    }

    QString outText;
    QString errText;
    int status = 0;
    const QStringList arguments = argumentsOf(pieces);
    {
        QTextStream out(&outText);
        QTextStream err(&errText);
        status = RunCommandLine(arguments, out, err, &kDrawing);
    }

    check(status >= 0 && status <= 5, "an exit status outside 0 to 5");
    if (status == 3) {
        check(errText.contains(QStringLiteral("Invalid date or time.")),
              "an invalid entry without its notice");
    }
    if (status != 0) {
        check(!errText.isEmpty(), "a failure without a message");
        check(!QFile::exists(picturePath), "a failed run left a picture");
        check(!QFile::exists(calendarPath), "a failed run left a calendar");
        check(settingsFile() == file && (fileEnd >= 0 || !QFile::exists(settingsPath)),
              "a failed run changed the settings file");
        return 0;
    }
    const bool listing =
        given(arguments, u"stations") || given(arguments, u"table") || given(arguments, u"near");
    if (outText.startsWith(u'{') || outText.startsWith(u'[')) {
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(outText.toUtf8(), &error);
        check(error.error == QJsonParseError::NoError &&
                  (json.isObject() || (json.isArray() && listing)),
              "--json printed no JSON object");
    } else if (listing) {
        check(outText.isEmpty() || outText.endsWith(u'\n'), "a table ends inside a line");
    } else if (!outText.isEmpty() && !outText.startsWith(QStringLiteral("Usage: ")) &&
               !outText.startsWith(QStringLiteral("ebbmark "))) {
        check(outText.count(u'\n') == 6 && (outText.endsWith(QStringLiteral("\nRising\n")) ||
                                            outText.endsWith(QStringLiteral("\nFalling\n"))),
              "--print printed other than six lines");
    }
    return 0;
}
