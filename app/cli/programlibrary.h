#pragma once

// The executable holds the headless command line on Qt Core alone; what needs more of Qt
// lives in a library of its own that the executable loads only for that: the window (Qt
// Widgets) and the pictures (Qt Gui). Each library's entry is a whole program's main().
extern "C" {
int ebbmark_window_main(int argc, char* argv[]);
int ebbmark_picture_main(int argc, char* argv[]);
}

enum class ProgramLibrary { Window, Picture };

// Loads the library and runs its entry. A library that cannot be loaded is reported on
// standard error, with status 1.
int RunProgramLibrary(ProgramLibrary library, int argc, char* argv[]);
