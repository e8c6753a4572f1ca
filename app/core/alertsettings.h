#pragma once

// The reminders before high and low water, and whether the indicator stays in the status area:
// part of the preferences (app/core/preferences), keys RemindHigh, RemindLow, RemindMinutes,
// KeepInStatusArea, RemindSlack and RemindLevel... of their section (app/core/settings).
struct AlertSettings {
    static constexpr int kMinMinutes = 5;
    static constexpr int kMaxMinutes = 240;
    static constexpr int kDefaultMinutes = 30;
    static constexpr double kMaxLevelMetres = 30;

    bool beforeHigh = false;
    bool beforeLow = false;
    int minutes = kDefaultMinutes; // how long before the tide, kMinMinutes to kMaxMinutes
    bool keepInStatusArea = false;
    // Before slack water at the current station the tide window showed last, as many minutes.
    bool beforeSlack = false;
    // Before the water at the followed station falls below (or rises above) a level, in metres
    // above its chart datum, as many minutes; the one-tide model has no heights for it.
    bool beforeLevel = false;
    double levelMetres = 0;
    bool levelAbove = false;

    bool any() const { return beforeHigh || beforeLow; }
    bool operator==(const AlertSettings&) const = default;
};
