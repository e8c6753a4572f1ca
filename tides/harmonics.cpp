#include "tides/harmonics.h"
#include "tides/referencemodel.h"
#include "tides/stationmodel.h"
#include "tides/subordinatemodel.h"
#include "tides/tcdwriter.h"

#include <tcd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace tides
{

namespace
{

constexpr double kMetresPerFoot = 0.3048;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
// The text header of a harmonics file is a few kilobytes; no more is read to check it.
constexpr std::size_t kLongestHeader = 64 * 1024;

std::string latin1ToUtf8(const char* text)
{
    std::string utf8;
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// Folds ISO 8859-1 letters to lower case, so names compare in any letter case.
char foldLatin1(unsigned char byte)
{
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
        return static_cast<char>(byte + 0x20);
    }
    return static_cast<char>(byte);
}

std::string foldedLatin1(const char* text)
{
    std::string folded;
    for (const char* c = text; *c; ++c) {
        folded += foldLatin1(static_cast<unsigned char>(*c));
    }
    return folded;
}

// A UTF-8 text as folded ISO 8859-1; empty when it holds a character outside that set, which
// no name of the file can hold.
std::optional<std::string> foldedFromUtf8(std::string_view text)
{
    std::string folded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            folded += foldLatin1(byte);
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            const auto next = static_cast<unsigned char>(text[++i]);
            folded += foldLatin1(static_cast<unsigned char>(((byte & 0x03) << 6) | (next & 0x3F)));
        } else {
            return std::nullopt;
        }
    }
    return folded;
}

// Levels in a unit of height, in metres; 0 for a unit of anything else (currents).
double metresPerUnit(int levelUnits)
{
    const std::string_view unit = get_level_units(levelUnits);
    if (unit == "feet") {
        return kMetresPerFoot;
    }
    if (unit == "meters" || unit == "metres") {
        return 1;
    }
    return 0;
}

// Hours·100 + minutes, signed, as seconds.
std::chrono::seconds fromHoursMinutes(int encoded)
{
    const int sign = encoded < 0 ? -1 : 1;
    const int magnitude = std::abs(encoded);
    return std::chrono::seconds{sign * ((magnitude / 100) * 3600 + (magnitude % 100) * 60)};
}

// A harmonics file starts with a text header: "[VERSION] = ...", "[HEADER SIZE] = N", ...,
// "[END OF FILE] = SIZE", "[END OF ASCII HEADER DATA]", all within its first N bytes. libtcd
// stops the process on some files that are not its own and when it reads a record beyond the
// end of one cut short: it gets only files whose header looks right and that are whole.
bool looksWhole(const std::string& path)
{
    // Only a regular file can be whole; a device or a pipe is never read, so it cannot hang.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const auto size = static_cast<long long>(std::filesystem::file_size(path, error));
    std::ifstream file(path, std::ios::binary);
    std::string header(kLongestHeader, '\0');
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<std::size_t>(file.gcount()));
    if (error || !header.starts_with("[VERSION] = ")) {
        return false;
    }
    constexpr std::string_view kHeaderSize = "[HEADER SIZE] = ";
    constexpr std::string_view kEndOfFile = "[END OF FILE] = ";
    constexpr std::string_view kEnd = "[END OF ASCII HEADER DATA]";
    long long headerSize = 0;
    long long endOfFile = 0;
    for (std::size_t start = 0; start < header.size();) {
        const std::size_t end = std::min(header.find('\n', start), header.size());
        const std::string line = header.substr(start, end - start);
        start = end + 1;
        if (line.starts_with(kHeaderSize)) {
            headerSize = std::atoll(line.c_str() + kHeaderSize.size());
        } else if (line.starts_with(kEndOfFile)) {
            endOfFile = std::atoll(line.c_str() + kEndOfFile.size());
        } else if (line.starts_with(kEnd)) {
            return headerSize > 0 && static_cast<long long>(start) <= headerSize &&
                   endOfFile > headerSize && size >= endOfFile;
        }
    }
    return false;
}

double ratioOrOne(float multiply)
{
    return multiply == 0 ? 1.0 : static_cast<double>(multiply);
}

} // namespace

// libtcd holds one open file for the whole process; the index that opened it last owns it.
struct Harmonics::Index {
    enum class Kind : unsigned char { Unknown, Tide, Other };
    struct Entry {
        StationInfo info;
        std::string folded;
        int referenceRecord = -1;
        mutable Kind kind = Kind::Unknown;
    };

