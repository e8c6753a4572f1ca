#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The two menu bars and the accelerator table. In item texts "&" marks the next letter as
// the mnemonic; a popup whose text starts with kMenuRightJustify stands at the right-hand
// end of the bar, and that character is not shown.
inline constexpr char kMenuRightJustify = '\b';

enum class MenuItemKind { Command, Popup, Separator };

struct MenuItem {
    MenuItemKind kind;
    std::string_view text;
    int command = 0;                      // Command items only
    std::span<const MenuItem> items = {}; // Popups only
};

// The bar of menu id in order, empty for an id that has no menu; made from the rows of
// res/commands.h.
std::span<const MenuItem> LoadMenu(int id);

// Accelerator flag bits as the table stores them.
inline constexpr std::uint8_t FVIRTKEY = 0x01;
inline constexpr std::uint8_t FSHIFT = 0x04;
inline constexpr std::uint8_t FCONTROL = 0x08;
inline constexpr std::uint8_t FALT = 0x10;
inline constexpr std::uint8_t kAcceleratorLastEntry = 0x80;

inline constexpr std::uint16_t VK_F1 = 0x70;

struct Accelerator {
    std::uint8_t flags;
    std::uint16_t key;
    std::uint16_t command;
};

// The entries of accelerator table id in order, empty for an id that has none; the keys of
// the rows of res/commands.h.
std::span<const Accelerator> LoadAccelerators(int id);
