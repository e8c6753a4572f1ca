#include "tides/catalogueindex.h"
#include "tides/stationrecords.h"
#include "tides/texts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>

namespace tides
{

namespace
{

// Changes with the layout below and with how its texts are cleaned (shownText), so an index of
// another version is never read as this one's.
constexpr std::string_view kMagic = "EBBMARK-CATALOGUE-5\n";

constexpr int kEarliestYear = 1;
constexpr int kLatestYear = 9999;
constexpr std::size_t kTexts =
    10; // name, zone, datum, units, agency, number, notes, restriction, source, aliases
constexpr std::size_t kAliasText = 9; // the aliases' names, one a line
// A record: file, number, kind, reference record, latitude, longitude, each text's start and
// size in the texts, then a check of all these and the texts.
constexpr std::size_t kFieldsSize = 4 + 4 + 4 + 4 + 8 + 8 + kTexts * 8;
constexpr std::size_t kRecordSize = kFieldsSize + 8;
constexpr std::size_t kShownSize = 4 + 4; // its record, where its folded name starts
// Where the shown tide stations stand, in a grid of cells of so many degrees, rows from the
// south pole and columns from 180 degrees west: each cell its first place, how many, and a
// check of them; each place its latitude, longitude, station and the station standing there
// (a "(sub)" twin stands where its harmonic record does).
constexpr int kCellDegrees = 5;
constexpr std::size_t kRows = 180 / kCellDegrees;
constexpr std::size_t kColumns = 360 / kCellDegrees;
constexpr std::size_t kCellSize = 4 + 4 + 8;
constexpr std::size_t kPlaceSize = 8 + 8 + 4 + 4;
constexpr std::uint32_t kReference = 1;
constexpr std::uint32_t kTide = 2;
// Reading an index from its file: how much of its start is read first, how much is read for a
// name, and how many pieces of one part are read before the whole part is.
constexpr std::size_t kFirstRead = 4096;
constexpr std::size_t kLinePiece = 256;
constexpr std::size_t kPiecesBeforeWhole = 64;

// Numbers are copied to and from the bytes as they lie in memory, so the machine's byte order is
// the layout's.
static_assert(std::endian::native == std::endian::little);

template <typename T> void append(std::string& bytes, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

void appendText(std::string& bytes, std::string_view text)
{
    append(bytes, static_cast<std::uint32_t>(text.size()));
    bytes += text;
}

[[noreturn]] void fail(const char* why)
{
    throw CatalogueIndexError(std::string("the station index is not usable: ") + why);
}

// The bytes of `bytes` from `at`, moving `at` past them.
std::string_view take(std::string_view bytes, std::size_t& at, std::size_t size, const char* what)
{
    // Written as a subtraction because at + size could wrap round for a damaged size. With 10
    // bytes and at 8, two are left, so a size of 4 fails. A size of 0 at the very end passes, as
    // an empty text needs.
    if (at > bytes.size() || size > bytes.size() - at) {
        fail(what);
    }
    const std::string_view part = bytes.substr(at, size);
    at += size;
    return part;
}

template <typename T> T numberAt(std::string_view bytes, std::size_t at, const char* what)
{
    std::size_t from = at;
    T value;
    std::memcpy(&value, take(bytes, from, sizeof(T), what).data(), sizeof(T));
    return value;
}

template <typename T> T next(std::string_view bytes, std::size_t& at, const char* what)
{
    const T value = numberAt<T>(bytes, at, what);
    at += sizeof(T);
    return value;
}

// What a record's check is made of, eight bytes at a time: a guard against damage that keeps
// within every range (a bit turned by the disk), not against a forger.
std::uint64_t checkOf(std::uint64_t check, std::string_view bytes)
{
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        check = (check ^ word) * kPrime;
        // A product carries a changed bit only upwards; the shift brings high bits back down so
        // that the next word mixes with them.
        check ^= check >> 29;
    }
    // A text of 11 bytes takes one word and three single bytes. Feeding it in two pieces can give
    // another check, so encodeCatalogue and fields must cut their input alike.
    for (; i < bytes.size(); ++i) {
        check = (check ^ static_cast<unsigned char>(bytes[i])) * kPrime;
    }
    return check;
}

constexpr std::uint64_t kCheckStart = 0xcbf29ce484222325ULL;

// The cell of the grid a place lies in; the last one for a place on no map, which no cell
// holds when read.
std::size_t cellOf(double latitude, double longitude)
{
    if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 360)) {
        return kRows * kColumns - 1;
    }
    if (longitude >= 180) {
        longitude -= 360;
    }
    const auto row = std::min(kRows - 1, static_cast<std::size_t>((latitude + 90) / kCellDegrees));
    const auto column =
        std::min(kColumns - 1, static_cast<std::size_t>((longitude + 180) / kCellDegrees));
    return row * kColumns + column;
}

