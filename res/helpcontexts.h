#pragma once

#include <span>
#include <string_view>

// Help contexts, numbered as the help commands hand them over; the help page keys its topics
// by them.
inline constexpr int kHelpContextCommand = 0x10000;  // + command id: a menu item
inline constexpr int kHelpContextResource = 0x20000; // + resource id: the window or a dialog
inline constexpr int kHelpContextPrompt = 0x30000;   // + string id: a message box showing it

// The anchor of the help page's topic for one help context.
struct HelpTopic {
    int context;
    std::string_view anchor;
};

// Every context that has a topic of its own.
std::span<const HelpTopic> HelpTopics();

// The anchor of the page's index, which also answers a context without a topic.
inline constexpr std::string_view kHelpIndexAnchor = "index";

// The anchor that answers a help context; the page's index for a context without a topic.
std::string_view HelpAnchor(int context);
