#include "dialogs.h"

#include "resource.h"

namespace
{

constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t kEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr std::uint32_t kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr std::uint32_t kDefaultButton = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr std::uint32_t kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
// Each radio button starts its own group, so the dialogs keep the pair in step themselves.
constexpr std::uint32_t kRadioTabStop = kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;

// No title bar and no system menu: the entry dialogs cannot be moved.
constexpr std::uint32_t kEntryFrame = WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;

constexpr DialogControl aboutControls[] = {
    {ControlClass::Static, IDC_STATIC, {}, {11, 17, 18, 20}, kChild | SS_ICON, IDR_MAINFRAME},
    {ControlClass::Static, IDC_STATIC, "Ondavel Version 1.5", {40, 10, 70, 8}, kLabel},
    {ControlClass::Button, IDOK, "OK", {123, 17, 32, 14}, kDefaultButton | WS_GROUP},
};

constexpr DialogControl setHighTideControls[] = {
    {ControlClass::Edit, IDC_PLACE, {}, {30, 26, 79, 12}, kEdit},
    {ControlClass::Edit, IDC_DATE, {}, {30, 43, 46, 12}, kEdit},
    {ControlClass::Edit, IDC_TIME, {}, {30, 62, 27, 12}, kEdit},
    {ControlClass::Button, IDC_AM, "AM", {61, 59, 26, 9}, kRadioTabStop},
    {ControlClass::Button, IDC_PM, "PM", {61, 69, 26, 10}, kRadioTabStop},
    {ControlClass::Button, IDOK, "OK", {23, 89, 29, 14}, kDefaultButton},
    {ControlClass::Button, IDCANCEL, "Cancel", {64, 89, 29, 14}, kButton},
    {ControlClass::Static, IDC_STATIC, "SET HIGH TIDE", {33, 5, 50, 12}, kLabel},
    {ControlClass::Static, IDC_STATIC, "Place:", {7, 27, 23, 10}, kLabel},
    {ControlClass::Static, IDC_STATIC, "Date:", {7, 44, 20, 11}, kLabel},
    {ControlClass::Static, IDC_STATIC, "Time:", {7, 62, 22, 12}, kLabel},
};

constexpr DialogControl predictControls[] = {
    {ControlClass::Edit, IDC_DATE, {}, {30, 22, 47, 12}, kEdit},
    {ControlClass::Edit, IDC_TIME, {}, {30, 41, 27, 12}, kEdit},
    // Tab stops, as in Set High Tide: the keyboard reaches PM too.
    {ControlClass::Button, IDC_AM, "AM", {61, 38, 26, 9}, kRadioTabStop},
    {ControlClass::Button, IDC_PM, "PM", {61, 48, 26, 10}, kRadioTabStop},
    {ControlClass::Button, IDOK, "OK", {13, 65, 29, 14}, kDefaultButton},
    {ControlClass::Button, IDCANCEL, "Cancel", {54, 65, 29, 14}, kButton},
    {ControlClass::Static, IDC_STATIC, "PREDICT TIDE", {24, 5, 50, 12}, kLabel},
    {ControlClass::Static, IDC_STATIC, "Date:", {7, 23, 20, 11}, kLabel},
    {ControlClass::Static, IDC_STATIC, "Time:", {7, 41, 22, 12}, kLabel},
};

constexpr DialogTemplate aboutBox = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {0, 15, 163, 56},
    "About Ondavel",
    "MS Sans Serif",
    8,
    aboutControls,
};

constexpr DialogTemplate setHighTide = {
    kEntryFrame, {0, 0, 116, 108}, {}, "MS Sans Serif", 8, setHighTideControls,
};

constexpr DialogTemplate predict = {
    kEntryFrame, {0, 0, 100, 86}, {}, "MS Sans Serif", 8, predictControls,
};

} // namespace

const DialogTemplate* LoadDialogTemplate(int id)
{
    switch (id) {
    case IDD_ABOUTBOX:
        return &aboutBox;
    case IDD_SET_HIGH_TIDE:
        return &setHighTide;
    case IDD_PREDICT:
        return &predict;
    default:
        return nullptr;
    }
}
