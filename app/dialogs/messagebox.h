#pragma once

#include <functional>
#include <string_view>

// Message box styles: one OK button and the icon chosen here.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONMASK = 0xF0;

// Shows a modal message box with the application title "Ondavel" as caption and one OK
// button, owned by the open dialog if there is one, else by the main window, and returns
// IDOK once it is closed. A nonzero idHelp, a string id, gives the box its help context.
int AfxMessageBox(std::string_view text, unsigned type = MB_OK, int idHelp = 0);
// The same with the text of a string id, which is also the help id.
int AfxMessageBox(int idPrompt, unsigned type = MB_OK);

// Sounds the system's warning beep for a message box style.
void MessageBeep(unsigned type);
// Replaces what MessageBeep does; returns the previous beeper.
using MessageBeeper = std::function<void(unsigned type)>;
MessageBeeper SetMessageBeeper(MessageBeeper beeper);