bool isInCell(double latitude, double longitude, std::size_t cell)
{
    return (latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 360) &&
           cellOf(latitude, longitude) == cell;
}

// A text as the index keeps it: already cleaned for showing.
bool isShownText(std::string_view text)
{
    return isPlainText(text) || (isUtf8(text) && shownText(text) == text);
}

// Names one a line, each as isShownText() wants it.
bool isShownLines(std::string_view text)
{
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (!isShownText(text.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string joinedAliases(const CatalogueRecord& record, bool folded, char separator)
{
    std::string joined;
    for (const auto& [name, foldedName] : record.aliases) {
        if (!joined.empty() || folded) {
            joined += separator;
        }
        joined += folded ? foldedName : name;
    }
    return joined;
}

} // namespace

// A HarmonicsError does not reach the caller: its message goes into why, and key is left
// unassigned. Other exceptions pass through.
FileState stateOfFile(const std::string& path)
{
    FileState state;
    state.path = path;
    try {
        state.key = keyOfFile(path);
    } catch (const HarmonicsError& error) {
        state.why = error.what();
    }
    return state;
}

// Two headers match only for the same paths in the same order, each with the same size and time or
// the same reason for having none.
std::string catalogueHeader(const std::vector<FileState>& files)
{
    std::string header(kMagic);
    append(header, static_cast<std::uint32_t>(files.size()));
    for (const FileState& file : files) {
        appendText(header, file.path);
        append<std::uint8_t>(header, file.key ? 1 : 0);
        if (file.key) {
            append(header, file.key->size);
            append(header, file.key->modified);
        } else {
            appendText(header, file.why);
        }
    }
    return header;
}

// Made from the paths alone, so a changed file keeps the name, and it is catalogueHeader that
// tells the change. The zero after each path keeps {"ab", "c"} apart from {"a", "bc"}.
std::string catalogueFileName(const std::vector<FileState>& files)
{
    std::string paths;
    for (const FileState& file : files) {
        paths += file.path;
        paths += '\0';
    }
    return StationCache::nameFor("catalogue", paths);
}

std::string encodeCatalogue(const std::vector<CatalogueFile>& files,
                            const std::vector<CatalogueRecord>& records)
{
    std::string out;
    append(out, static_cast<std::uint32_t>(files.size()));
    for (const CatalogueFile& file : files) {
        append<std::int32_t>(out, file.firstYear);
        append<std::int32_t>(out, file.lastYear);
        appendText(out, file.problem);
    }
    // Zones, datums, units and notes repeat from station to station: each is kept once.
    std::string texts;
    std::unordered_map<std::string_view, std::uint32_t> placed;
    const auto place = [&](std::string& bytes, std::string_view text) {
        const auto [at, added] = placed.try_emplace(text, static_cast<std::uint32_t>(texts.size()));
        if (added) {
            texts += text;
        }
        append(bytes, at->second);
        append(bytes, static_cast<std::uint32_t>(text.size()));
    };
    std::deque<std::string> aliasTexts;
    std::string recordBytes;
    std::string shown;
    std::string folded;
    std::vector<std::uint32_t> sorted;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CatalogueRecord& record = records[i];
        const IndexEntryView& entry = *record.entry;
        std::int32_t reference = -1;
        if (!entry.reference) {
            const auto found = std::lower_bound(
                records.begin(), records.end(), std::pair{record.file, entry.referenceRecord},
                [](const CatalogueRecord& other, const std::pair<std::uint32_t, int>& wanted) {
                    return std::pair{other.file, other.entry->record} < wanted;
                });
            reference = static_cast<std::int32_t>(found - records.begin());
        }
        const std::size_t start = recordBytes.size();
        append(recordBytes, record.file);
        append<std::int32_t>(recordBytes, entry.record);
        append<std::uint32_t>(recordBytes,
                              (entry.reference ? kReference : 0) | (record.tide ? kTide : 0));
        append(recordBytes, reference);
        append(recordBytes, entry.latitude);
        append(recordBytes, entry.longitude);
        std::uint64_t check = kCheckStart;
        // Kept to the end: `placed` looks texts up by views of them.
        const std::string& aliases = aliasTexts.emplace_back(joinedAliases(record, false, '\n'));
        for (const std::string_view text :
             {entry.name, entry.timeZone, entry.datum, entry.units, entry.agency, entry.stationId,
              entry.notes, entry.restriction, entry.source, std::string_view(aliases)}) {
            place(recordBytes, text);
            check = checkOf(check, text);
        }
        append(recordBytes, checkOf(check, std::string_view(recordBytes).substr(start)));
        if (record.shown) {
            sorted.push_back(static_cast<std::uint32_t>(sorted.size()));
            append(shown, static_cast<std::uint32_t>(i));
            append(shown, static_cast<std::uint32_t>(folded.size()));
            // Names hold no tabs or line breaks (they are cleaned of controls): a tab goes before
            // each alias, a line break ends each station.
            folded += record.folded;
            folded += joinedAliases(record, true, '\t');
            folded += '\n';
        }
    }
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].shown) {
            names.push_back(records[i].folded);
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    // The shown tide stations' places, cell by cell.
    struct Place {
        std::size_t cell;
        std::uint32_t station;
        std::uint32_t standing;
    };
    std::vector<std::size_t> shownRecords;
    std::unordered_map<std::string_view, std::uint32_t> harmonicByName;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].shown) {
            if (records[i].tide && records[i].entry->reference) {
                harmonicByName.emplace(records[i].entry->name,
                                       static_cast<std::uint32_t>(shownRecords.size()));
            }
            shownRecords.push_back(i);
        }
    }
    std::vector<Place> places;
    for (std::uint32_t station = 0; station < shownRecords.size(); ++station) {
        const CatalogueRecord& record = records[shownRecords[station]];
        if (!record.tide) {
            continue;
        }
        std::uint32_t standing = station;
        if (const auto twin = twinOf(record.entry->name, record.entry->reference)) {
            if (const auto found = harmonicByName.find(*twin); found != harmonicByName.end()) {
                standing = found->second;
            }
        }
        const IndexEntryView& where = *records[shownRecords[standing]].entry;
        places.push_back({cellOf(where.latitude, where.longitude), station, standing});
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.cell < b.cell; });
    std::string cells;
    std::string placeBytes;
    for (std::size_t cell = 0, at = 0; cell < kRows * kColumns; ++cell) {
        const std::size_t start = placeBytes.size();
        append(cells, static_cast<std::uint32_t>(at));
        for (; at < places.size() && places[at].cell == cell; ++at) {
            const IndexEntryView& where = *records[shownRecords[places[at].standing]].entry;
            append(placeBytes, where.latitude);
            append(placeBytes, where.longitude);
            append(placeBytes, places[at].station);
            append(placeBytes, places[at].standing);
        }
        append(cells, static_cast<std::uint32_t>((placeBytes.size() - start) / kPlaceSize));
        append(cells, checkOf(kCheckStart, std::string_view(placeBytes).substr(start)));
    }
    append(out, static_cast<std::uint32_t>(records.size()));
    append(out, static_cast<std::uint32_t>(sorted.size()));
    append(out, static_cast<std::uint32_t>(texts.size()));
    append(out, static_cast<std::uint32_t>(folded.size()));
    append(out, static_cast<std::uint32_t>(places.size()));
    out += recordBytes;
    out += shown;
    for (const std::uint32_t station : sorted) {
        append(out, station);
    }
    out += texts;
    out += folded;
    out += cells;
    out += placeBytes;
    return out;
}

