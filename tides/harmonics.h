#pragma once

#include "tides/station.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tides
{

// The harmonics file cannot be read, or a station in it cannot be used.
class HarmonicsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The outcome of looking a station up by name.
struct StationLookup {
    enum class Outcome { Found, NotFound, Ambiguous, NotTide };
    Outcome outcome = Outcome::NotFound;
    StationInfo station;              // when Found (or NotTide: the current station named)
    std::vector<StationInfo> matches; // when Ambiguous: every tide station that matched
};

// A file of harmonic constants (TCD). It is opened on first use, so making one costs nothing;
// every member that needs the file throws HarmonicsError when it cannot be read. Only tide
// stations are offered: currents are left out.
class Harmonics
{
public:
    static constexpr std::string_view kDefaultPath =
        "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";

    explicit Harmonics(std::string path = std::string(kDefaultPath));
    ~Harmonics();
    Harmonics(const Harmonics&) = delete;
    Harmonics& operator=(const Harmonics&) = delete;

    const std::string& path() const { return m_path; }

    // The tide stations whose name contains text in any letter case (all for an empty text),
    // in the file's order.
    std::vector<StationInfo> stations(std::string_view text = {}) const;
    // A station's full name in any letter case, or a text found in exactly one name.
    StationLookup find(std::string_view name) const;
    // The prediction for a station that stations() or find() gave.
    Station station(const StationInfo& info) const;

private:
    struct Index;
    const Index& index() const;

    std::string m_path;
    mutable std::unique_ptr<Index> m_index;
};

} // namespace tides
