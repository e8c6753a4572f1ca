#include "tides/stationrecords.h"
#include "tides/texts.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

namespace tides
{

namespace
{

constexpr std::string_view kMagic = "EBBMARK-TCD-2\n";
enum class Kind : char { Index = 'I', Constants = 'C', Current = 'K', Tables = 'T', Refusal = 'R' };

// Bounds no real file comes near; a field beyond them marks the answer as bad.
constexpr std::uint32_t kMostRecords = 1'000'000;
constexpr std::uint32_t kMostConstituents = 1000;
constexpr int kEarliestYear = 1;
constexpr int kLatestYear = 9999;
constexpr std::uint32_t kLongestText = 64 * 1024;
constexpr double kHighestSpeed = 0.01;  // radians per second; the fastest constituent is ~0.002
constexpr double kLargestLevel = 1000;  // metres
constexpr double kLargestAngle = 1.0e6; // radians
constexpr double kLargestFactor = 100;
constexpr std::int64_t kLongestOffset = 7 * 86400; // seconds

class Writer
{
public:
    // The kind is the one byte right after the magic; Reader looks for it there.
    explicit Writer(Kind kind)
    {
        m_bytes = kMagic;
        m_bytes += static_cast<char>(kind);
    }
    template <typename T> void number(T value)
    {
        // Values are copied in the machine's own byte order, so a big-endian build stops here
        // instead of writing another format. The width is that of T, which is why callers name a
        // fixed-width type for int and bool fields.
        static_assert(std::endian::native == std::endian::little);
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_bytes.append(raw, sizeof(T));
    }
    void text(std::string_view value)
    {
        // The length comes first, in four bytes: "abc" takes 7 bytes and an empty text 4.
        number(static_cast<std::uint32_t>(value.size()));
        m_bytes += value;
    }
    // Moves the bytes out, so it is the last call on a Writer.
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

class Reader
{
public:
    // Keeps a view, so the bytes must outlive the Reader and any view it hands out.
    explicit Reader(std::string_view bytes) : m_bytes(bytes)
    {
        // The size check makes sure that the kind byte is there to read.
        if (!m_bytes.starts_with(kMagic) || m_bytes.size() < kMagic.size() + 1) {
            fail("it does not start as an answer of the reader");
        }
        // A byte that is none of the three kinds is kept as it is; readerOf refuses it because it
        // differs from the kind asked for.
        m_kind = static_cast<Kind>(m_bytes[kMagic.size()]);
        m_at = kMagic.size() + 1;
        if (m_kind == Kind::Refusal) {
            // Thrown before the kind is compared, so the caller gets the reason itself and not a
            // complaint about the wrong kind.
            throw HarmonicsError(text("the reason", kLongestText));
        }
    }
    Kind kind() const { return m_kind; }