// One record decoded. The texts are views into the index's bytes, in the order encodeCatalogue
// writes them; infoOf picks them by position, so the order must change in both places together.
struct CatalogueIndex::Fields {
    std::uint32_t file = 0;
    std::int32_t record = -1;
    std::uint32_t kind = 0;
    std::int32_t reference = -1;
    double latitude = 0;
    double longitude = 0;
    std::array<std::string_view, kTexts> texts;
};

CatalogueIndex::CatalogueIndex(std::string_view bytes, std::vector<std::string> paths)
    : m_paths(std::move(paths))
{
    placeSections(readStart(bytes), bytes.size(), [bytes](std::size_t start, std::size_t size) {
        return Section(bytes.substr(start, size));
    });
}

CatalogueIndex::CatalogueIndex(const CacheFile& file, std::vector<std::string> paths)
    : m_paths(std::move(paths))
{
    const auto size = static_cast<std::size_t>(file.size());
    // The files' part and the counts: a little is read, more while they go on past it.
    std::string start;
    std::size_t sections = 0;
    for (std::size_t wanted = kFirstRead;; wanted *= 2) {
        start.assign(std::min(wanted, size), '\0');
        if (!file.read(0, start)) {
            fail("its file was cut short");
        }
        try {
            sections = readStart(start);
            break;
        } catch (const CatalogueIndexError&) {
            if (start.size() == size) {
                throw;
            }
        }
    }
    placeSections(sections, size, [&file](std::size_t start, std::size_t size) {
        return Section(file, start, size);
    });
}

