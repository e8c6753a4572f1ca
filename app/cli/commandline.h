#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

class CTideClock;
struct TideBook;
struct TideChart;

// The drawing the picture modes need, which lives in a library of its own on Qt Gui so that
// the other modes never load it: the picture library hands it in.
struct PictureDrawing {
    // Draws `clock`'s picture (or, with `icon`, its minimised picture) of `size` into the PNG
    // file `path`; the message for the user on failure, empty on success.
    QString (*render)(const CTideClock& clock, const QString& path, QSize size, bool icon);
    // Draws `chart` of `size` under `caption` into the PNG file `path`, as `render` does.
    QString (*plot)(const QString& path, QSize size, const TideChart& chart,
                    const QString& caption);
    // Writes the tide book into the PDF file `path`, a month a page, as `render` does.
    QString (*book)(const QString& path, const TideBook& book);
};

// The headless command line: --print, --json, --render, --set-high-tide, --table and --ical
// over the same settings file and tide record as the window, or over a real station, and
// --stations. `arguments` are as main() receives them, the program's name first. Every call
// starts afresh, as the program does at start-up. Returns one of the exit statuses of
// app/cli/exitstatus.h. The options are those of the table in app/cli/options.cpp. Without
// `drawing`, a picture mode fails with a message.
int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err,
                   const PictureDrawing* drawing = nullptr);

// Whether RunCommandLine would draw a picture for `arguments`: they are read without a
// problem and ask for one.
bool WantsPicture(const QStringList& arguments);

// The command line as the program runs it, under the application object the caller made:
// standard output and error as its streams, and output that never arrived reported as a
// failure.
int RunCommandLineProgram(const QStringList& arguments, const PictureDrawing* drawing);

// The arguments as main() receives them, as text.
QStringList ProgramArguments(int argc, char* argv[]);