    template <typename T> T number(const char* field)
    {
        // m_at never passes the end, so the subtraction cannot wrap round.
        if (m_bytes.size() - m_at < sizeof(T)) {
            fail(std::string(field) + " is cut short");
        }
        T value;
        // Fields follow one another without padding, so a value may start at an address not
        // aligned for its type; memcpy copes with that.
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        if constexpr (std::is_floating_point_v<T>) {
            // within() relies on this: NaN compares false with both bounds and would pass as in
            // range.
            if (!std::isfinite(value)) {
                fail(std::string(field) + " is not a finite number");
            }
        }
        return value;
    }
    template <typename T> T within(const char* field, T lowest, T highest)
    {
        const T value = number<T>(field);
        if (value < lowest || value > highest) {
            fail(std::string(field) + " is out of range");
        }
        return value;
    }
    std::uint32_t count(const char* field, std::uint32_t most, std::size_t bytesEach)
    {
        // Callers resize by this count, so it is held against the bytes left before anything is
        // allocated. Dividing avoids a product that could overflow: with 130 bytes left and 61 for
        // each item, 2 passes and 3 is refused.
        const auto value = within<std::uint32_t>(field, 0, most);
        // Each item takes at least bytesEach: a count beyond what is left is a lie.
        if (bytesEach > 0 && value > (m_bytes.size() - m_at) / bytesEach) {
            fail(std::string(field) + " is more than the answer holds");
        }
        return value;
    }
    std::string text(const char* field, std::uint32_t longest = kLongestText)
    {
        return shownText(raw(field, longest));
    }
    // A text as it is when it needs no cleaning, else its cleaned copy kept in `cleaned`.
    std::string_view view(const char* field, std::deque<std::string>& cleaned)
    {
        const std::string_view bytes = raw(field, kLongestText);
        // A deque does not move its strings when it grows at the end, so views of texts cleaned
        // earlier stay valid. In a vector, growth could move short strings and leave those views
        // dangling.
        return isPlainText(bytes) ? bytes : cleaned.emplace_back(shownText(bytes));
    }
    // Notes keep their lines apart by semicolons, as they are shown on one line.
    std::string_view lines(const char* field, std::deque<std::string>& cleaned)
    {
        const std::string_view notes = raw(field, kLongestText);
        if (isPlainText(notes)) {
            return notes;
        }
        std::string joined;
        for (std::size_t start = 0; start < notes.size();) {
            // The last line may lack a newline: find then gives npos, the end becomes the size,
            // and start = end + 1 stops the loop.
            const std::size_t end = std::min(notes.find('\n', start), notes.size());
            std::string_view line = notes.substr(start, end - start);
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            // Blank lines leave no separator behind: "a\r\n\nb" becomes "a; b".
            if (!line.empty()) {
                joined += joined.empty() ? "" : "; ";
                joined += line;
            }
            start = end + 1;
        }
        return cleaned.emplace_back(shownText(joined));
    }
    // The next `size` bytes as they are.
    std::string_view bytes(const char* field, std::size_t size)
    {
        if (m_bytes.size() - m_at < size) {
            fail(std::string(field) + " is cut short");
        }
        const std::string_view bytes = m_bytes.substr(m_at, size);
        m_at += size;
        return bytes;
    }
    void end()
    {
        // Bytes left over mean that writer and reader disagree about the fields, even if each
        // value read so far was in range.
        if (m_at != m_bytes.size()) {
            fail("it goes on past its end");
        }
    }
    [[noreturn]] static void fail(const std::string& why)
    {
        throw HarmonicsError("the reader's answer is not usable: " + why);
    }

private:
    std::string_view raw(const char* field, std::uint32_t longest)
    {
        // With one byte for each item, count() refuses a length beyond what is left, so the substr
        // below is never cut short.
        const std::uint32_t size = count(field, longest, 1);
        const std::string_view bytes = m_bytes.substr(m_at, size);
        m_at += size;
        if (!isPlainText(bytes) && !isUtf8(bytes)) {
            fail(std::string(field) + " is not UTF-8");
        }
        return bytes;
    }