std::size_t CatalogueIndex::readStart(std::string_view bytes)
{
    m_files.clear();
    std::size_t at = 0;
    if (next<std::uint32_t>(bytes, at, "its files are cut short") != m_paths.size()) {
        fail("it is for other files");
    }
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        CatalogueFile& file = m_files.emplace_back();
        file.firstYear = next<std::int32_t>(bytes, at, "its files are cut short");
        file.lastYear = next<std::int32_t>(bytes, at, "its files are cut short");
        const auto problemSize = next<std::uint32_t>(bytes, at, "its files are cut short");
        file.problem = take(bytes, at, problemSize, "a problem is cut short");
        // A problem names its file's path as it is: it is cleaned where it is shown.
        if (file.problem.empty() &&
            (file.firstYear < kEarliestYear || file.lastYear > kLatestYear ||
             file.lastYear < file.firstYear - 1)) {
            fail("a file's years or problem are out of place");
        }
    }
    m_recordCount = next<std::uint32_t>(bytes, at, "its counts are cut short");
    m_shownCount = next<std::uint32_t>(bytes, at, "its counts are cut short");
    m_textBytes = next<std::uint32_t>(bytes, at, "its counts are cut short");
    m_foldedBytes = next<std::uint32_t>(bytes, at, "its counts are cut short");
    m_placedCount = next<std::uint32_t>(bytes, at, "its counts are cut short");
    return at;
}

