#pragma once

#include <QStringList>
#include <QTextStream>

// The headless command line: --print, --json, --render, --set-high-tide, --table and --ical
// over the same settings file and tide record as the window, or over a real station, and
// --stations. `arguments` are as main() receives them, the program's name first. Every call
// starts afresh, as the program does at start-up. Returns one of the exit statuses of
// app/cli/exitstatus.h. The options are those of the table in app/cli/options.cpp.
int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);
