#include "menus.h"

#include "commands.h"
#include "resource.h"

#include <array>
#include <cstddef>
#include <utility>

namespace
{

constexpr bool StandsIn(const Command& command, unsigned bar, MenuPlace place)
{
    return (command.bars & bar) != 0 && command.place == place;
}

constexpr std::size_t CountItems(unsigned bar, MenuPlace place)
{
    std::size_t count = 0;
    for (const Command& command : kCommands) {
        if (StandsIn(command, bar, place)) {
            count += command.separatorBefore && count > 0 ? 2 : 1;
        }
    }
    return count;
}

// The commands of one bar that stand in one place, in the rows' order.
template <unsigned bar, MenuPlace place> constexpr auto MakeItems()
{
    std::array<MenuItem, CountItems(bar, place)> items{};
    std::size_t count = 0;
    for (const Command& command : kCommands) {
        if (!StandsIn(command, bar, place)) {
            continue;
        }
        if (command.separatorBefore && count > 0) {
            items[count++] = {MenuItemKind::Separator, {}, 0};
        }
        items[count++] = {MenuItemKind::Command, TextOnBar(command, bar), command.id};
    }
    return items;
}

template <unsigned bar, MenuPlace place> constexpr auto popupItems = MakeItems<bar, place>();

template <unsigned bar, std::size_t... popup> constexpr auto MakeBar(std::index_sequence<popup...>)
{
    constexpr auto commands = MakeItems<bar, MenuPlace::Bar>();
    std::array<MenuItem, commands.size() + sizeof...(popup)> items{};
    std::size_t count = 0;
    for (const MenuItem& item : commands) {
        items[count++] = item;
    }
    ((items[count++] = {MenuItemKind::Popup, kMenuPopups[popup].text, 0,
                        popupItems<bar, kMenuPopups[popup].place>}),
     ...);
    return items;
}

template <unsigned bar>
constexpr auto barItems = MakeBar<bar>(std::make_index_sequence<std::size(kMenuPopups)>());

constexpr std::size_t CountKeys()
{
    std::size_t count = 0;
    for (const Command& command : kCommands) {
        count += command.key.key != 0 ? 1 : 0;
    }
    return count;
}

// The keys in the rows' order, the last entry marked as the table's end.
constexpr auto MakeAccelerators()
{
    std::array<Accelerator, CountKeys()> table{};
    std::size_t count = 0;
    for (const Command& command : kCommands) {
        if (command.key.key != 0) {
            table[count++] = {static_cast<std::uint8_t>(FVIRTKEY | command.key.modifiers),
                              command.key.key, static_cast<std::uint16_t>(command.id)};
        }
    }
    table.back().flags |= kAcceleratorLastEntry;
    return table;
}

constexpr auto mainAccelerators = MakeAccelerators();

} // namespace

std::span<const MenuItem> LoadMenu(int id)
{
    switch (id) {
    case IDR_MAINFRAME:
        return barItems<kOnMainBar>;
    case IDR_PREDICT_MENU:
        return barItems<kOnPredictBar>;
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
