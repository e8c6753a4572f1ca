#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Style bits of dialog frames and controls as the templates state them.
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t DS_MODALFRAME = 0x80;
inline constexpr std::uint32_t DS_SETFONT = 0x40;
inline constexpr std::uint32_t ES_LEFT = 0x00;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x00;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x01;
inline constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x09;
inline constexpr std::uint32_t BS_TYPEMASK = 0x0F;
inline constexpr std::uint32_t SS_LEFT = 0x00;
inline constexpr std::uint32_t SS_ICON = 0x03;
inline constexpr std::uint32_t SS_TYPEMASK = 0x1F;

enum class ControlClass { Button, Edit, Static };

// A rectangle in dialog units: a quarter of the font's average character width across,
// an eighth of its height down.
struct DialogRect {
    int x;
    int y;
    int cx;
    int cy;
};

struct DialogControl {
    ControlClass controlClass;
    int id;
    std::string_view text;
    DialogRect rect;
    std::uint32_t style;
    int icon = 0; // the icon resource an SS_ICON static shows
};

struct DialogTemplate {
    std::uint32_t style;
    DialogRect rect; // position from the owner's client area, size of the client area
    std::string_view caption;
    std::string_view fontName;
    int fontPointSize;
    std::span<const DialogControl> controls; // in template order, which is the tab order
};

// The template of dialog id, or nullptr for an id that has none.
const DialogTemplate* LoadDialogTemplate(int id);
