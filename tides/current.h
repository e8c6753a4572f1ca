#pragma once

#include "tides/station.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tides
{

struct CurrentConstants;

// Whether a record's unit is a current's: "knots", or "knots^2" for a hydraulic current.
bool isCurrentUnit(std::string_view units);

enum class CurrentEventType {
    SlackBeforeFlood,
    SlackBeforeEbb,
    MaxFlood,
    MaxEbb,
    // Where the current does not turn between two floods (or ebbs), the weaker one.
    MinFlood,
    MinEbb,
};

struct CurrentEvent {
    Instant time;
    CurrentEventType type = CurrentEventType::MaxFlood;
    double knots = 0;             // along the flood axis, flood positive; 0 at slack
    std::optional<int> direction; // degrees true: the flood's or the ebb's; none at slack
};

bool isSlack(CurrentEventType type);

// A current station's prediction: the speed along its flood axis, and its slacks and maxima.
// Copies share their constants.
class CurrentStation
{
public:
    CurrentStation(StationInfo info, const CurrentConstants& constants);

    const StationInfo& info() const;
    bool hydraulic() const;
    std::optional<int> floodDirection() const;
    std::optional<int> ebbDirection() const;
    // One component of a rotary current, whose name says so: its speeds lie along one axis and
    // it neither floods nor ebbs.
    bool rotaryComponent() const;
    // The depth in feet the name gives, "(Depth 46.8ft)".
    std::optional<double> depthFeet() const;

    bool covers(Instant from, Instant to) const;
    std::string yearsCovered() const;

    // In knots, flood positive. Both throw HarmonicsError outside the years covered.
    double speed(Instant time) const;
    // Every slack, maximum and minimum in [from, to), in time order.
    std::vector<CurrentEvent> events(Instant from, Instant to) const;

    struct Model;

private:
    std::shared_ptr<const Model> m_model;
};

// The depth in feet a current station's name gives, "(Depth 46.8ft)".
std::optional<double> depthOfCurrent(std::string_view name);
// Whether a name says its record is one component of a rotary current.
bool namesRotaryComponent(std::string_view name);

} // namespace tides