    explicit Index(const std::string& path) : path(path)
    {
        attach();
        const DB_HEADER_PUBLIC header = get_tide_db_header();
        firstYear = header.start_year;
        years = static_cast<int>(header.number_of_years);
        entries.reserve(header.number_of_records);
        TIDE_STATION_HEADER station;
        for (NV_U_INT32 i = 0; i < header.number_of_records; ++i) {
            if (!get_partial_tide_record(static_cast<NV_INT32>(i), &station)) {
                close_tide_db();
                attached = nullptr;
                throw HarmonicsError("cannot read the harmonics file " + path);
            }
            Entry entry;
            entry.info.record = station.record_number;
            entry.info.name = latin1ToUtf8(station.name);
            entry.info.latitude = station.latitude;
            entry.info.longitude = station.longitude;
            entry.info.reference = station.record_type == REFERENCE_STATION;
            std::string zone = get_tzfile(station.tzfile);
            entry.info.timeZone = zone.starts_with(':') ? zone.substr(1) : zone;
            entry.folded = foldedLatin1(station.name);
            entry.referenceRecord = station.reference_station;
            entries.push_back(std::move(entry));
        }
        for (Entry& entry : entries) {
            if (const Entry* reference = referenceOf(entry)) {
                entry.info.referenceName = reference->info.name;
            }
        }
    }

    ~Index()
    {
        if (attached == this) {
            close_tide_db();
            attached = nullptr;
        }
    }

    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    void attach() const
    {
        if (attached == this) {
            return;
        }
        attached = nullptr;
        if (!looksWhole(path) || !open_tide_db(const_cast<char*>(path.c_str()))) {
            throw HarmonicsError("cannot read the harmonics file " + path);
        }
        attached = this;
    }

    const TIDE_RECORD& record(int number) const
    {
        attach();
        if (read_tide_record(number, &buffer) != number) {
            throw HarmonicsError("cannot read station record " + std::to_string(number) + " of " +
                                 path);
        }
        return buffer;
    }

    // A reference station in units of height is a tide station, and so is a subordinate one
    // of such a reference: its highs and lows are the reference's moved. Only references are
    // read for it, which halves the cost of listing the whole file.
    bool isTide(const Entry& entry) const
    {
        if (entry.kind == Kind::Unknown) {
            if (entry.info.reference) {
                const bool height = metresPerUnit(record(entry.info.record).level_units) != 0;
                entry.kind = height ? Kind::Tide : Kind::Other;
            } else {
                const Entry* reference = referenceOf(entry);
                entry.kind = reference && isTide(*reference) ? Kind::Tide : Kind::Other;
            }
        }
        return entry.kind == Kind::Tide;
    }

    const Entry* referenceOf(const Entry& entry) const
    {
        if (entry.referenceRecord < 0 ||
            static_cast<std::size_t>(entry.referenceRecord) >= entries.size()) {
            return nullptr;
        }
        const Entry& reference = entries[static_cast<std::size_t>(entry.referenceRecord)];
        return reference.info.reference ? &reference : nullptr;
    }

    std::shared_ptr<const StationModel> model(const Entry& entry) const
    {
        if (!isTide(entry)) {
            throw HarmonicsError(entry.info.name + " is not a tide station");
        }
        if (entry.info.reference) {
            return referenceModel(entry);
        }
        auto referenceStation = referenceModel(*referenceOf(entry));
        const TIDE_RECORD& station = record(entry.info.record);
        StationInfo info = entry.info;
        // Offsets move the reference's levels, which stand above the reference's datum.
        info.datum = referenceStation->info().datum;
        info.source = latin1ToUtf8(station.source);
        const double metres = metresPerUnit(station.level_units);
        if (metres == 0) {
            throw HarmonicsError(entry.info.name + " gives its levels in no unit of height");
        }
        Offsets offsets;
        offsets.highTime = fromHoursMinutes(station.max_time_add);
        offsets.lowTime = fromHoursMinutes(station.min_time_add);
        offsets.highMultiply = ratioOrOne(station.max_level_multiply);
        offsets.lowMultiply = ratioOrOne(station.min_level_multiply);
        offsets.highAdd = station.max_level_add * metres;
        offsets.lowAdd = station.min_level_add * metres;
        return std::make_shared<SubordinateModel>(std::move(info), std::move(referenceStation),
                                                  offsets);
    }

