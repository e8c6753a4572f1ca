#include "tides/stationsearch.h"
#include "tides/texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_map>

namespace tides
{

namespace
{

constexpr double kEarthRadiusKm = 6371.0088;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr std::string_view kSubSuffix = " (sub)";

// The base letters of U+00C0 to U+017F, lower case; a blank for the two signs among them.
constexpr std::string_view kLatinBases = "aaaaaaaceeeeiiiidnooooo ouuuuyts"
                                         "aaaaaaaceeeeiiiidnooooo ouuuuyty"
                                         "aaaaaaccccccccdd"
                                         "ddeeeeeeeeeegggg"
                                         "gggghhhhiiiiiiii"
                                         "iiiijjkkklllllll"
                                         "lllnnnnnnnnnoooo"
                                         "oooorrrrrrssssss"
                                         "ssttttttuuuuuuuu"
                                         "uuuuwwyyyzzzzzzs";

// One UTF-8 character from text at i, moving i past it; U+FFFD for a broken sequence.
char32_t nextCharacter(std::string_view text, std::size_t& i)
{
    const auto byte = static_cast<unsigned char>(text[i++]);
    if (byte < 0x80) {
        return byte;
    }
    // The number of bytes that should follow the first; -1 for a continuation byte standing where
    // a character should start.
    int length = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
    if (length < 0) {
        return 0xFFFD;
    }
    // Keeps the first byte's own bits: 0x1F, 0x0F or 0x07 for one, two or three further bytes. For
    // C3 A9, 3 shifted by six with 0x29 added gives U+00E9.
    char32_t c = byte & (0x3F >> length);
    for (; length > 0; --length) {
        // The byte that does not fit is left unread and starts the next character. At least the
        // first byte has been taken, so callers' loops still advance.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return c;
}

std::vector<std::string> words(const std::string& folded)
{
    std::vector<std::string> found;
    std::size_t start = 0;
    // Runs of blanks count as one gap, and a text of blanks alone gives no words.
    while ((start = folded.find_first_not_of(' ', start)) != std::string::npos) {
        const std::size_t end = std::min(folded.find(' ', start), folded.size());
        found.push_back(folded.substr(start, end - start));
        start = end;
    }
    return found;
}

// A text as search words, one blank apart: "boston", "boston boston harbor".
std::string joinedWords(std::string_view text)
{
    std::string joined;
    for (const std::string& word : words(searchFolded(text))) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

PlaceMatch placeMatchOf(std::string_view name, const std::vector<std::string>& wanted)
{
    const std::string place = joinedWords(name.substr(0, name.find(',')));
    std::string typed;
    for (const std::string& word : wanted) {
        typed += (typed.empty() ? "" : " ") + word;
    }
    if (typed.empty() || place.empty()) {
        return PlaceMatch::Other;
    }
    if (joinedWords(name) == typed) {
        return PlaceMatch::Name;
    }
    if (place == typed) {
        return PlaceMatch::Same;
    }
    if (place.starts_with(typed)) {
        return PlaceMatch::Start;
    }
    const std::vector<std::string> placeParts = words(place);
    const bool allTyped =
        std::all_of(placeParts.begin(), placeParts.end(), [&](const std::string& part) {
            return std::any_of(wanted.begin(), wanted.end(),
                               [&](const std::string& word) { return part.starts_with(word); });
        });
    return allTyped ? PlaceMatch::Words : PlaceMatch::Other;
}

PlaceMatch bestPlaceMatch(const StationInfo& station, const std::vector<std::string>& wanted)
{
    PlaceMatch best = placeMatchOf(station.name, wanted);
    for (const std::string& alias : station.aliases) {
        best = std::min(best, placeMatchOf(alias, wanted));
    }
    return best;
}

std::string_view baseName(std::string_view name)
{
    if (name.ends_with(kSubSuffix)) {
        name.remove_suffix(kSubSuffix.size());
    }
    return name;
}

// One coordinate: decimal degrees, or degrees, minutes and seconds with or without their
// marks, and an optional hemisphere letter that gives the sign.
std::optional<double> parseCoordinate(std::string_view text, char positive, char negative)
{
    // Zeros stand for minutes and seconds that are not given.
    std::array<double, 3> parts{};
    std::size_t count = 0;
    int sign = 1;
    bool hemisphere = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == '-' && count == 0 && !hemisphere && sign == 1) {
            sign = -1;
            ++i;
        } else if (c == '+' && count == 0 && sign == 1) {
            ++i;
        } else if ((c >= '0' && c <= '9') || c == '.') {
            // Refuses a fourth number, or a number after the hemisphere letter.
            if (count == parts.size() || hemisphere) {
                return std::nullopt;
            }
            std::size_t end = i;
            while (end < text.size() &&
                   ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) {
                ++end;
            }
            // strtod needs a terminated string, which a view into the text is not.
            const std::string number(text.substr(i, end - i));
            char* stop = nullptr;
            parts[count++] = std::strtod(number.c_str(), &stop);
            // The whole run must be one number: "1.2.3" stops after "1.2" and is refused.
            if (stop != number.c_str() + number.size()) {
                return std::nullopt;
            }
            i = end;
        } else if (std::toupper(static_cast<unsigned char>(c)) == positive ||
                   std::toupper(static_cast<unsigned char>(c)) == negative) {
            // The letter must follow a number and cannot be joined with a minus, as "-5 S" would
            // give the sign twice.
            if (hemisphere || sign < 0 || count == 0) {
                return std::nullopt;
            }
            hemisphere = true;
            if (std::toupper(static_cast<unsigned char>(c)) == negative) {
                sign = -1;
            }
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0 || (count > 1 && (parts[1] >= 60 || parts[2] >= 60))) {
        return std::nullopt;
    }
    // The sign covers the whole sum, so minutes and seconds lead away from zero: 48 30 36 S is
    // -(48 + 0.5 + 0.01) = -48.51.
    return sign * (parts[0] + parts[1] / 60 + parts[2] / 3600);
}

} // namespace

// The haversine formula on a sphere. Longitudes need no wrapping: from 179 to -179 the half
// difference is -179 degrees, whose squared sine equals that of 1 degree.
double distanceKm(GeoPoint from, GeoPoint to)
{
    const double lat1 = from.latitude * kRadiansPerDegree;
    const double lat2 = to.latitude * kRadiansPerDegree;
    const double dLat = lat2 - lat1;
    const double dLon = (to.longitude - from.longitude) * kRadiansPerDegree;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1, where asin gives NaN and would upset the sorting by
    // distance.
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

double leastDistanceKm(GeoPoint from, double south, double north, double west, double east)
{
    // Each of the two terms of distanceKm's sum at its least over the box: the difference of
    // latitudes, the cosine of the latitude (least at an edge), the difference of longitudes.
    const double dLat =
        std::max({0.0, south - from.latitude, from.latitude - north}) * kRadiansPerDegree;
    double longitude = std::fmod(from.longitude, 360.0);
    longitude += longitude < -180 ? 360 : longitude >= 180 ? -360 : 0;
    double dLon = 0;
    if (longitude < west || longitude > east) {
        const auto apart = [](double a, double b) {
            const double difference = std::fmod(std::abs(a - b), 360.0);
            return std::min(difference, 360 - difference);
        };
        dLon = std::min(apart(longitude, west), apart(longitude, east)) * kRadiansPerDegree;
    }
    const double cosine = std::max(
        0.0, std::min(std::cos(south * kRadiansPerDegree), std::cos(north * kRadiansPerDegree)));
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(from.latitude * kRadiansPerDegree) * cosine * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

std::optional<GeoPoint> parseCoordinates(std::string_view text)
{
    // Degree, minute and second marks, typed or typographic, stand between numbers.
    std::string plain;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextCharacter(text, i);
        const bool mark = c == U'°' || c == U'º' || c == U'\'' || c == U'"' || c == U'′' ||
                          c == U'″' || c == U'’' || c == U'”' || c == U'\t';
        if (mark) {
            plain += ' ';
        } else if (c < 0x80) {
            plain += static_cast<char>(c);
        } else {
            // Any other character beyond ASCII refuses the whole text, as does a broken sequence,
            // which arrives here as U+FFFD.
            return std::nullopt;
        }
    }
    // The two coordinates part at a comma, else after the latitude's hemisphere letter, else
    // at the one blank between two decimal numbers.
    std::size_t split = plain.find(',');
    // A comma belongs to neither side and is skipped; a hemisphere letter stays with the latitude,
    // so nothing is skipped after it. "48 30 N 4 15 W" parts right after the N.
    std::size_t skip = 1;
    if (split == std::string::npos) {
        split = plain.find_first_of("NnSs");
        skip = 0;
        if (split != std::string::npos) {
            ++split;
        }
    }
    if (split == std::string::npos) {
        const std::size_t first = plain.find_first_not_of(' ');
        const std::size_t gap = plain.find(' ', first == std::string::npos ? 0 : first);
        // Without comma or letter there must be two numbers and no blank after the second: "48 30
        // 4 15" could be parted in several ways and is refused.
        if (gap == std::string::npos || plain.find_first_not_of(' ', gap) == std::string::npos ||
            plain.find(' ', plain.find_first_not_of(' ', gap)) != std::string::npos) {
            return std::nullopt;
        }
        split = gap;
    }
    const std::optional<double> latitude =
        parseCoordinate(std::string_view(plain).substr(0, split), 'N', 'S');
    const std::optional<double> longitude =
        parseCoordinate(std::string_view(plain).substr(split + skip), 'E', 'W');
    // The parts were parsed without knowing their range, so the limits of latitude and longitude
    // are applied here.
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) {
        return std::nullopt;
    }
    return GeoPoint{*latitude, *longitude};
}

PlaceMatch placeMatch(const StationInfo& station, std::string_view query)
{
    return bestPlaceMatch(station, words(searchFolded(query)));
}

std::string searchFolded(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextCharacter(text, i);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            folded += static_cast<char>(c);
        } else if (c >= 'A' && c <= 'Z') {
            folded += static_cast<char>(c + 0x20);
        } else if (c < 0xC0) {
            // Punctuation becomes a blank and so parts words: "St. John's" folds to "st  john s".
            folded += ' ';
        } else if (c == U'ß') {
            // These letters fold to two, so they must be caught before the table, which holds one
            // letter for each character.
            folded += "ss";
        } else if (c == U'æ' || c == U'Æ') {
            folded += "ae";
        } else if (c == U'œ' || c == U'Œ') {
            folded += "oe";
        } else if (c < 0x180) {
            // The table's 192 entries match U+00C0 to U+017F one for one; a letter added or
            // dropped would shift all that follow. U+00E9 is entry 41, an "e".
            folded += kLatinBases[c - 0xC0];
        } else {
            // Beyond Latin, a character stands for itself.
            appendUtf8(folded, c);
        }
    }
    return folded;
}

