#pragma once

#include "app/core/heightunits.h"
#include "app/core/levelwindow.h"
#include "tides/stationsearch.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>

// What a command line asks for. The modes stand in the order in which messages name them.
enum class Mode {
    Print,
    Json,
    Render,
    Plot,
    SetHighTide,
    Table,
    Calendar,
    Book,
    Stations,
    SetStation,
    Near,
    // Answered before anything else is checked.
    Help,
    Version,
};

// What the options ask for, read and checked against each other.
struct Request {
    Mode mode = Mode::Print;
    // The --date, --time and --ampm entry, when given; once read, in the form the settings
    // file keeps (month/day/year, the 12-hour clock and amPm).
    bool hasEntry = false;
    QString date;
    QString time;
    std::optional<QString> halfOfDay; // --ampm as given
    std::int16_t amPm = 0;
    QString place;
    QString renderPath;        // --render's, --plot's or --pdf's file
    std::optional<QSize> size; // the picture's default when none
    bool icon = false;
    // Real stations: --station, --harmonics, --stations' text, --table or --stations with
    // --json, --days and --ical's file.
    QString station;
    QString harmonics;
    QString stationsText;
    bool json = false;
    bool csv = false;
    int days = 7;
    bool daysGiven = false;
    QString calendarPath;
    // --alarm: in the calendar, a reminder this many minutes before each event.
    std::optional<int> alarmMinutes;
    // --below or --above: the level as given (in --units; a percentage of the range for the
    // one-tide model), and --daylight or --twilight.
    std::optional<double> windowLevel;
    tides::LevelSide windowSide = tides::LevelSide::Below;
    DaylightRule daylight = DaylightRule::Any;
    bool moon = false; // --moon
    // --set-station's name; empty to stop following a station.
    QString followed;
    bool verbose = false;
    // --near's place and --count; --units, when given.
    tides::GeoPoint near;
    int count = 10;
    std::optional<HeightUnits> units;
    // The tide book: --month's first month and --months.
    std::optional<QDate> month;
    std::optional<int> months;
    // --currents: --stations and --near list current stations.
    bool currents = false;
};

// Reads an option's value (empty for a switch) into the request, whose mode is known by
// then; returns the problem for the user, empty when none.
using OptionReader = QString (*)(const QString& value, Request& request);

// One command-line option: its names without dashes (a short one first), the name of its
// value (none for a switch) and its line in --help, the mode it chooses, and the options it
// goes with. Names in messages are the last of `names`.
struct OptionSpec {
    QStringList names{};
    QString valueName{};
    QString description{};
    std::optional<Mode> mode{};
    // With one of these, not a mode of its own but a companion of theirs.
    QStringList companionOf{};
    // Its value is the one argument after the options, if any.
    bool takesArgument = false;
    // "--X and --Y cannot be used together", with `conflictReason` after a colon.
    QStringList cannotGoWith{};
    QString conflictReason{};
    // "--X goes only with --Y or --Z".
    QStringList goesOnlyWith{};
    // "--X needs --Y", unless `needsUnless` is given.
    QStringList needs{};
    QString needsUnless{};
    OptionReader read = nullptr;
};

// Every option of the command line, in the order --help lists them.
std::span<const OptionSpec> CommandLineOptions();

// The text before --help's list of options: the forms of a command line and the exit
// statuses.
QString CommandLineSynopsis();
