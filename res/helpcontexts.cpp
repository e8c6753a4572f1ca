#include "helpcontexts.h"

#include "commands.h"
#include "resource.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace
{

// The topics of the windows and the message boxes; the commands' come from their rows.
constexpr HelpTopic otherTopics[] = {
    {kHelpContextResource + IDR_MAINFRAME, "window"},
    {kHelpContextResource + IDD_ABOUTBOX, "about"},
    {kHelpContextResource + IDD_SET_HIGH_TIDE, "set-high-tide"},
    {kHelpContextResource + IDD_PREDICT, "predict"},
    {kHelpContextResource + IDD_STATION, "station-dialog"},
    {kHelpContextResource + IDD_PREFERENCES, "preferences"},
    {kHelpContextResource + IDD_TIDES, "tides"},
    {kHelpContextPrompt + IDS_ORDER_ERROR, "order-notice"},
    {kHelpContextPrompt + IDS_INVALID_DATE, "invalid-notice"},
    {kHelpContextPrompt + AFX_IDP_PARSE_STRING_SIZE, "place-limit"},
    {kHelpContextPrompt + IDS_ONE_LINE, "one-line"},
    {kHelpContextPrompt + AFX_IDP_FAILED_TO_CREATE_DOC, "problems"},
    {kHelpContextPrompt + AFX_IDP_FAILED_TO_LAUNCH_HELP, "problems"},
    {kHelpContextPrompt + AFX_IDP_FAILED_TO_WRITE_FILE, "problems"},
};

constexpr std::size_t CountCommandTopics()
{
    return static_cast<std::size_t>(
        std::count_if(std::begin(kCommands), std::end(kCommands),
                      [](const Command& command) { return !command.helpAnchor.empty(); }));
}

constexpr auto MakeHelpTopics()
{
    std::array<HelpTopic, CountCommandTopics() + std::size(otherTopics)> topics{};
    std::size_t count = 0;
    for (const Command& command : kCommands) {
        if (!command.helpAnchor.empty()) {
            topics[count++] = {kHelpContextCommand + command.id, command.helpAnchor};
        }
    }
    for (const HelpTopic& topic : otherTopics) {
        topics[count++] = topic;
    }
    return topics;
}

constexpr auto helpTopics = MakeHelpTopics();

} // namespace

std::span<const HelpTopic> HelpTopics()
{
    return helpTopics;
}

std::string_view HelpAnchor(int context)
{
    // The first match wins, so a second entry for the same context would have no effect.
    const auto* topic =
        std::find_if(std::begin(helpTopics), std::end(helpTopics),
                     [context](const HelpTopic& t) { return t.context == context; });
    return topic == std::end(helpTopics) ? kHelpIndexAnchor : topic->anchor;
}