std::optional<std::string_view> twinOf(std::string_view name, bool reference)
{
    if (reference || !name.ends_with(kSubSuffix)) {
        return std::nullopt;
    }
    return baseName(name);
}

bool listedBefore(const ListedStation& a, const ListedStation& b)
{
    const std::string_view nameA = baseName(a.name);
    const std::string_view nameB = baseName(b.name);
    if (nameA != nameB) {
        return a.folded != b.folded ? a.folded < b.folded : nameA < nameB;
    }
    // A harmonic record before its "(sub)" twin.
    return a.reference > b.reference;
}

StationCatalogue::StationCatalogue(std::vector<StationInfo> stations)
    : m_stations(std::move(stations))
{
    const std::size_t count = m_stations.size();
    m_folded.reserve(count);
    std::unordered_map<std::string_view, std::size_t> harmonicByName;
    for (std::size_t i = 0; i < count; ++i) {
        std::string folded = ' ' + searchFolded(m_stations[i].name) + ' ';
        for (const std::string& alias : m_stations[i].aliases) {
            folded += searchFolded(alias) + ' ';
        }
        m_folded.push_back(std::move(folded));
        if (m_stations[i].reference) {
            harmonicByName.emplace(m_stations[i].name, i);
        }
    }
    m_twin.assign(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        if (const std::optional<std::string_view> twin =
                twinOf(m_stations[i].name, m_stations[i].reference)) {
            if (const auto found = harmonicByName.find(*twin); found != harmonicByName.end()) {
                m_twin[i] = static_cast<int>(found->second);
            }
        }
    }
    m_byName.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        m_byName[i] = i;
    }
    std::sort(m_byName.begin(), m_byName.end(), [this](std::size_t a, std::size_t b) {
        return listedBefore({m_stations[a].name, m_folded[a], m_stations[a].reference},
                            {m_stations[b].name, m_folded[b], m_stations[b].reference});
    });
    m_rank.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        m_rank[m_byName[i]] = i;
    }
}

