/*
 * Lists Qt's own command-line options and tests whether an argument list holds nothing beyond
 * them, by running it through a separate parser.
 */
#include "app/cli/toolkitoptions.h"

#include <QCommandLineParser>

QList<QCommandLineOption> ToolkitOptions()
{
    // X11's -display and -geometry included; the window runs there.
    static const char* const withValue[] = {
        "platform",    "platformpluginpath", "platformtheme",
        "plugin",      "qmljsdebugger",      "qwindowgeometry",
        "qwindowicon", "qwindowtitle",       "session",
        "style",       "stylesheet",         "display",
        "geometry",
    };
    // These take no value; in the table above, a name claims the argument after it.
    static const char* const switches[] = {"reverse", "widgetcount"};

    QList<QCommandLineOption> options;
    for (const char* name : withValue) {
        options.append(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    }
    for (const char* name : switches) {
        options.append(QCommandLineOption(QString::fromLatin1(name)));
    }
    for (QCommandLineOption& option : options) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
    }
    return options;
}

bool OnlyToolkitOptions(const QStringList& arguments)
{
    // The first entry is the program's name, so there is nothing to parse yet.
    if (arguments.size() < 2) {
        return true;
    }
    QCommandLineParser parser;
    // By default "-style" would be split into the one-letter options s, t, y, l and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(ToolkitOptions());
    return parser.parse(arguments) && parser.positionalArguments().isEmpty();
}