    std::string_view m_bytes;
    std::size_t m_at = 0;
    Kind m_kind = Kind::Refusal;
};

Reader readerOf(std::string_view bytes, Kind kind)
{
    Reader reader(bytes);
    // A well-formed index must not be read as constants, or the other way round.
    if (reader.kind() != kind) {
        Reader::fail("it answers another question");
    }
    return reader;
}

} // namespace

std::string encodeIndex(const FileIndex& index)
{
    Writer out(Kind::Index);
    out.number<std::int32_t>(index.firstYear);
    out.number<std::int32_t>(index.lastYear);
    out.number(static_cast<std::uint32_t>(index.entries.size()));
    for (const IndexEntry& entry : index.entries) {
        const StationInfo& info = entry.info;
        out.number<std::int32_t>(info.record);
        // Bit 0 marks a reference station and bit 1 a tide station: a reference tide station is 3,
        // a subordinate current station 0.
        out.number<std::uint8_t>((info.reference ? 1 : 0) | (entry.tide ? 2 : 0));
        out.number(info.latitude);
        out.number(info.longitude);
        out.number<std::int32_t>(info.referenceRecord);
        // decodeIndex reads these nine in the same order. All are plain texts, so swapping two on
        // one side would pass its checks and put them in the wrong fields.
        for (const std::string* text :
             {&info.name, &info.timeZone, &info.datum, &info.units, &info.agency, &info.stationId,
              &info.notes, &info.restriction, &info.source}) {
            out.text(*text);
        }
    }
    return out.take();
}

IndexView decodeIndex(std::string_view bytes)
{
    Reader in = readerOf(bytes, Kind::Index);
    IndexView index;
    index.firstYear = in.within<std::int32_t>("the first year", kEarliestYear, kLatestYear);
    // One less than the first year stands for no years at all: 1970 and 1969 are accepted, 1970
    // and 1968 are not.
    index.lastYear = in.within<std::int32_t>("the last year", index.firstYear - 1, kLatestYear);
    // A record takes at least its numbers and nine empty texts.
    constexpr std::size_t kSmallestEntry = 4 + 1 + 8 + 8 + 4 + 9 * 4;
    // The smallest entry is 61 bytes, which bounds the resize below by the size of the answer.
    const std::uint32_t records = in.count("the number of records", kMostRecords, kSmallestEntry);
    index.entries.resize(records);
    for (std::uint32_t i = 0; i < records; ++i) {
        IndexEntryView& entry = index.entries[i];
        // Both bounds are i, so records must come in order without gaps and an entry's position
        // equals its record number.
        entry.record = in.within<std::int32_t>("a record number", static_cast<std::int32_t>(i),
                                               static_cast<std::int32_t>(i));
        const auto flags = in.within<std::uint8_t>("a record's kind", 0, 3);
        entry.reference = (flags & 1) != 0;
        entry.tide = (flags & 2) != 0;
        entry.latitude = in.within("a latitude", -90.0, 90.0);
        // Takes longitudes counted from -180 to 180 as well as from 0 to 360, and keeps them as
        // written.
        entry.longitude = in.within("a longitude", -180.0, 360.0);
        // -1 means none; any other value is a valid position in entries.
        entry.referenceRecord = in.within<std::int32_t>("a reference record", -1,
                                                        static_cast<std::int32_t>(records) - 1);
        if (!entry.reference && entry.referenceRecord < 0) {
            Reader::fail("a subordinate station has no reference");
        }
        entry.name = in.view("a station's name", index.cleaned);
        entry.timeZone = in.view("a time zone", index.cleaned);
        entry.datum = in.view("a datum", index.cleaned);
        entry.units = in.view("a unit", index.cleaned);
        entry.agency = in.view("an agency", index.cleaned);
        entry.stationId = in.view("a station number", index.cleaned);
        entry.notes = in.lines("notes", index.cleaned);
        entry.restriction = in.view("a restriction", index.cleaned);
        entry.source = in.view("a source", index.cleaned);
    }
    in.end();
    // The cleaned texts travel with the entries that view them; moving the deque leaves its
    // strings where they are.
    return index;
}

namespace
{

void writeConstants(Writer& out, const StationConstants& constants)
{
    out.number<std::int32_t>(constants.record);
    out.text(constants.name);
    out.number<std::int32_t>(constants.referenceRecord);
    out.number(constants.datum);
    out.number<std::int32_t>(constants.firstYear);
    out.number<std::uint8_t>(constants.tables == NodalTables::BetweenMidYears ? 1 : 0);
    const std::size_t years =
        constants.constituents.empty() ? 0 : constants.constituents.front().nodeFactor.size();
    out.number(static_cast<std::uint32_t>(years));
    out.number(static_cast<std::uint32_t>(constants.constituents.size()));
    for (const Constituent& constituent : constants.constituents) {
        out.number(constituent.speed);
        out.number(constituent.amplitude);
        out.number(constituent.phase);
        for (std::size_t year = 0; year < years; ++year) {
            out.number(constituent.nodeFactor[year]);
            out.number(constituent.equilibrium[year]);
        }
    }
    out.number<std::uint8_t>(constants.subordinate ? 1 : 0);
    if (constants.subordinate) {
        const Offsets& offsets = constants.offsets;
        out.number<std::int64_t>(offsets.highTime.count());
        out.number<std::int64_t>(offsets.lowTime.count());
        out.number(offsets.highMultiply);
        out.number(offsets.highAdd);
        out.number(offsets.lowMultiply);
        out.number(offsets.lowAdd);
    }
}

StationConstants readConstants(Reader& in)
{
    StationConstants constants;
    constants.record = in.within<std::int32_t>("the record number", 0, kMostRecords);
    constants.name = in.text("the station's name");
    constants.referenceRecord = in.within<std::int32_t>("the reference record", 0, kMostRecords);
    constants.datum = in.within("the datum", -kLargestLevel, kLargestLevel);
    constants.firstYear = in.within<std::int32_t>("the first year", kEarliestYear, kLatestYear);
    constants.tables = in.within<std::uint8_t>("how the tables hold", 0, 1) == 1
                           ? NodalTables::BetweenMidYears
                           : NodalTables::Yearly;
    const std::uint32_t years =
        in.within<std::uint32_t>("the number of years", 1,
                                 static_cast<std::uint32_t>(kLatestYear - constants.firstYear + 1));
    const std::uint32_t count =
        in.count("the number of constituents", kMostConstituents, 24 + years * 8);
    constants.constituents.resize(count);
    for (Constituent& constituent : constants.constituents) {
        constituent.speed = in.within("a speed", 0.0, kHighestSpeed);
        constituent.amplitude = in.within("an amplitude", 0.0, kLargestLevel);
        constituent.phase = in.within("a phase", -kLargestAngle, kLargestAngle);
        constituent.nodeFactor.resize(years);
        constituent.equilibrium.resize(years);
        // The bulk of a station's answer: checked in one pass, which also refuses NaN.
        const std::string_view tables = in.bytes("the yearly tables", std::size_t{years} * 8);
        bool inRange = true;
        for (std::uint32_t year = 0; year < years; ++year) {
            float factor;
            float equilibrium;
            std::memcpy(&factor, tables.data() + year * 8, 4);
            std::memcpy(&equilibrium, tables.data() + year * 8 + 4, 4);
            inRange = inRange && factor >= 0.0F && factor <= static_cast<float>(kLargestFactor) &&
                      std::abs(equilibrium) <= static_cast<float>(kLargestAngle);
            constituent.nodeFactor[year] = factor;
            constituent.equilibrium[year] = equilibrium;
        }
        if (!inRange) {
            Reader::fail("a node factor or an equilibrium argument is out of range");
        }
    }
    constants.subordinate = in.within<std::uint8_t>("the station's kind", 0, 1) == 1;
    if (constants.subordinate) {
        Offsets& offsets = constants.offsets;
        offsets.highTime = std::chrono::seconds{
            in.within<std::int64_t>("a time offset", -kLongestOffset, kLongestOffset)};
        offsets.lowTime = std::chrono::seconds{
            in.within<std::int64_t>("a time offset", -kLongestOffset, kLongestOffset)};
        offsets.highMultiply = in.within("a level ratio", -kLargestFactor, kLargestFactor);
        offsets.highAdd = in.within("a level offset", -kLargestLevel, kLargestLevel);
        offsets.lowMultiply = in.within("a level ratio", -kLargestFactor, kLargestFactor);
        offsets.lowAdd = in.within("a level offset", -kLargestLevel, kLargestLevel);
    } else if (constants.referenceRecord != constants.record) {
        Reader::fail("a reference station's constants are another's");
    }
    return constants;
}

constexpr std::int64_t kNoSlackOffset = std::numeric_limits<std::int64_t>::min();

void writeSlack(Writer& out, const std::optional<std::chrono::seconds>& offset)
{
    out.number<std::int64_t>(offset ? offset->count() : kNoSlackOffset);
}

std::optional<std::chrono::seconds> readSlack(Reader& in)
{
    const auto offset = in.number<std::int64_t>("a slack offset");
    if (offset == kNoSlackOffset) {
        return std::nullopt;
    }
    if (offset < -kLongestOffset || offset > kLongestOffset) {
        Reader::fail("a slack offset is out of range");
    }
    return std::chrono::seconds{offset};
}

} // namespace

std::string encodeConstants(const StationConstants& constants)
{
    Writer out(Kind::Constants);
    writeConstants(out, constants);
    return out.take();
}

StationConstants decodeConstants(std::string_view bytes)
{
    Reader in = readerOf(bytes, Kind::Constants);
    StationConstants constants = readConstants(in);
    in.end();
    return constants;
}

std::string encodeCurrent(const CurrentConstants& constants)
{
    Writer out(Kind::Current);
    writeConstants(out, constants.harmonic);
    out.number<std::uint8_t>(constants.hydraulic ? 1 : 0);
    out.number<std::int32_t>(constants.floodDirection);
    out.number<std::int32_t>(constants.ebbDirection);
    writeSlack(out, constants.slackBeforeFlood);
    writeSlack(out, constants.slackBeforeEbb);
    return out.take();
}

CurrentConstants decodeCurrent(std::string_view bytes)
{
    Reader in = readerOf(bytes, Kind::Current);
    CurrentConstants constants;
    constants.harmonic = readConstants(in);
    constants.hydraulic = in.within<std::uint8_t>("whether it is hydraulic", 0, 1) == 1;
    constants.floodDirection = in.within<std::int32_t>("the flood direction", -1, 359);
    constants.ebbDirection = in.within<std::int32_t>("the ebb direction", -1, 359);
    constants.slackBeforeFlood = readSlack(in);
    constants.slackBeforeEbb = readSlack(in);
    in.end();
    return constants;
}

std::string encodeTables(const FileTables& tables)
{
    Writer out(Kind::Tables);
    out.number<std::int32_t>(tables.firstYear);
    const std::size_t years =
        tables.constituents.empty() ? 0 : tables.constituents.front().nodeFactor.size();
    out.number(static_cast<std::uint32_t>(years));
    out.number(static_cast<std::uint32_t>(tables.constituents.size()));
    for (const ConstituentTable& constituent : tables.constituents) {
        out.text(constituent.name);
        out.number(constituent.speed);
        for (std::size_t year = 0; year < years; ++year) {
            out.number(constituent.nodeFactor[year]);
            out.number(constituent.equilibrium[year]);
        }
    }
    return out.take();
}

FileTables decodeTables(std::string_view bytes)
{
    Reader in = readerOf(bytes, Kind::Tables);
    FileTables tables;
    tables.firstYear = in.within<std::int32_t>("the first year", kEarliestYear, kLatestYear);
    const std::uint32_t years =
        in.within<std::uint32_t>("the number of years", 1,
                                 static_cast<std::uint32_t>(kLatestYear - tables.firstYear + 1));
    const std::uint32_t count =
        in.count("the number of constituents", kMostConstituents, 12 + years * 8);
    tables.constituents.resize(count);
    constexpr double kHighestDegreesPerHour = kHighestSpeed * 3600 * 180 / std::numbers::pi;
    for (ConstituentTable& constituent : tables.constituents) {
        constituent.name = in.text("a constituent's name", 64);
        constituent.speed = in.within("a speed", 0.0, kHighestDegreesPerHour);
        for (std::uint32_t year = 0; year < years; ++year) {
            constituent.nodeFactor.push_back(
                in.within("a node factor", 0.0F, static_cast<float>(kLargestFactor)));
            constituent.equilibrium.push_back(in.within("an equilibrium argument",
                                                        -static_cast<float>(kLargestAngle),
                                                        static_cast<float>(kLargestAngle)));
        }
    }
    in.end();
    return tables;
}

// Decoding these bytes throws the reason as a HarmonicsError. One longer than 64 KiB would be
// reported as out of range instead, as Reader applies that limit.
std::string encodeRefusal(std::string_view reason)
{
    Writer out(Kind::Refusal);
    out.text(reason);
    return out.take();
}

} // namespace tides
