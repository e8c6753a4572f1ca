/*
 * Turns the command line's arguments into a checked request, driven by the table of options. The
 * same table sets up the parser for reading and for the help text, so the two agree. After
 * parsing, the checks run in a fixed order: arguments, mode, companions, values and then the date
 * and time entry. The first problem ends the reading and is returned as text; an empty string
 * means success. After a problem the request may be partly filled.
 */
#include "app/cli/request.h"

#include "app/cli/toolkitoptions.h"
#include "model/tideformat.h"
#include "tides/harmonics.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The last name is the long one, which messages use even when the short one was typed.
QString dashed(const OptionSpec& option)
{
    return QStringLiteral("--") + option.names.constLast();
}

// --a, --b or --c
QString alternatives(const QStringList& names)
{
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += i + 1 < names.size() ? QStringLiteral(", ") : QStringLiteral(" or ");
        }
        text += QStringLiteral("--") + names[i];
    }
    return text;
}

bool anySet(const QCommandLineParser& parser, const QStringList& names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& name) { return parser.isSet(name); });
}

// Shared by ReadRequest() and HelpText(), so an option that can be parsed is also one that help
// knows of.
void setUp(QCommandLineParser& parser)
{
    // As Qt reads its own options: -platform is one option, not eight.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(CommandLineSynopsis());
    for (const OptionSpec& option : CommandLineOptions()) {
        parser.addOption(QCommandLineOption(option.names, option.description, option.valueName));
    }
    parser.addOptions(ToolkitOptions());
}

// A missing argument gives an empty string, as a switch does, so the reader has to judge an empty
// value itself.
QString valueOf(const QCommandLineParser& parser, const OptionSpec& option)
{
    return option.takesArgument ? parser.positionalArguments().value(0)
                                : parser.value(option.names.constLast());
}

