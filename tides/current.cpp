#include "tides/current.h"
#include "tides/referencemodel.h"
#include "tides/stationrecords.h"
#include "tides/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace tides
{

namespace
{

using std::chrono::seconds;

// Around a window, so that each slack in it has the maxima on both sides of it, even in a
// diurnal current.
constexpr seconds kMargin{30 * 3600};

bool isFlood(CurrentEventType type)
{
    return type == CurrentEventType::MaxFlood || type == CurrentEventType::MinFlood;
}

Instant instantOf(double seconds)
{
    return Instant{std::chrono::seconds{std::llround(seconds)}};
}

double secondsOf(Instant time)
{
    return static_cast<double>(time.time_since_epoch().count());
}

// Where the sum, monotonic between two turns at which it is `before` and `after` past
// `target`, crosses it: regula falsi in the Illinois way, to a second.
double slackBetween(const ReferenceModel& sum, double low, double before, double high, double after,
                    double target)
{
    double crossing = (low + high) / 2;
    for (int step = 0; step < 60 && high - low > 1; ++step) {
        const double next =
            before == after ? (low + high) / 2 : low + (high - low) * before / (before - after);
        const double value = sum.levelAt(next) - target;
        const bool settled = std::abs(next - crossing) < 0.5;
        crossing = next;
        if (settled || value == 0) {
            break;
        }
        if ((value < 0) == (before < 0)) {
            low = next;
            before = value;
            after /= 2;
        } else {
            high = next;
            after = value;
            before /= 2;
        }
    }
    return crossing;
}

} // namespace

bool isCurrentUnit(std::string_view units)
{
    return units == "knots" || units == "knots^2";
}

bool isSlack(CurrentEventType type)
{
    return type == CurrentEventType::SlackBeforeFlood || type == CurrentEventType::SlackBeforeEbb;
}

std::optional<double> depthOfCurrent(std::string_view name)
{
    constexpr std::string_view kDepth = "(Depth ";
    const std::size_t at = name.find(kDepth);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string rest(name.substr(at + kDepth.size()));
    char* end = nullptr;
    const double feet = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str() || std::string_view(end).substr(0, 3) != "ft)" ||
        !std::isfinite(feet) || feet < 0) {
        return std::nullopt;
    }
    return feet;
}

bool namesRotaryComponent(std::string_view name)
{
    const std::string folded = foldedText(name);
    return folded.find("rotary") != std::string::npos ||
           folded.find("component") != std::string::npos;
}

struct CurrentStation::Model {
    StationInfo info;
    bool hydraulic = false;
    double flow = 0; // a hydraulic current's mean flow, added after the square root
    std::optional<int> flood, ebb;
    std::shared_ptr<const ReferenceModel> harmonic;
    Station reference; // the same model, for the years it covers
    bool subordinate = false;
    Offsets offsets;
    std::optional<seconds> slackBeforeFlood, slackBeforeEbb;
    // A station given by offsets: its events around the last speed asked for.
    mutable std::vector<CurrentEvent> near;

    Model(StationInfo own, std::shared_ptr<ReferenceModel> sum)
        : info(std::move(own)), harmonic(sum), reference(std::move(sum))
    {
    }

    double knotsOf(double sum) const
    {
        return hydraulic ? std::copysign(std::sqrt(std::abs(sum)), sum) + flow : sum;
    }
    std::optional<int> directionOf(CurrentEventType type) const
    {
        if (isSlack(type)) {
            return std::nullopt;
        }
        return isFlood(type) ? flood : ebb;
    }

    std::vector<CurrentEvent> harmonicEvents(Instant from, Instant to) const;
    std::vector<CurrentEvent> offsetEvents(Instant from, Instant to) const;
    double offsetSpeed(Instant time) const;
};