void CatalogueIndex::placeSections(std::size_t at, std::size_t end,
                                   const std::function<Section(std::size_t, std::size_t)>& section)
{
    const auto place = [&](std::size_t size, const char* what) {
        if (size > end - at) {
            fail(what);
        }
        at += size;
        return section(at - size, size);
    };
    m_records = place(std::size_t{m_recordCount} * kRecordSize, "records are missing");
    m_shown = place(std::size_t{m_shownCount} * kShownSize, "stations are missing");
    m_sorted = place(std::size_t{m_shownCount} * 4, "the sorted names are missing");
    m_texts = place(m_textBytes, "texts are missing");
    m_folded = place(m_foldedBytes, "names are missing");
    m_cells = place(kRows * kColumns * kCellSize, "the grid of places is missing");
    m_places = place(std::size_t{m_placedCount} * kPlaceSize, "places are missing");
    if (at != end || m_shownCount > m_recordCount || m_placedCount > m_shownCount) {
        fail("it goes on past its end");
    }
}

std::string_view CatalogueIndex::Section::piece(std::size_t at, std::size_t size,
                                                const char* what) const
{
    if (at > m_size || size > m_size - at) {
        fail(what);
    }
    if (!m_file || m_isRead) {
        return whole().substr(at, size);
    }
    const std::pair key{at, size};
    if (const auto found = m_pieces.find(key); found != m_pieces.end()) {
        return found->second;
    }
    if (m_pieces.size() >= kPiecesBeforeWhole) {
        return whole().substr(at, size);
    }
    std::string bytes(size, '\0');
    if (!m_file->read(m_start + at, bytes)) {
        fail("its file was cut short");
    }
    return m_pieces.emplace(key, std::move(bytes)).first->second;
}

std::string_view CatalogueIndex::Section::whole() const
{
    if (!m_file) {
        return m_memory;
    }
    if (!m_isRead) {
        // The pieces read before stay: what was taken from them may still be in use.
        m_read.assign(m_size, '\0');
        if (!m_file->read(m_start, m_read)) {
            fail("its file was cut short");
        }
        m_isRead = true;
    }
    return m_read;
}

std::string_view CatalogueIndex::Section::line(std::size_t at, const char* what) const
{
    if (at > m_size) {
        fail(what);
    }
    if (m_file && !m_isRead && m_pieces.size() < kPiecesBeforeWhole) {
        // A name is short: a piece that holds it, else the whole part.
        const std::string_view start = piece(at, std::min(kLinePiece, m_size - at), what);
        if (const std::size_t end = start.find('\n'); end != std::string_view::npos) {
            return start.substr(0, end);
        }
    }
    const std::string_view bytes = whole();
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) {
        fail(what);
    }
    return bytes.substr(at, end - at);
}

template <typename T> T CatalogueIndex::Section::number(std::size_t at, const char* what) const
{
    T value;
    std::memcpy(&value, piece(at, sizeof(T), what).data(), sizeof(T));
    return value;
}

std::uint32_t CatalogueIndex::recordOf(std::size_t station) const
{
    if (station >= m_shownCount) {
        fail("a station is out of range");
    }
    const auto record = m_shown.number<std::uint32_t>(station * kShownSize, "a station");
    if (record >= m_recordCount) {
        fail("a station's record is out of range");
    }
    return record;
}

std::string_view CatalogueIndex::foldedNames(std::size_t station) const
{
    if (station >= m_shownCount) {
        fail("a station is out of range");
    }
    const auto start = m_shown.number<std::uint32_t>(station * kShownSize + 4, "a station");
    return m_folded.line(start, "a name is out of place");
}

std::string_view CatalogueIndex::foldedName(std::size_t station) const
{
    const std::string_view names = foldedNames(station);
    return names.substr(0, names.find('\t'));
}

std::optional<std::size_t> CatalogueIndex::named(std::string_view folded) const
{
    const auto stationAt = [&](std::size_t place) {
        const auto station = m_sorted.number<std::uint32_t>(place * 4, "a sorted name");
        if (station >= m_shownCount) {
            fail("a sorted name is out of range");
        }
        return station;
    };
    std::size_t low = 0;
    std::size_t high = m_shownCount;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (foldedName(stationAt(middle)) < folded) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < m_shownCount && foldedName(stationAt(low)) == folded) {
        return stationAt(low);
    }
    return std::nullopt;
}

