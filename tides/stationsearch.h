#pragma once

#include "tides/station.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tides
{

struct GeoPoint {
    double latitude = 0;  // degrees north
    double longitude = 0; // degrees east
};

// Great-circle distance in kilometres.
double distanceKm(GeoPoint from, GeoPoint to);
// The least great-circle distance in kilometres from a place to any point between two
// latitudes and two longitudes (west to east, from -180 up to 180), never more than
// distanceKm() gives for one of them.
double leastDistanceKm(GeoPoint from, double south, double north, double west, double east);

// "42.35, -71.05", "42.35 -71.05", "42°21'N 71°03'W", "42 21.5 N, 71 3 W" (UTF-8); none when
// the text is no such pair or a value is out of range.
std::optional<GeoPoint> parseCoordinates(std::string_view text);

// A UTF-8 text as search words see it: lower case, accents dropped, every character that is
// neither letter nor digit a blank.
std::string searchFolded(std::string_view text);

// A subordinate station named "NAME (sub)" is the twin of the harmonic record NAME, when there
// is one: the name it looks for, else none.
std::optional<std::string_view> twinOf(std::string_view name, bool reference);

// A station as a list by name orders it: its name, the name's search words (searchFolded,
// between blanks) and its kind.
struct ListedStation {
    std::string_view name;
    std::string_view folded;
    bool reference = true;
};
// Whether a comes before b in a list by name: by folded name, a harmonic record right before
// its "(sub)" twin.
bool listedBefore(const ListedStation& a, const ListedStation& b);

// How a station's place (its name before the first comma, or an alias's) answers the words
// typed, best first: its whole name is the words typed, its place is, words that start the
// place, a place made only of words typed (each starting with one), else none of these.
enum class PlaceMatch { Name, Same, Start, Words, Other };
PlaceMatch placeMatch(const StationInfo& station, std::string_view query);

// Every station once, in one list that filters by words and orders by distance or name,
// fast enough for each keystroke on the world's stations.
class StationCatalogue
{
public:
    explicit StationCatalogue(std::vector<StationInfo> stations);

    const std::vector<StationInfo>& stations() const { return m_stations; }
    const StationInfo& at(std::size_t index) const { return m_stations[index]; }

    // The stations whose name or alias holds every word of query, in any order, letter case
    // and accents ignored (all for a query of no words); by how their place answers the words
    // (placeMatch), then nearest first when a location is given, else by name. A harmonic
    // record comes right before its "(sub)" twin.
    std::vector<std::size_t> search(std::string_view query,
                                    std::optional<GeoPoint> location = std::nullopt) const;
    // The catalogue's indices in order, as search() orders them.
    void order(std::vector<std::size_t>& indices, std::optional<GeoPoint> location) const;

private:
    // The `count` nearest of indices, nearest first; the others are dropped.
    void nearestFirst(std::vector<std::size_t>& indices, GeoPoint location,
                      std::size_t count) const;

    std::vector<StationInfo> m_stations;
    std::vector<std::string> m_folded;
    std::vector<std::size_t> m_byName; // every index, by name
    std::vector<std::size_t> m_rank;   // each index's place in m_byName
    std::vector<int> m_twin;           // the harmonic record of a "(sub)" twin, else -1
};

} // namespace tides
