/*
 * Turns a numeric help context into the anchor of a topic on the help page. A context is the base
 * of its kind plus an identifier from resource.h; the bases lie 0x10000 apart and the identifiers
 * used here are all below that, so a command, a resource and a string with the same number get
 * different contexts. HelpTopics hands out the table, and HelpAnchor searches it.
 */
#include "helpcontexts.h"

#include "resource.h"

#include <algorithm>

namespace
{

// Several contexts may share an anchor: 0x1006E (command 110) and 0x20066 (dialog 102) both lead
// to "predict".
constexpr HelpTopic helpTopics[] = {
    {kHelpContextCommand + ID_SET_HIGH_TIDE, "set-high-tide"},
    {kHelpContextCommand + ID_PREDICT, "predict"},
    {kHelpContextCommand + ID_RESET, "reset"},
    {kHelpContextCommand + ID_STATION, "station-dialog"},
    {kHelpContextCommand + ID_TIDES, "tides"},
    {kHelpContextCommand + ID_HELP_INDEX, kHelpIndexAnchor},
    {kHelpContextCommand + ID_HELP_USING, "using-help"},
    {kHelpContextCommand + ID_APP_ABOUT, "about"},
    {kHelpContextCommand + ID_PREFERENCES, "preferences"},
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
