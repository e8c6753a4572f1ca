#pragma once

#include "platform/profile.h"

#include <string>
#include <utility>
#include <vector>

// The reminders before high and low water, and whether the indicator stays in the status area:
// part of the preferences (app/core/preferences), keys RemindHigh, RemindLow, RemindMinutes
// and KeepInStatusArea of their section.
struct AlertSettings {
    static constexpr int kMinMinutes = 5;
    static constexpr int kMaxMinutes = 240;
    static constexpr int kDefaultMinutes = 30;

    bool beforeHigh = false;
    bool beforeLow = false;
    int minutes = kDefaultMinutes; // how long before the tide, kMinMinutes to kMaxMinutes
    bool keepInStatusArea = false;

    bool any() const { return beforeHigh || beforeLow; }
    bool operator==(const AlertSettings&) const = default;
};

// From one reading of the file; missing keys give the defaults, minutes out of range are
// brought into it.
AlertSettings ReadAlertSettings(const CProfile::CSnapshot& file, std::string_view section);
// The keys and their values to store, in order.
std::vector<std::pair<std::string, std::string>> AlertSettingsValues(const AlertSettings& settings);
