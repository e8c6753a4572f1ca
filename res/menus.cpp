/*
 * Holds the menu bars and the accelerator table as constant arrays and hands them out as spans by
 * resource id. The spans view static storage, so callers may keep them. A popup entry points at an
 * array of its own, which has to be declared before the bar that uses it.
 */
#include "menus.h"

#include "resource.h"

namespace
{

constexpr MenuItem helpItemsMain[] = {
    {MenuItemKind::Command, "&Index", ID_HELP_INDEX},
    {MenuItemKind::Command, "&Using Help", ID_HELP_USING},
    {MenuItemKind::Separator, {}, 0},
    {MenuItemKind::Command, "&About Ondavel..", ID_APP_ABOUT},
};

// A separate array from helpItemsMain because the About text differs; a new help item has to go
// into both.
constexpr MenuItem helpItemsPredict[] = {
    {MenuItemKind::Command, "&Index", ID_HELP_INDEX},
    {MenuItemKind::Command, "&Using Help", ID_HELP_USING},
    {MenuItemKind::Separator, {}, 0},
    {MenuItemKind::Command, "&About Ondavel", ID_APP_ABOUT},
};

// "Set" carries five blanks and no mnemonic on purpose: the item is that wide.
constexpr MenuItem mainMenu[] = {
    {MenuItemKind::Command, "Set     ", ID_SET_HIGH_TIDE},
    {MenuItemKind::Command, "&Predict", ID_PREDICT},
    {MenuItemKind::Command, "&Station...", ID_STATION},
    {MenuItemKind::Command, "&Tides...", ID_TIDES},
    {MenuItemKind::Command, kPreferencesItemText, ID_PREFERENCES},
    {MenuItemKind::Popup, "\b&Help", 0, helpItemsMain},
};

constexpr MenuItem predictMenu[] = {
    {MenuItemKind::Command, "&Reset", ID_RESET},
    {MenuItemKind::Command, "&Predict", ID_PREDICT},
    {MenuItemKind::Command, "&Tides...", ID_TIDES},
    {MenuItemKind::Command, kPreferencesItemText, ID_PREFERENCES},
    {MenuItemKind::Popup, "\b&Help", 0, helpItemsPredict},
};

// Shift+F1 and plain F1 are told apart by FSHIFT. The last entry carries kAcceleratorLastEntry, so
// an entry added behind it must take that bit over.
constexpr Accelerator mainAccelerators[] = {
    {FVIRTKEY | FSHIFT, VK_F1, ID_CONTEXT_HELP},
    {FVIRTKEY | kAcceleratorLastEntry, VK_F1, ID_HELP},
};

} // namespace

std::span<const MenuItem> LoadMenu(int id)
{
    switch (id) {
    case IDR_MAINFRAME:
        return mainMenu;
    case IDR_PREDICT_MENU:
        return predictMenu;
    default:
        return {};
    }
}

std::span<const Accelerator> LoadAccelerators(int id)
{
    if (id == IDR_MAINFRAME) {
        return mainAccelerators;
    }
    return {};
}
