#pragma once

#include <string>

// The program lives in libraries that the executable loads: the command line on Qt Core
// alone, which loads in turn what needs more of Qt only for that: the window (Qt Widgets) or
// the pictures (Qt Gui), and the window the location service (Qt Positioning) when it is asked.
// Each program library's entry is a whole program's main().
extern "C" {
int ebbmark_command_line_main(int argc, char* argv[]);
int ebbmark_window_main(int argc, char* argv[]);
int ebbmark_picture_main(int argc, char* argv[]);
}

enum class ProgramLibrary { CommandLine, Window, Picture };

// Loads the library and runs its entry. A library that cannot be loaded is reported on
// standard error, with status 1.
int RunProgramLibrary(ProgramLibrary library, int argc, char* argv[]);

// The function `entry` of the library `file`, found and loaded as the program's libraries are;
// null, with why in `problem`, when it cannot be.
void* ProgramLibraryEntry(const char* file, const char* entry, std::string& problem);