// Maxima (and minima where the current does not turn) are the turning points of the sum; a
// slack is where the speed crosses zero between two of opposite sign.
std::vector<CurrentEvent> CurrentStation::Model::harmonicEvents(Instant from, Instant to) const
{
    const std::vector<Extreme> turns = harmonic->extremes(from - kMargin, to + kMargin);
    // The sum at slack: where sign·√|sum| + flow is zero.
    const double slackSum = hydraulic ? -flow * std::abs(flow) : 0;
    std::vector<CurrentEvent> events;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const Extreme& turn = turns[i];
        const double knots = knotsOf(turn.level);
        if (i > 0) {
            const Extreme& last = turns[i - 1];
            const double lastKnots = knotsOf(last.level);
            if ((lastKnots < 0) != (knots < 0)) {
                const Instant time =
                    instantOf(slackBetween(*harmonic, secondsOf(last.time), last.level - slackSum,
                                           secondsOf(turn.time), turn.level - slackSum, slackSum));
                if (time >= from && time < to) {
                    events.push_back({time,
                                      knots > lastKnots ? CurrentEventType::SlackBeforeFlood
                                                        : CurrentEventType::SlackBeforeEbb,
                                      0.0, std::nullopt});
                }
            }
        }
        if (turn.time < from || turn.time >= to) {
            continue;
        }
        CurrentEventType type;
        if (turn.high) {
            type = knots > 0 ? CurrentEventType::MaxFlood : CurrentEventType::MinEbb;
        } else {
            type = knots < 0 ? CurrentEventType::MaxEbb : CurrentEventType::MinFlood;
        }
        events.push_back({turn.time, type, knots, directionOf(type)});
    }
    return events;
}

// A station given by offsets: each of its reference's maxima and minima moved by the flood's
// or the ebb's time offset and scaled by its ratio; each slack moved by its own offset. Where
// the record omits a slack offset (or the moved slack would not lie between its maxima), the
// slack is where the curve below crosses zero.
//
// The curve between two events: between two maxima (or minima) a half-cosine from one speed to
// the other; from a slack to a maximum a quarter-sine, from a maximum to a slack a quarter-cosine.
// So it passes through every event, flat at each maximum and steepest at slack.
std::vector<CurrentEvent> CurrentStation::Model::offsetEvents(Instant from, Instant to) const
{
    const seconds longest =
        std::max({std::chrono::abs(offsets.highTime), std::chrono::abs(offsets.lowTime),
                  std::chrono::abs(slackBeforeFlood.value_or(seconds{0})),
                  std::chrono::abs(slackBeforeEbb.value_or(seconds{0}))});
    const std::vector<CurrentEvent> theirs =
        harmonicEvents(from - kMargin - longest, to + kMargin + longest);
    struct Turn {
        CurrentEvent event;
        std::optional<Instant>
            slackAfter; // the moved slack that follows it, when the record gives it
    };
    std::vector<Turn> turns;
    for (const CurrentEvent& event : theirs) {
        if (isSlack(event.type)) {
            const bool beforeFlood = event.type == CurrentEventType::SlackBeforeFlood;
            const std::optional<seconds> offset = beforeFlood ? slackBeforeFlood : slackBeforeEbb;
            if (offset && !turns.empty()) {
                turns.back().slackAfter = event.time + *offset;
            }
            continue;
        }
        const bool flood = event.knots > 0;
        CurrentEvent moved = event;
        seconds offset = flood ? offsets.highTime : offsets.lowTime;
        // A minimum takes the slack's offset, which the record gives for "slack or minimum".
        if (event.type == CurrentEventType::MinFlood && slackBeforeFlood) {
            offset = *slackBeforeFlood;
        } else if (event.type == CurrentEventType::MinEbb && slackBeforeEbb) {
            offset = *slackBeforeEbb;
        }
        moved.time += offset;
        moved.knots = flood ? event.knots * offsets.highMultiply + offsets.highAdd
                            : event.knots * offsets.lowMultiply + offsets.lowAdd;
        moved.direction = directionOf(moved.type);
        turns.push_back({moved, std::nullopt});
    }
    std::stable_sort(turns.begin(), turns.end(),
                     [](const Turn& a, const Turn& b) { return a.event.time < b.event.time; });
    std::vector<CurrentEvent> events;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const CurrentEvent& turn = turns[i].event;
        if (turn.time >= from && turn.time < to) {
            events.push_back(turn);
        }
        if (i + 1 == turns.size()) {
            break;
        }
        const CurrentEvent& next = turns[i + 1].event;
        if ((turn.knots < 0) == (next.knots < 0)) {
            continue;
        }
        std::optional<Instant> slack = turns[i].slackAfter;
        if (!slack || *slack <= turn.time || *slack >= next.time) {
            // Where the half-cosine from one speed to the other crosses zero.
            const double share =
                std::acos(1 - 2 * turn.knots / (turn.knots - next.knots)) / std::numbers::pi;
            slack = instantOf(secondsOf(turn.time) +
                              share * (secondsOf(next.time) - secondsOf(turn.time)));
        }
        if (*slack >= from && *slack < to) {
            events.push_back({*slack,
                              next.knots > 0 ? CurrentEventType::SlackBeforeFlood
                                             : CurrentEventType::SlackBeforeEbb,
                              0.0, std::nullopt});
        }
    }
    return events;
}