// Runs the readers of the options given, in the table's order; `only` limits them to the
// options that go only with it.
QString readValues(const QCommandLineParser& parser, Request* request, const QString& only = {})
{
    // Readers run in the order of the table, not of the command line, so a reader may rely on what
    // an earlier entry stored.
    for (const OptionSpec& option : CommandLineOptions()) {
        if (!option.read || !parser.isSet(option.names.constLast()) ||
            (!only.isEmpty() && !option.goesOnlyWith.contains(only))) {
            continue;
        }
        if (QString problem = option.read(valueOf(parser, option), *request); !problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

// No stray arguments and no option twice.
QString checkArguments(const QCommandLineParser& parser)
{
    // One argument is allowed when an option that takes it is given, otherwise none.
    const auto& options = CommandLineOptions();
    const qsizetype allowed =
        std::any_of(options.begin(), options.end(),
                    [&](const OptionSpec& option) {
                        return option.takesArgument && parser.isSet(option.names.constLast());
                    })
            ? 1
            : 0;
    if (parser.positionalArguments().size() > allowed) {
        // Indexes the first argument too many: with one allowed and two given, at(1) is the
        // second.
        return QStringLiteral("unexpected argument '%1'")
            .arg(parser.positionalArguments().at(allowed));
    }
    // The parser lists a name once for each time it was found, so a count above one means a
    // repeat.
    const QStringList given = parser.optionNames();
    for (const QString& name : given) {
        if (given.count(name) > 1) {
            return QStringLiteral("--%1 is given more than once").arg(name);
        }
    }
    return {};
}

// The options that choose a mode, in the order of their modes.
std::vector<const OptionSpec*> modeOptions()
{
    std::vector<const OptionSpec*> modes;
    for (const OptionSpec& option : CommandLineOptions()) {
        // Help and version are left out because readRequest() has answered them by the time a mode
        // is looked for.
        if (option.mode && *option.mode != Mode::Help && *option.mode != Mode::Version) {
            modes.push_back(&option);
        }
    }
    // Sorts by the order of the Mode enumeration, which fixes the order of names in messages.
    // Options sharing a mode keep their order in the table.
    std::stable_sort(modes.begin(), modes.end(),
                     [](const OptionSpec* a, const OptionSpec* b) { return *a->mode < *b->mode; });
    return modes;
}

// Exactly one of the modes.
QString readMode(const QCommandLineParser& parser, Request* request)
{
    const OptionSpec* chosen = nullptr;
    QStringList names;
    for (const OptionSpec* option : modeOptions()) {
        // Collected before the option is tested, so the "give one of" message names every mode
        // option, including those skipped here.
        names << option->names.constLast();
        // An option given along with one of its companions refines that one's mode, so it neither
        // chooses a mode nor counts as a second one.
        if (!parser.isSet(names.constLast()) || anySet(parser, option->companionOf)) {
            continue;
        }
        // The names in this message follow the order of the modes, whichever was typed first.
        if (chosen) {
            return QStringLiteral("%1 and %2 cannot be used together")
                .arg(dashed(*chosen), dashed(*option));
        }
        chosen = option;
        request->mode = *option->mode;
    }
    if (!chosen) {
        return QStringLiteral("give one of ") + alternatives(names);
    }
    return {};
}

// What each option given cannot be used with, goes only with and needs.
QString checkCompanions(const QCommandLineParser& parser)
{
    for (const OptionSpec& option : CommandLineOptions()) {
        if (!parser.isSet(option.names.constLast())) {
            continue;
        }
        for (const QString& other : option.cannotGoWith) {
            if (parser.isSet(other)) {
                const QString problem = QStringLiteral("%1 and --%2 cannot be used together")
                                            .arg(dashed(option), other);
                return option.conflictReason.isEmpty()
                           ? problem
                           : problem + QStringLiteral(": ") + option.conflictReason;
            }
        }
        // One of the listed options is enough here, whereas `needs` below asks for all of them.
        if (!option.goesOnlyWith.isEmpty() && !anySet(parser, option.goesOnlyWith)) {
            return QStringLiteral("%1 goes only with %2")
                .arg(dashed(option), alternatives(option.goesOnlyWith));
        }
        // Lifts just the `needs` of this option; its conflicts and companions have been checked
        // above.
        if (!option.needsUnless.isEmpty() && parser.isSet(option.needsUnless)) {
            continue;
        }
        for (const QString& needed : option.needs) {
            if (!parser.isSet(needed)) {
                return QStringLiteral("%1 needs --%2").arg(dashed(option), needed);
            }
        }
    }
    return {};
}

// The date, time and AM or PM read together into the form the settings file keeps.
QString readEntry(Request* request)
{
    if (!request->hasEntry) {
        return {};
    }
    // Kept in a local because the reader gets a view of it, which must stay valid during the call.
    const std::string halfOfDay = request->halfOfDay.value_or(QString()).toStdString();
    const CommandLineEntry read = ReadCommandLineEntry(
        request->date.toStdString(), request->time.toStdString(),
        request->halfOfDay ? std::optional<std::string_view>(halfOfDay) : std::nullopt);
    // The two problems return before the request's fields are replaced, so the messages can quote
    // what the user typed.
    switch (read.problem) {
    case CommandLineEntry::Problem::None:
        break;
    case CommandLineEntry::Problem::BadHalfOfDay:
        return QStringLiteral("--ampm must be AM or PM, not '%1'").arg(*request->halfOfDay);
    case CommandLineEntry::Problem::Contradiction:
        return QStringLiteral("--time '%1' and --ampm %2 disagree")
            .arg(request->time, *request->halfOfDay);
    }
    // From here on the date and time are no longer the user's text but the form the settings file
    // keeps.
    request->date = QString::fromStdString(read.entry.date);
    request->time = QString::fromStdString(read.entry.time);
    request->amPm = read.entry.amPm;
    return {};
}

QString readRequest(const QCommandLineParser& parser, Request* request)
{
    // Checked before help and version, so a window option together with --help is still a problem.
    for (const QCommandLineOption& option : ToolkitOptions()) {
        if (parser.isSet(option)) {
            return QStringLiteral("-%1 is for the window and goes with no other options")
                .arg(option.names().constFirst());
        }
    }
    // --help and --version are answered whatever else is given.
    for (const OptionSpec& option : CommandLineOptions()) {
        // If both are given, the one earlier in the table is answered. Stray arguments, repeats
        // and conflicts are not looked at on this path.
        if (option.mode && (*option.mode == Mode::Help || *option.mode == Mode::Version) &&
            parser.isSet(option.names.constLast())) {
            request->mode = *option.mode;
            // Reads just the options that go with the one answered; others are ignored, so a bad
            // value in them cannot keep the user from the answer.
            return readValues(parser, request, option.names.constLast());
        }
    }
    // The default goes in before the readers run, so that an option naming another file can
    // replace it.
    request->harmonics = QString::fromUtf8(tides::Harmonics::kDefaultPath.data(),
                                           tides::Harmonics::kDefaultPath.size());
    // Each step relies on the ones before it: the readers on the mode, for one.
    QString problem = checkArguments(parser);
    if (problem.isEmpty()) {
        problem = readMode(parser, request);
    }
    if (problem.isEmpty()) {
        problem = checkCompanions(parser);
    }
    if (problem.isEmpty()) {
        problem = readValues(parser, request);
    }
    if (problem.isEmpty()) {
        problem = readEntry(request);
    }
    return problem;
}

} // namespace

QString ReadRequest(const QStringList& arguments, Request* request)
{
    QCommandLineParser parser;
    setUp(parser);
    // The parser takes the first argument for the program's name.
    if (!parser.parse(arguments.isEmpty() ? QStringList{QStringLiteral("ebbmark")} : arguments)) {
        // Unknown options and missing values end here, before --help is looked for. parse()
        // reports them to the caller, where process() would end the program.
        return parser.errorText();
    }
    return readRequest(parser, request);
}

// Uses a parser of its own and parses nothing, so the text does not depend on what was given.
QString HelpText()
{
    QCommandLineParser parser;
    setUp(parser);
    return parser.helpText();
}
