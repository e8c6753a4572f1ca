#include "app/core/programlibrary.h"

// The executable is only a loader, so that each library it loads (the command line on Qt
// Core, then perhaps the window or the pictures) finds its symbols after a search of a few
// system libraries, not of every library Qt Core brings.
int main(int argc, char* argv[])
{
    return RunProgramLibrary(ProgramLibrary::CommandLine, argc, argv);
}
