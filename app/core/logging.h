#pragma once

#include <QLoggingCategory>

// The program's logging categories, where the window reports what it can carry on without
// (on standard error, and so in the user's journal for a desktop session). Enable or silence
// them with QT_LOGGING_RULES, e.g. "ebbmark.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // ebbmark.settings: the settings file and its watcher
Q_DECLARE_LOGGING_CATEGORY(lcStations) // ebbmark.stations: the followed station, harmonics
Q_DECLARE_LOGGING_CATEGORY(lcHelp)     // ebbmark.help: the help page
