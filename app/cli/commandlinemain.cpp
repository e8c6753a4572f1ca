// The program as the executable starts it: the window, a picture or another headless mode.

#include "app/cli/commandline.h"
#include "app/cli/toolkitoptions.h"
#include "app/core/programlibrary.h"
#include "platform/regularfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace
{

// Whether the toolkit has somewhere to open the window: a platform named on the command line
// or in the environment, or a display to connect to. Without one it would abort.
bool hasWindowPlatform(const QStringList& arguments)
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            return true;
        }
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(ToolkitOptions());
    parser.parse(arguments);
    return parser.isSet(QStringLiteral("platform")) || parser.isSet(QStringLiteral("display"));
}

} // namespace

int ebbmark_command_line_main(int argc, char* argv[])
{
    ReserveStandardDescriptors();
    // A write past the file-size limit then fails as a full disk does, and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    const QStringList arguments = ProgramArguments(argc, argv);
    // With no arguments, or only the toolkit's own, EBBMARK is the window program; with any
    // other, a command line for scripts.
    if (OnlyToolkitOptions(arguments)) {
        if (!hasWindowPlatform(arguments)) {
            std::fputs("ebbmark: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY); "
                       "the command line works without one, see --help\n",
                       stderr);
            return 1;
        }
        return RunProgramLibrary(ProgramLibrary::Window, argc, argv);
    }
    if (WantsPicture(arguments)) {
        return RunProgramLibrary(ProgramLibrary::Picture, argc, argv);
    }
    // The toolkit sees none of the arguments: they are all the command line's own.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QCoreApplication application(toolkitArgc, toolkitArgv);
    return RunCommandLineProgram(arguments, nullptr);
}