std::vector<std::size_t> CatalogueIndex::containing(std::string_view folded) const
{
    std::vector<std::size_t> found;
    if (folded.find_first_of("\t\n") != std::string_view::npos) {
        return found;
    }
    // Stations in order of where their names start.
    const auto startOf = [&](std::size_t station) {
        return m_shown.number<std::uint32_t>(station * kShownSize + 4, "a station");
    };
    const std::string_view names = m_folded.whole();
    for (std::size_t from = 0;;) {
        const std::size_t hit = names.find(folded, from);
        if (hit == std::string_view::npos) {
            return found;
        }
        std::size_t low = 0;
        std::size_t high = m_shownCount;
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            (startOf(middle) <= hit ? low : high) = middle;
        }
        if (m_shownCount == 0 || startOf(low) > hit || (!found.empty() && low <= found.back())) {
            fail("names are out of order");
        }
        found.push_back(low);
        from = startOf(low) + foldedNames(low).size() + 1;
    }
}

std::vector<CatalogueIndex::Nearby> CatalogueIndex::nearest(GeoPoint place, std::size_t count) const
{
    // The cells that hold places, nearest first by the least distance a point of theirs has.
    struct Cell {
        double least;
        std::size_t number;
        std::uint32_t first;
        std::uint32_t size;
        std::uint64_t check;
    };
    std::vector<Cell> held;
    const std::string_view cells = m_cells.whole();
    std::uint32_t placed = 0;
    for (std::size_t cell = 0; cell < kRows * kColumns; ++cell) {
        const std::size_t at = cell * kCellSize;
        const auto first = numberAt<std::uint32_t>(cells, at, "a cell");
        const auto size = numberAt<std::uint32_t>(cells, at + 4, "a cell");
        if (first != placed || size > m_placedCount - placed) {
            fail("the grid of places is out of order");
        }
        placed += size;
        if (size > 0) {
            const double south = -90.0 + static_cast<double>(cell / kColumns) * kCellDegrees;
            const double west = -180.0 + static_cast<double>(cell % kColumns) * kCellDegrees;
            held.push_back(
                {leastDistanceKm(place, south, south + kCellDegrees, west, west + kCellDegrees),
                 cell, first, size, numberAt<std::uint64_t>(cells, at + 8, "a cell")});
        }
    }
    if (placed != m_placedCount) {
        fail("the grid of places is out of order");
    }
    std::sort(held.begin(), held.end(),
              [](const Cell& a, const Cell& b) { return a.least < b.least; });

    struct Candidate {
        double distance;
        GeoPoint where;
        std::uint32_t station;
        std::uint32_t standing;
    };
    std::vector<Candidate> candidates;
    std::priority_queue<double> nearestDistances; // the `count` least so far, the most on top
    // A cell's least distance is computed apart from the places' own: a little room for
    // rounding.
    const auto mayHoldNearer = [&](double least) {
        return nearestDistances.size() < count ||
               least <= nearestDistances.top() * (1 + 1e-9) + 1e-9;
    };
    for (const Cell& cell : held) {
        if (count == 0 || !mayHoldNearer(cell.least)) {
            break;
        }
        const std::string_view bytes =
            m_places.piece(std::size_t{cell.first} * kPlaceSize,
                           std::size_t{cell.size} * kPlaceSize, "places are out of place");
        if (checkOf(kCheckStart, bytes) != cell.check) {
            fail("a cell of places does not match its check");
        }
        for (std::size_t at = 0; at < bytes.size(); at += kPlaceSize) {
            Candidate candidate;
            candidate.where.latitude = numberAt<double>(bytes, at, "a place");
            candidate.where.longitude = numberAt<double>(bytes, at + 8, "a place");
            candidate.station = numberAt<std::uint32_t>(bytes, at + 16, "a place");
            candidate.standing = numberAt<std::uint32_t>(bytes, at + 20, "a place");
            if (!isInCell(candidate.where.latitude, candidate.where.longitude, cell.number) ||
                candidate.station >= m_shownCount || candidate.standing >= m_shownCount) {
                fail("a place is out of place");
            }
            candidate.distance = distanceKm(place, candidate.where);
            candidates.push_back(candidate);
            if (nearestDistances.size() < count) {
                nearestDistances.push(candidate.distance);
            } else if (candidate.distance < nearestDistances.top()) {
                nearestDistances.pop();
                nearestDistances.push(candidate.distance);
            }
        }
    }
    const double last = nearestDistances.size() == count && count > 0
                            ? nearestDistances.top()
                            : std::numeric_limits<double>::infinity();
    std::vector<Nearby> found;
    for (const Candidate& candidate : candidates) {
        if (!(candidate.distance <= last)) {
            continue;
        }
        Nearby nearby{candidate.distance, candidate.station, shown(candidate.station)};
        const ShownStation standing =
            candidate.standing == candidate.station ? nearby.shown : shown(candidate.standing);
        const std::optional<std::string_view> twin =
            twinOf(nearby.shown.info.name, nearby.shown.info.reference);
        if (!nearby.shown.tide || standing.info.latitude != candidate.where.latitude ||
            standing.info.longitude != candidate.where.longitude ||
            (candidate.standing != candidate.station &&
             (!standing.tide || !standing.info.reference || twin != standing.info.name))) {
            fail("a place is not where its station stands");
        }
        found.push_back(std::move(nearby));
    }
    return found;
}

