#pragma once

#include <QStringList>
#include <QTextStream>

// The headless command line: --print, --json, --render, --set-high-tide, --table and --ical
// over the same settings file and tide record as the window, or over a real station, and
// --stations. `arguments` are as main() receives them, the program's name first. Every call
// starts afresh, as the program does at start-up. Returns the exit status: 0 done, 1 a failed
// write, 2 a usage error or a place that is too long, 3 an invalid date or time, 4 an entry
// refused by the order rule, 5 a station or harmonics file that cannot be used.
int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);
