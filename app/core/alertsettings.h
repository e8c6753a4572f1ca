#pragma once

class CProfile;

// The reminders before high and low water, and whether the indicator stays in the status area.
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

// Keys RemindHigh, RemindLow, RemindMinutes and KeepInStatusArea of section "Ondavel", from one
// reading of the file; missing keys give the defaults, minutes out of range are brought into it.
AlertSettings LoadAlertSettings(const CProfile& profile);

// All four keys in one replacement of the file, or (false) none; the profile's errorString()
// says why.
bool StoreAlertSettings(CProfile& profile, const AlertSettings& settings);