std::optional<std::uint32_t> CatalogueIndex::find(std::uint32_t file, int record) const
{
    std::uint32_t low = 0;
    std::uint32_t high = m_recordCount;
    const auto before = [&](std::uint32_t at) {
        // Its file and number, in one piece.
        const std::string_view start =
            m_records.piece(std::size_t{at} * kRecordSize, 8, "a record");
        const auto itsFile = numberAt<std::uint32_t>(start, 0, "a record");
        const auto itsNumber = numberAt<std::int32_t>(start, 4, "a record");
        return itsFile < file || (itsFile == file && itsNumber < record);
    };
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (before(middle)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < m_recordCount) {
        const Fields found = fields(low);
        if (found.file == file && found.record == record) {
            return low;
        }
    }
    return std::nullopt;
}

std::string_view CatalogueIndex::text(std::string_view reference, bool lines) const
{
    const auto start = numberAt<std::uint32_t>(reference, 0, "a text");
    const auto size = numberAt<std::uint32_t>(reference, 4, "a text");
    const std::string_view text = m_texts.piece(start, size, "a text is out of place");
    // Plain ones are quick to check; the others, notes over lines and names with accents, are
    // checked once.
    if (!isPlainText(text) && !m_shownTexts.contains({text.data(), text.size(), lines})) {
        if (!(lines ? isShownLines(text) : isShownText(text))) {
            fail("a text is not as it is shown");
        }
        m_shownTexts.insert({text.data(), text.size(), lines});
    }
    return text;
}