    std::shared_ptr<const StationModel> referenceModel(const Entry& entry) const
    {
        const TIDE_RECORD& station = record(entry.info.record);
        StationInfo info = entry.info;
        info.datum = latin1ToUtf8(get_datum(station.datum));
        info.source = latin1ToUtf8(station.source);
        const double metres = metresPerUnit(station.level_units);
        // Epochs are referred to the station's meridian; the sum needs Greenwich phases.
        const double meridianHours =
            static_cast<double>(fromHoursMinutes(station.zone_offset).count()) / 3600;
        const DB_HEADER_PUBLIC header = get_tide_db_header();
        std::vector<Constituent> constituents;
        for (NV_U_INT32 i = 0; i < header.constituents; ++i) {
            const auto index = static_cast<NV_INT32>(i);
            if (station.amplitude[i] <= 0) {
                continue;
            }
            Constituent constituent;
            const double degreesPerHour = get_speed(index);
            constituent.speed = degreesPerHour * kRadiansPerDegree / 3600;
            constituent.amplitude = station.amplitude[i] * metres;
            constituent.phase =
                (station.epoch[i] - degreesPerHour * meridianHours) * kRadiansPerDegree;
            const NV_FLOAT32* nodeFactors = get_node_factors(index);
            const NV_FLOAT32* equilibria = get_equilibriums(index);
            constituent.nodeFactor.assign(nodeFactors, nodeFactors + years);
            constituent.equilibrium.reserve(static_cast<std::size_t>(years));
            for (int year = 0; year < years; ++year) {
                constituent.equilibrium.push_back(
                    static_cast<float>(equilibria[year] * kRadiansPerDegree));
            }
            constituents.push_back(std::move(constituent));
        }
        const NodalTables tables =
            std::string_view(station.xfields).find(kBetweenMidYearsField) != std::string_view::npos
                ? NodalTables::BetweenMidYears
                : NodalTables::Yearly;
        return std::make_shared<ReferenceModel>(std::move(info), station.datum_offset * metres,
                                                firstYear, std::move(constituents), tables);
    }

    const Entry& at(int number) const
    {
        if (number < 0 || static_cast<std::size_t>(number) >= entries.size()) {
            throw HarmonicsError("no station record " + std::to_string(number) + " in " + path);
        }
        return entries[static_cast<std::size_t>(number)];
    }

    std::string path;
    int firstYear = 0;
    int years = 0;
    std::vector<Entry> entries;
    static inline const Index* attached = nullptr;
    static inline TIDE_RECORD buffer{};
};

Harmonics::Harmonics(std::string path) : m_path(std::move(path)) {}

Harmonics::~Harmonics() = default;

const Harmonics::Index& Harmonics::index() const
{
    if (!m_index) {
        m_index = std::make_unique<Index>(m_path);
    }
    return *m_index;
}

std::vector<StationInfo> Harmonics::stations(std::string_view text) const
{
    const Index& stations = index();
    std::vector<StationInfo> found;
    const std::optional<std::string> folded = foldedFromUtf8(text);
    if (!folded) {
        return found;
    }
    for (const Index::Entry& entry : stations.entries) {
        if (entry.folded.find(*folded) != std::string::npos && stations.isTide(entry)) {
            found.push_back(entry.info);
        }
    }
    return found;
}

StationLookup Harmonics::find(std::string_view name) const
{
    const Index& stations = index();
    StationLookup lookup;
    const std::optional<std::string> folded = foldedFromUtf8(name);
    if (!folded || folded->empty()) {
        return lookup;
    }
    const Index::Entry* other = nullptr;
    for (const Index::Entry& entry : stations.entries) {
        if (entry.folded == *folded) {
            lookup.station = entry.info;
            lookup.outcome = stations.isTide(entry) ? StationLookup::Outcome::Found
                                                    : StationLookup::Outcome::NotTide;
            lookup.matches.clear();
            return lookup;
        }
        if (entry.folded.find(*folded) == std::string::npos) {
            continue;
        }
        if (stations.isTide(entry)) {
            lookup.matches.push_back(entry.info);
        } else if (!other) {
            other = &entry;
        }
    }
    if (lookup.matches.size() == 1) {
        lookup.station = lookup.matches.front();
        lookup.outcome = StationLookup::Outcome::Found;
        lookup.matches.clear();
    } else if (lookup.matches.size() > 1) {
        lookup.outcome = StationLookup::Outcome::Ambiguous;
    } else if (other) {
        lookup.station = other->info;
        lookup.outcome = StationLookup::Outcome::NotTide;
    }
    return lookup;
}

Station Harmonics::station(const StationInfo& info) const
{
    const Index& stations = index();
    const Index::Entry& entry = stations.at(info.record);
    if (entry.info.name != info.name) {
        throw HarmonicsError("no station " + info.name + " in " + m_path);
    }
    return Station(stations.model(entry));
}

} // namespace tides
