#pragma once

#include "menus.h"
#include "resource.h"

#include <cstdint>
#include <span>
#include <string_view>

// The program's commands, one row each: where it stands on the two menu bars, its key, its
// item in the status area's menu and its help topic. The menus, the accelerator table, the
// indicator's menu and the commands' help contexts are all made from these rows; the window
// adds the handler of each id.

// The bars a command stands on.
inline constexpr unsigned kOnNoBar = 0;
inline constexpr unsigned kOnMainBar = 1;    // menu 2, while the clock shows the present
inline constexpr unsigned kOnPredictBar = 2; // menu 103, while a prediction is shown
inline constexpr unsigned kOnBothBars = kOnMainBar | kOnPredictBar;

// Where on a bar: on the bar itself, chosen at once, or in one of its two popups.
enum class MenuPlace : std::uint8_t { Bar, ClockPopup, HelpPopup };

// The popups in the order they stand after the bar's own items. The Clock popup holds what
// was added beside the original commands, so that one row of the bar fits the window at its
// smallest; Help stands at the right-hand end.
struct MenuPopup {
    MenuPlace place;
    std::string_view text;
};
inline constexpr MenuPopup kMenuPopups[] = {
    {MenuPlace::ClockPopup, "&Clock"},
    {MenuPlace::HelpPopup, "\b&Help"},
};

// How the status area's menu runs a command: not at all, with the window brought to the front
// first (a command that opens a dialog on it), or as it is.
enum class StatusMenuUse : std::uint8_t { None, OverTheWindow, AsItIs };

// A key as the accelerator table binds it: FSHIFT, FCONTROL and FALT, and a virtual-key code
// (VK_F1 and on for the function keys, the upper-case letter for a letter); 0 for none.
struct CommandKey {
    std::uint8_t modifiers = 0;
    std::uint16_t key = 0;
};

struct Command {
    int id;
    // On the bars; the prediction bar's text where it reads otherwise.
    std::string_view text = {};
    std::string_view predictBarText = {};
    unsigned bars = kOnNoBar;
    MenuPlace place = MenuPlace::Bar;
    // A separator before it in its popup and in the status area's menu.
    bool separatorBefore = false;
    CommandKey key = {};
    // Its item in the status area's menu.
    std::string_view statusText = {};
    StatusMenuUse status = StatusMenuUse::None;
    // The help page's topic for the item; empty for a command on no menu.
    std::string_view helpAnchor = {};
};

// In the order of the menus and the status area's menu. The accelerator table takes the keys
// in this order too, so F1 stays its last entry.
inline constexpr Command kCommands[] = {
    // "Set" carries five blanks and no mnemonic on purpose: the item is that wide.
    {.id = ID_SET_HIGH_TIDE, .text = "Set     ", .bars = kOnMainBar, .helpAnchor = "set-high-tide"},
    {.id = ID_RESET, .text = "&Reset", .bars = kOnPredictBar, .helpAnchor = "reset"},
    {.id = ID_PREDICT,
     .text = "&Predict",
     .bars = kOnBothBars,
     .statusText = "Predict...",
     .status = StatusMenuUse::OverTheWindow,
     .helpAnchor = "predict"},
    {.id = ID_STATION,
     .text = "&Station...",
     .bars = kOnMainBar,
     .place = MenuPlace::ClockPopup,
     .statusText = "Station...",
     .status = StatusMenuUse::OverTheWindow,
     .helpAnchor = "station-dialog"},
    {.id = ID_TIDES,
     .text = "&Tides...",
     .bars = kOnBothBars,
     .place = MenuPlace::ClockPopup,
     .key = {FCONTROL, 'T'},
     .statusText = "Tides...",
     .status = StatusMenuUse::OverTheWindow,
     .helpAnchor = "tides"},
    {.id = ID_PREFERENCES,
     .text = "Pre&ferences...",
     .bars = kOnBothBars,
     .place = MenuPlace::ClockPopup,
     .statusText = "Preferences...",
     .status = StatusMenuUse::OverTheWindow,
     .helpAnchor = "preferences"},
    // Whatever dialog is open, and also when the window is kept in the status area.
    {.id = ID_APP_EXIT,
     .text = "&Quit",
     .bars = kOnBothBars,
     .place = MenuPlace::ClockPopup,
     .separatorBefore = true,
     .key = {FCONTROL, 'Q'},
     .statusText = "Quit",
     .status = StatusMenuUse::AsItIs,
     .helpAnchor = "quit"},
    {.id = ID_HELP_INDEX,
     .text = "&Index",
     .bars = kOnBothBars,
     .place = MenuPlace::HelpPopup,
     .helpAnchor = "index"},
    {.id = ID_HELP_USING,
     .text = "&Using Help",
     .bars = kOnBothBars,
     .place = MenuPlace::HelpPopup,
     .helpAnchor = "using-help"},
    {.id = ID_APP_ABOUT,
     .text = "&About Ondavel..",
     .predictBarText = "&About Ondavel",
     .bars = kOnBothBars,
     .place = MenuPlace::HelpPopup,
     .separatorBefore = true,
     .helpAnchor = "about"},
    {.id = ID_CONTEXT_HELP, .key = {FSHIFT, VK_F1}},
    {.id = ID_HELP, .key = {0, VK_F1}},
    // Sent when nothing in front has a help context of its own.
    {.id = ID_DEFAULT_HELP},
};

// The row of command id, nullptr for none.
constexpr const Command* FindCommand(int id)
{
    for (const Command& command : kCommands) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

// The text of a command on the bar `bar` (kOnMainBar or kOnPredictBar).
constexpr std::string_view TextOnBar(const Command& command, unsigned bar)
{
    return bar == kOnPredictBar && !command.predictBarText.empty() ? command.predictBarText
                                                                   : command.text;
}