CatalogueIndex::Fields CatalogueIndex::fields(std::uint32_t record) const
{
    if (record >= m_recordCount) {
        fail("a record is out of range");
    }
    const std::string_view bytes =
        m_records.piece(std::size_t{record} * kRecordSize, kRecordSize, "a record");
    Fields fields;
    std::size_t at = 0;
    fields.file = next<std::uint32_t>(bytes, at, "a record");
    fields.record = next<std::int32_t>(bytes, at, "a record");
    fields.kind = next<std::uint32_t>(bytes, at, "a record");
    fields.reference = next<std::int32_t>(bytes, at, "a record");
    fields.latitude = next<double>(bytes, at, "a record");
    fields.longitude = next<double>(bytes, at, "a record");
    std::uint64_t check = kCheckStart;
    for (std::size_t i = 0; i < kTexts; ++i) {
        std::string_view& text = fields.texts[i];
        text = this->text(bytes.substr(at, 8), i == kAliasText);
        check = checkOf(check, text);
        at += 8;
    }
    if (checkOf(check, bytes.substr(0, kFieldsSize)) !=
        numberAt<std::uint64_t>(bytes, at, "a record")) {
        fail("a record does not match its check");
    }
    const bool reference = (fields.kind & kReference) != 0;
    if (fields.file >= m_files.size() || !m_files[fields.file].problem.empty() ||
        fields.record < 0 || fields.kind > (kReference | kTide) ||
        !(fields.latitude >= -90 && fields.latitude <= 90) ||
        !(fields.longitude >= -180 && fields.longitude <= 360) ||
        (reference ? fields.reference != -1
                   : fields.reference < 0 ||
                         static_cast<std::uint32_t>(fields.reference) >= m_recordCount)) {
        fail("a record is out of place");
    }
    return fields;
}

bool CatalogueIndex::tide(std::uint32_t record) const
{
    return (fields(record).kind & kTide) != 0;
}

// For subordinate stations only: a reference station holds -1, which becomes 4294967295 here and
// fails as a record out of range.
std::uint32_t CatalogueIndex::referenceOf(std::uint32_t record) const
{
    const Fields own = fields(record);
    const auto reference = static_cast<std::uint32_t>(own.reference);
    const Fields its = fields(reference);
    // A tide station predicts from a reference station; a subordinate of a subordinate, as a
    // file may hold, only names it.
    if (its.file != own.file || ((own.kind & kTide) != 0 && (its.kind & kReference) == 0)) {
        fail("a reference is out of place");
    }
    return reference;
}

CatalogueIndex::ShownStation CatalogueIndex::shown(std::size_t station) const
{
    ShownStation shown;
    shown.record = recordOf(station);
    const Fields fields = this->fields(shown.record);
    shown.tide = (fields.kind & kTide) != 0;
    shown.info = infoOf(shown.record, fields);
    std::string names = foldedText(shown.info.name);
    for (const std::string& alias : shown.info.aliases) {
        names += '\t' + foldedText(alias);
    }
    if (names != foldedNames(station)) {
        fail("a station is not shown under its own name");
    }
    return shown;
}

StationInfo CatalogueIndex::info(std::uint32_t record) const
{
    return infoOf(record, fields(record));
}

StationInfo CatalogueIndex::infoOf(std::uint32_t record, const Fields& fields) const
{
    StationInfo info;
    info.record = fields.record;
    info.reference = (fields.kind & kReference) != 0;
    info.latitude = fields.latitude;
    info.longitude = fields.longitude;
    info.name = fields.texts[0];
    info.timeZone = fields.texts[1];
    info.datum = fields.texts[2];
    info.units = fields.texts[3];
    info.agency = fields.texts[4];
    info.stationId = fields.texts[5];
    info.notes = fields.texts[6];
    info.restriction = fields.texts[7];
    info.source = fields.texts[8];
    for (std::size_t start = 0; start < fields.texts[kAliasText].size();) {
        const std::string_view aliases = fields.texts[kAliasText];
        const std::size_t end = std::min(aliases.find('\n', start), aliases.size());
        info.aliases.emplace_back(aliases.substr(start, end - start));
        start = end + 1;
    }
    info.file = m_paths[fields.file];
    info.firstYear = m_files[fields.file].firstYear;
    info.lastYear = m_files[fields.file].lastYear;
    if (!info.reference) {
        const Fields reference = this->fields(referenceOf(record));
        info.referenceRecord = reference.record;
        info.referenceName = reference.texts[0];
        info.datum = reference.texts[2];
    }
    return info;
}

} // namespace tides