double CurrentStation::Model::offsetSpeed(Instant time) const
{
    const auto brackets = [&] {
        return near.size() >= 2 && near.front().time <= time && time < near.back().time;
    };
    if (!brackets()) {
        near = offsetEvents(time - kMargin, time + kMargin);
        if (!brackets()) {
            throw HarmonicsError("no maximum or slack near that moment at " + info.name);
        }
    }
    const auto next =
        std::upper_bound(near.begin(), near.end(), time,
                         [](Instant time, const CurrentEvent& event) { return time < event.time; });
    const CurrentEvent& after = *next;
    const CurrentEvent& before = *(next - 1);
    const double span = secondsOf(after.time) - secondsOf(before.time);
    const double share = span > 0 ? (secondsOf(time) - secondsOf(before.time)) / span : 0;
    const double quarter = std::numbers::pi / 2 * share;
    if (isSlack(before.type)) {
        return after.knots * std::sin(quarter);
    }
    if (isSlack(after.type)) {
        return before.knots * std::cos(quarter);
    }
    return before.knots + (after.knots - before.knots) * (1 - std::cos(2 * quarter)) / 2;
}

CurrentStation::CurrentStation(StationInfo info, const CurrentConstants& constants)
{
    const StationConstants& sum = constants.harmonic;
    // A hydraulic current's mean flow is in plain knots, added after the square root.
    const double datum = constants.hydraulic ? 0 : sum.datum;
    auto harmonic =
        std::make_shared<ReferenceModel>(info, datum, sum.firstYear, sum.constituents, sum.tables);
    auto model = std::make_shared<Model>(std::move(info), std::move(harmonic));
    model->hydraulic = constants.hydraulic;
    model->flow = constants.hydraulic ? sum.datum : 0;
    const auto direction = [](int degrees) {
        return degrees >= 0 ? std::optional(degrees) : std::nullopt;
    };
    model->flood = direction(constants.floodDirection);
    model->ebb = direction(constants.ebbDirection);
    model->subordinate = sum.subordinate;
    model->offsets = sum.offsets;
    model->slackBeforeFlood = constants.slackBeforeFlood;
    model->slackBeforeEbb = constants.slackBeforeEbb;
    m_model = std::move(model);
}

const StationInfo& CurrentStation::info() const
{
    return m_model->info;
}

bool CurrentStation::hydraulic() const
{
    return m_model->hydraulic;
}

std::optional<int> CurrentStation::floodDirection() const
{
    return m_model->flood;
}

std::optional<int> CurrentStation::ebbDirection() const
{
    return m_model->ebb;
}

bool CurrentStation::rotaryComponent() const
{
    return namesRotaryComponent(m_model->info.name);
}

std::optional<double> CurrentStation::depthFeet() const
{
    return depthOfCurrent(m_model->info.name);
}

bool CurrentStation::covers(Instant from, Instant to) const
{
    return m_model->reference.covers(from, to);
}

std::string CurrentStation::yearsCovered() const
{
    return m_model->reference.yearsCovered();
}

double CurrentStation::speed(Instant time) const
{
    if (!covers(time, time)) {
        throw HarmonicsError(yearsCovered());
    }
    if (m_model->subordinate) {
        return m_model->offsetSpeed(time);
    }
    return m_model->knotsOf(m_model->harmonic->level(time));
}

std::vector<CurrentEvent> CurrentStation::events(Instant from, Instant to) const
{
    if (to > from && !covers(from, to - seconds{1})) {
        throw HarmonicsError(yearsCovered());
    }
    return m_model->subordinate ? m_model->offsetEvents(from, to)
                                : m_model->harmonicEvents(from, to);
}

} // namespace tides