void StationCatalogue::order(std::vector<std::size_t>& indices,
                             std::optional<GeoPoint> location) const
{
    if (!location) {
        std::sort(indices.begin(), indices.end(),
                  [this](std::size_t a, std::size_t b) { return m_rank[a] < m_rank[b]; });
        return;
    }
    // Asking for as many as there are sorts them all and drops none.
    nearestFirst(indices, *location, indices.size());
}

void StationCatalogue::nearestFirst(std::vector<std::size_t>& indices, GeoPoint location,
                                    std::size_t count) const
{
    // Holds each distance so that it is computed once for a station, not again in every
    // comparison.
    struct Keyed {
        double distance;
        std::size_t rank;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(indices.size());
    for (const std::size_t index : indices) {
        // A "(sub)" twin stands at its harmonic record's place, right after it.
        const std::size_t place =
            m_twin[index] >= 0 ? static_cast<std::size_t>(m_twin[index]) : index;
        const StationInfo& station = m_stations[place];
        // The distance is the twin's, but the rank is the station's own; at equal distance the
        // name order puts the harmonic record first.
        keyed.push_back(
            {distanceKm(location, {station.latitude, station.longitude}), m_rank[index], index});
    }
    const auto nearer = [](const Keyed& a, const Keyed& b) {
        // Ranks differ between stations, so equal distances still give a definite order.
        return a.distance != b.distance ? a.distance < b.distance : a.rank < b.rank;
    };
    // Only the first `count` need their order: the rest is cut off.
    count = std::min(count, keyed.size());
    std::partial_sort(keyed.begin(), keyed.begin() + static_cast<std::ptrdiff_t>(count),
                      keyed.end(), nearer);
    // count was capped at the number of entries, so this can only shorten the list.
    indices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        indices[i] = keyed[i].index;
    }
}

std::vector<std::size_t> StationCatalogue::search(std::string_view query,
                                                  std::optional<GeoPoint> location) const
{
    const std::vector<std::string> wanted = words(searchFolded(query));
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < m_stations.size(); ++i) {
        const std::string& name = m_folded[i];
        if (std::all_of(wanted.begin(), wanted.end(), [&name](const std::string& word) {
                return name.find(word) != std::string::npos;
            })) {
            found.push_back(i);
        }
    }
    order(found, location);
    if (!wanted.empty()) {
        std::vector<PlaceMatch> matches(m_stations.size(), PlaceMatch::Other);
        for (const std::size_t index : found) {
            matches[index] = bestPlaceMatch(m_stations[index], wanted);
        }
        std::stable_sort(found.begin(), found.end(),
                         [&](std::size_t a, std::size_t b) { return matches[a] < matches[b]; });
    }
    return found;
}

} // namespace tides
