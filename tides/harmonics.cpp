#include "tides/harmonics.h"
#include "tides/catalogueindex.h"
#include "tides/readerprocess.h"
#include "tides/referencemodel.h"
#include "tides/stationrecords.h"
#include "tides/stationsearch.h"
#include "tides/subordinatemodel.h"
#include "tides/tcdreader.h"
#include "tides/texts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace tides
{

namespace
{

constexpr std::string_view kIndexPart = "index";

// A reader that could not even start may start next time; anything else is the file's.
bool isLasting(std::string_view why)
{
    return !why.starts_with("cannot start");
}

// What could be read into `answer`, or why not: a refusal read from the cache is as good as a
// fresh one. `check` sees the answer where it is kept.
void answerFor(const FileKey& key, const StationCache& cache, const std::string& part,
               const std::function<std::string()>& read,
               const std::function<void(const std::string&)>& check, std::string& answer)
{
    if (std::optional<std::string> cached = cache.load(key, part)) {
        // Moved into the caller's string before the check, so that what `check` decodes can point
        // into it.
        answer = std::move(*cached);
        try {
            check(answer);
            return;
        } catch (const HarmonicsError&) {
            // A refusal stays one; anything else in the cache is not ours to trust: read again.
            if (answer.starts_with("EBBMARK-TCD-2\nR")) {
                throw;
            }
        }
    }
    // A fresh answer that fails its check is treated like a refusal by the reader: the reason is
    // stored, if it lasts, and thrown on.
    try {
        answer = answerOfReader(read);
        check(answer);
    } catch (const HarmonicsError& error) {
        const std::string_view why = error.what();
        if (isLasting(why)) {
            cache.store(key, part, encodeRefusal(why));
        }
        throw;
    }
    cache.store(key, part, answer);
}

std::vector<StationInfo> matching(const std::vector<const Harmonics::Record*>& records,
                                  std::string_view text)
{
    std::vector<StationInfo> found;
    const std::string folded = foldedText(text);
    for (const Harmonics::Record* record : records) {
        if (record->tide && record->folded.find(folded) != std::string::npos) {
            found.push_back(record->info());
        }
    }
    return found;
}

// Without a station of that very name: the one tide station whose name contains it, else the
// one harmonic record of the place named, else the first station that is not a tide one.
void decide(StationLookup& lookup, std::optional<StationInfo> other, std::string_view name)
{
    std::optional<std::size_t> samePlace;
    std::size_t harmonicsOfPlace = 0;
    for (std::size_t i = 0; i < lookup.matches.size(); ++i) {
        const PlaceMatch match = placeMatch(lookup.matches[i], name);
        if (lookup.matches[i].reference &&
            (match == PlaceMatch::Same || match == PlaceMatch::Name)) {
            samePlace = i;
            ++harmonicsOfPlace;
        }
    }
    if (harmonicsOfPlace == 1 && lookup.matches.size() > 1) {
        lookup.matches = {std::move(lookup.matches[*samePlace])};
    }
    if (lookup.matches.size() == 1) {
        lookup.station = lookup.matches.front();
        lookup.outcome = StationLookup::Outcome::Found;
        lookup.matches.clear();
    } else if (lookup.matches.size() > 1) {
        lookup.outcome = StationLookup::Outcome::Ambiguous;
    } else if (other) {
        lookup.station = std::move(*other);
        lookup.outcome = StationLookup::Outcome::NotTide;
    }
}

StationLookup lookUp(const std::vector<const Harmonics::Record*>& records, std::string_view name)
{
    StationLookup lookup;
    const std::string folded = foldedText(name);
    if (folded.empty()) {
        return lookup;
    }
    std::optional<StationInfo> other;
    for (const Harmonics::Record* record : records) {
        if (record->folded == folded) {
            lookup.station = record->info();
            lookup.outcome =
                record->tide ? StationLookup::Outcome::Found : StationLookup::Outcome::NotTide;
            lookup.matches.clear();
            return lookup;
        }
        if (record->folded.find(folded) == std::string::npos) {
            continue;
        }
        if (record->tide) {
            lookup.matches.push_back(record->info());
        } else if (!other) {
            other = record->info();
        }
    }
    decide(lookup, std::move(other), name);
    return lookup;
}

std::shared_ptr<const StationModel> referenceModel(const StationInfo& info,
                                                   const StationConstants& constants)
{
    return std::make_shared<ReferenceModel>(info, constants.datum, constants.firstYear,
                                            constants.constituents, constants.tables);
}

// A tide station's prediction from its file, which must still be as it was indexed: `own` as
// the index has it, and a subordinate station's reference.
Station stationFromFile(const FileKey& indexed, const StationCache& cache, const StationInfo& own,
                        const std::optional<StationInfo>& reference)
{
    const std::string& path = indexed.path;
    FileKey key;
    try {
        key = keyOfFile(path);
    } catch (const HarmonicsError& error) {
        throw HarmonicsError("cannot read the harmonics file " + path + ": " + error.what());
    }
    // Record numbers hold only for the file that was indexed: in a changed file the same number
    // could be another station's.
    if (key != indexed) {
        throw HarmonicsError("the harmonics file " + path + " changed while it was in use");
    }
    StationConstants constants;
    std::string answer;
    try {
        answerFor(
            key, cache, std::to_string(own.record),
            [path, number = own.record] { return readConstantsAnswer(path, number); },
            [&](const std::string& answer) {
                constants = decodeConstants(answer);
                // A reference station counts as its own reference: record 7 must come back with 7,
                // a subordinate one with the number of the record it follows.
                const int referenceRecord = own.reference ? own.record : own.referenceRecord;
                // `subordinate` is the opposite of `reference`, so equal values are a mismatch.
                // The last year follows from the count of node factors: 1970 with 68 of them gives
                // 1970 + 68 - 1 = 2037, which must be the index's. Without constituents there is
                // no front() to count from, so the year test is left out.
                if (constants.record != own.record || constants.name != own.name ||
                    constants.referenceRecord != referenceRecord ||
                    constants.subordinate == own.reference ||
                    constants.firstYear != own.firstYear ||
                    (!constants.constituents.empty() &&
                     constants.firstYear +
                             static_cast<int>(constants.constituents.front().nodeFactor.size()) -
                             1 !=
                         own.lastYear)) {
                    // Thrown inside answerFor(): a cached answer that fails here is read again, a
                    // fresh one is stored as a refusal.
                    throw HarmonicsError("the reader's answer is not usable: it is for another "
                                         "station");
                }
            },
            answer);
    } catch (const HarmonicsError& error) {
        throw HarmonicsError("cannot read " + own.name + " in " + path + ": " + error.what());
    }
    if (own.reference) {
        return Station(referenceModel(own, constants));
    }
    // One answer serves both models: the constants read for a subordinate station hold the tables
    // its reference predicts from, and its own offsets. Callers set `reference` whenever
    // `own.reference` is false.
    return Station(std::make_shared<SubordinateModel>(own, referenceModel(*reference, constants),
                                                      constants.offsets));
}

// A tide station, or (with `currents`) a current station.
bool isOfKind(const CatalogueIndex::ShownStation& shown, bool currents)
{
    return currents ? !shown.tide && isCurrentUnit(shown.info.units) : shown.tide;
}

// A current station's prediction from its file, which must still be as it was indexed.
CurrentStation currentFromFile(const FileKey& indexed, const StationCache& cache,
                               const StationInfo& own)
{
    const std::string& path = indexed.path;
    if (keyOfFile(path) != indexed) {
        throw HarmonicsError("the harmonics file " + path + " changed while it was in use");
    }
    CurrentConstants constants;
    std::string answer;
    try {
        answerFor(
            indexed, cache, "current-" + std::to_string(own.record),
            [path, number = own.record] { return readCurrentAnswer(path, number); },
            [&](const std::string& answer) {
                constants = decodeCurrent(answer);
                const StationConstants& sum = constants.harmonic;
                const int referenceRecord = own.reference ? own.record : own.referenceRecord;
                if (sum.record != own.record || sum.name != own.name ||
                    sum.referenceRecord != referenceRecord || sum.subordinate == own.reference ||
                    sum.firstYear != own.firstYear) {
                    throw HarmonicsError("the reader's answer is not usable: it is for another "
                                         "station");
                }
            },
            answer);
    } catch (const HarmonicsError& error) {
        throw HarmonicsError("cannot read " + own.name + " in " + path + ": " + error.what());
    }
    return CurrentStation(own, constants);
}

} // namespace

// What index() builds and then leaves in place: `view` is decoded from `answer`, `records` point
// into `view` and `folded`, and `all` points into `records`. Changing one of them afterwards can
// leave the others pointing at nothing.
struct Harmonics::Index {
    FileKey key;
    std::string answer;
    IndexView view;
    std::string folded; // every record's folded name, one after another
    std::vector<Record> records;
    std::vector<const Record*> all;
};

StationInfo Harmonics::Record::info() const
{
    const Index& index = *file->m_index;
    StationInfo info;
    info.record = entry->record;
    info.name = entry->name;
    info.latitude = entry->latitude;
    info.longitude = entry->longitude;
    info.reference = entry->reference;
    info.timeZone = entry->timeZone;
    info.referenceRecord = entry->referenceRecord;
    info.datum = entry->datum;
    info.units = entry->units;
    info.agency = entry->agency;
    info.stationId = entry->stationId;
    info.notes = entry->notes;
    info.restriction = entry->restriction;
    info.source = entry->source;
    info.file = file->m_path;
    info.firstYear = index.view.firstYear;
    info.lastYear = index.view.lastYear;
    // A subordinate station is given its reference's name and datum, the latter in place of the
    // entry's own. A record number is used as a position in `entries`.
    if (!entry->reference) {
        const IndexEntryView& reference =
            index.view.entries[static_cast<std::size_t>(entry->referenceRecord)];
        info.referenceName = reference.name;
        info.datum = reference.datum;
    }
    return info;
}

Harmonics::Harmonics(std::string path, StationCache cache)
    : m_path(std::move(path)), m_cache(std::move(cache))
{
}

Harmonics::~Harmonics() = default;

// Reads the file on the first call and keeps the outcome either way: later calls return the same
// index, or throw the same failure without another try, even when that failure is not a lasting
// one.
const Harmonics::Index& Harmonics::index() const
{
    if (m_index) {
        return *m_index;
    }
    if (!m_failure.empty()) {
        throw HarmonicsError(m_failure);
    }
    try {
        auto index = std::make_unique<Index>();
        index->key = keyOfFile(m_path);
        answerFor(
            index->key, m_cache, std::string(kIndexPart),
            [path = m_path] { return readIndexAnswer(path); },
            [&index](const std::string& answer) { index->view = decodeIndex(answer); },
            index->answer);
        const std::vector<IndexEntryView>& entries = index->view.entries;
        // All names are joined before a view of them is taken, since growing the string can move
        // it. Names that fold to 6 and 4 bytes give the ends 6 and 10, so the second view starts
        // at 6 and is 10 - 6 = 4 long.
        std::vector<std::size_t> ends;
        ends.reserve(entries.size());
        for (const IndexEntryView& entry : entries) {
            index->folded += foldedText(entry.name);
            ends.push_back(index->folded.size());
        }
        index->records.reserve(entries.size());
        std::size_t start = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const IndexEntryView& entry = entries[i];
            Record record;
            record.file = this;
            record.entry = &entry;
            record.folded = std::string_view(index->folded).substr(start, ends[i] - start);
            start = ends[i];
            // A subordinate of a subordinate has no constants to follow.
            record.tide =
                entry.tide && (entry.reference ||
                               entries[static_cast<std::size_t>(entry.referenceRecord)].reference);
            index->records.push_back(record);
        }
        for (const Record& record : index->records) {
            index->all.push_back(&record);
        }
        m_index = std::move(index);
    } catch (const HarmonicsError& error) {
        // Judged on the bare reason, before the path is put in front of it, because isLasting()
        // looks at how the text starts.
        m_failureLasts = isLasting(error.what());
        m_failure = "cannot read the harmonics file " + m_path + ": " + error.what();
        throw HarmonicsError(m_failure);
    }
    return *m_index;
}

const std::vector<Harmonics::Record>& Harmonics::records() const
{
    return index().records;
}

std::vector<StationInfo> Harmonics::stations(std::string_view text) const
{
    return matching(index().all, text);
}

StationLookup Harmonics::find(std::string_view name) const
{
    return lookUp(index().all, name);
}

Station Harmonics::station(const StationInfo& info) const
{
    const Index& file = index();
    // `info` comes from the caller and may belong to another file, so its number is checked to be
    // in range before it serves as a position, and the name found there must be the same.
    if (info.record < 0 || static_cast<std::size_t>(info.record) >= file.records.size() ||
        file.records[static_cast<std::size_t>(info.record)].entry->name != info.name) {
        throw HarmonicsError("no station " + info.name + " in " + m_path);
    }
    const Record& record = file.records[static_cast<std::size_t>(info.record)];
    if (!record.tide) {
        throw HarmonicsError(info.name + " is not a tide station");
    }
    const StationInfo own = record.info();
    std::optional<StationInfo> reference;
    if (!own.reference) {
        reference = file.records[static_cast<std::size_t>(own.referenceRecord)].info();
    }
    return stationFromFile(file.key, m_cache, own, reference);
}

std::pair<int, int> Harmonics::years() const
{
    return {index().view.firstYear, index().view.lastYear};
}

bool Harmonics::failureLasts() const
{
    return m_failureLasts;
}

// The restriction wins; otherwise the first field of the notes with the key "licence" or "license"
// gives its value, even an empty one. Notes are cut at semicolons and line ends, and a field at
// its first colon or equals sign: "source: survey; licence = free: see text" gives "free: see
// text".
std::string licenceOf(const StationInfo& station)
{
    if (!station.restriction.empty()) {
        return station.restriction;
    }
    const std::string_view notes = station.notes;
    const auto trimmed = [](std::string_view text) {
        while (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
        while (!text.empty() && text.back() == ' ') {
            text.remove_suffix(1);
        }
        return text;
    };
    for (std::size_t start = 0; start < notes.size();) {
        const std::size_t end = std::min(notes.find_first_of(";\n", start), notes.size());
        const std::string_view field = trimmed(notes.substr(start, end - start));
        start = end + 1;
        const std::size_t separator = field.find_first_of(":=");
        if (separator == std::string_view::npos) {
            continue;
        }
        const std::string key = foldedText(trimmed(field.substr(0, separator)));
        if (key == "licence" || key == "license") {
            return std::string(trimmed(field.substr(separator + 1)));
        }
    }
    return {};
}

Provenance provenanceOf(const StationInfo& station)
{
    Provenance provenance;
    // Debian's file, and the importer after it, name NOAA by its National Ocean Service.
    provenance.provider = station.agency == "NOS" ? "NOAA" : station.agency;
    provenance.stationId = station.stationId;
    provenance.gaugeAnalysis = station.agency.starts_with("TICON");
    return provenance;
}

std::string nameAnswering(const StationInfo& station, std::string_view asked)
{
    const std::string folded = foldedText(asked);
    for (const std::string& alias : station.aliases) {
        if (foldedText(alias) == folded) {
            return alias;
        }
    }
    return station.name;
}

struct Catalogue::Merged {
    std::vector<FileState> files; // as they were when the index was read or made
    std::optional<CacheFile> cached;
    std::string built;
    std::optional<CatalogueIndex> index;
};

namespace
{

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
}

// Each part of a list separated by colons, empty ones left out.
template <typename Each> void split(std::string_view list, const Each& each)
{
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) {
            each(std::string(list.substr(start, end - start)));
        }
        start = end + 1;
    }
}

} // namespace

std::vector<std::string> Catalogue::harmonicsFolders()
{
    std::vector<std::string> folders;
    const auto add = [&](const std::string& dataDirectory) {
        if (!dataDirectory.empty() && dataDirectory.front() == '/') {
            folders.push_back(dataDirectory + "/ebbmark/harmonics");
        }
    };
    std::string dataHome = environment("XDG_DATA_HOME");
    if (dataHome.empty() && !environment("HOME").empty()) {
        dataHome = environment("HOME") + "/.local/share";
    }
    add(dataHome);
    std::string dataDirectories = environment("XDG_DATA_DIRS");
    if (dataDirectories.empty()) {
        dataDirectories = "/usr/local/share:/usr/share";
    }
    split(dataDirectories, add);
    return folders;
}

std::vector<std::string> Catalogue::installedFiles()
{
    std::vector<std::string> files;
    split(environment("HFILE_PATH"), [&](const std::string& path) { files.push_back(path); });
    for (const std::string& folder : harmonicsFolders()) {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            if (item.path().extension() == ".tcd") {
                found.push_back(item.path().string());
            }
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    files.emplace_back(Harmonics::kDefaultPath);
    // A file named twice is read once, where it first comes.
    std::vector<std::string> unique;
    std::set<std::string> seen;
    for (std::string& file : files) {
        std::error_code error;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, error);
        if (seen.insert(error ? file : canonical.string()).second) {
            unique.push_back(std::move(file));
        }
    }
    return unique;
}

Catalogue::Catalogue(std::vector<std::string> paths, StationCache cache) : m_cache(cache)
{
    for (std::string& path : paths) {
        m_files.push_back(std::make_unique<Harmonics>(std::move(path), cache));
    }
}

Catalogue::~Catalogue() = default;

std::vector<std::string> Catalogue::paths() const
{
    std::vector<std::string> paths;
    for (const auto& file : m_files) {
        paths.push_back(file->path());
    }
    return paths;
}

std::vector<FileState> Catalogue::states() const
{
    std::vector<FileState> states;
    for (const auto& file : m_files) {
        states.push_back(stateOfFile(file->path()));
    }
    return states;
}

const Catalogue::Merged& Catalogue::merged() const
{
    if (m_merged) {
        return *m_merged;
    }
    std::vector<FileState> files = states();
    if (std::optional<CacheFile> cached =
            m_cache.open(catalogueFileName(files), catalogueHeader(files))) {
        auto merged = std::make_unique<Merged>();
        merged->files = files;
        merged->cached.emplace(std::move(*cached));
        try {
            merged->index.emplace(*merged->cached, paths());
            m_merged = std::move(merged);
            return *m_merged;
        } catch (const CatalogueIndexError&) {
            // Not whole, or not this version's: made again below.
        }
    }
    m_merged = built(std::move(files));
    return *m_merged;
}

std::unique_ptr<Catalogue::Merged> Catalogue::built(std::vector<FileState> states) const
{
    using Number = std::pair<std::string_view, std::string_view>;
    struct NumberHash {
        std::size_t operator()(const Number& number) const
        {
            const std::hash<std::string_view> hash;
            return hash(number.first) * 31 + hash(number.second);
        }
    };
    std::unordered_set<std::string_view> names;
    // Each number shown, with the record kept for it.
    std::unordered_map<Number, std::size_t, NumberHash> numbers;
    std::vector<CatalogueFile> files;
    std::vector<CatalogueRecord> kept;
    bool lasting = true;
    for (std::size_t number = 0; number < m_files.size(); ++number) {
        const Harmonics& file = *m_files[number];
        CatalogueFile& part = files.emplace_back();
        const std::vector<Harmonics::Record>* records = nullptr;
        try {
            records = &file.records();
            std::tie(part.firstYear, part.lastYear) = file.years();
        } catch (const HarmonicsError& error) {
            part.problem = error.what();
            lasting = lasting && file.failureLasts();
            continue;
        }
        // Within a file every record counts; across files the first one of a station wins.
        std::vector<bool> shown(records->size());
        std::vector<bool> needed(records->size());
        for (std::size_t i = 0; i < records->size(); ++i) {
            const Harmonics::Record& record = (*records)[i];
            const Number itsNumber{record.entry->agency, record.entry->stationId};
            const bool numbered = !itsNumber.first.empty() && !itsNumber.second.empty();
            shown[i] = !names.contains(record.folded) && !(numbered && numbers.contains(itsNumber));
        }
        // Each shown station's chain of references, which a subordinate of a subordinate
        // makes two long, stays with it.
        for (std::size_t i = 0; i < records->size(); ++i) {
            for (std::size_t at = i; shown[i] && !(*records)[at].entry->reference;) {
                at = static_cast<std::size_t>((*records)[at].entry->referenceRecord);
                if (needed[at]) {
                    break;
                }
                needed[at] = true;
            }
        }
        for (std::size_t i = 0; i < records->size(); ++i) {
            const Harmonics::Record& record = (*records)[i];
            const Number itsNumber{record.entry->agency, record.entry->stationId};
            if (shown[i]) {
                names.insert(record.folded);
                if (!itsNumber.first.empty() && !itsNumber.second.empty()) {
                    numbers.try_emplace(itsNumber, kept.size());
                }
            } else if (record.tide && !names.contains(record.folded)) {
                // An earlier file's record of the same station answers to this name too.
                kept[numbers.at(itsNumber)].aliases.emplace_back(record.entry->name, record.folded);
                names.insert(record.folded);
            }
            if (shown[i] || needed[i]) {
                kept.push_back({static_cast<std::uint32_t>(number),
                                record.entry,
                                record.folded,
                                record.tide,
                                shown[i],
                                {}});
            }
        }
    }
    auto merged = std::make_unique<Merged>();
    merged->built = encodeCatalogue(files, kept);
    // Kept for the next run only when it holds for the files as they are now.
    if (lasting && this->states() == states) {
        m_cache.store(catalogueFileName(states), catalogueHeader(states), merged->built);
    }
    merged->files = std::move(states);
    merged->index.emplace(merged->built, paths());
    return merged;
}

// Runs `use` on the index and, if the bytes prove bad, once more on an index built afresh. So
// `use` must start from nothing each time, and its result must not point into the index, which a
// rebuild replaces.
template <typename Use> auto Catalogue::withIndex(const Use& use) const
{
    try {
        return use(merged());
    } catch (const CatalogueIndexError&) {
        // A cache file that holds together at its start but not further on: made again.
    }
    try {
        // The states are copied for built() before m_merged is replaced. If m_merged is still
        // empty, the states are taken anew.
        m_merged = built(m_merged ? m_merged->files : states());
        return use(*m_merged);
    } catch (const CatalogueIndexError& error) {
        throw HarmonicsError(error.what());
    }
}

std::vector<StationInfo> Catalogue::listed(std::string_view text, bool currents) const
{
    const std::string folded = foldedText(text);
    return withIndex([&](const Merged& merged) {
        const CatalogueIndex& index = *merged.index;
        std::vector<StationInfo> found;
        const auto add = [&](std::size_t station) {
            CatalogueIndex::ShownStation shown = index.shown(station);
            if (isOfKind(shown, currents)) {
                found.push_back(std::move(shown.info));
            }
        };
        if (folded.empty()) {
            for (std::size_t station = 0; station < index.size(); ++station) {
                add(station);
            }
        } else {
            for (const std::size_t station : index.containing(folded)) {
                add(station);
            }
        }
        return found;
    });
}

std::vector<StationInfo> Catalogue::nearest(GeoPoint place, std::size_t count) const
{
    return withIndex([&](const Merged& merged) {
        std::vector<CatalogueIndex::Nearby> found = merged.index->nearest(place, count);
        std::vector<std::string> folded;
        for (const CatalogueIndex::Nearby& nearby : found) {
            folded.push_back(' ' + searchFolded(nearby.shown.info.name) + ' ');
        }
        std::vector<std::size_t> order(found.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Equally near ones as a list by name orders them.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const StationInfo& infoA = found[a].shown.info;
            const StationInfo& infoB = found[b].shown.info;
            if (found[a].distance != found[b].distance) {
                return found[a].distance < found[b].distance;
            }
            const ListedStation listedA{infoA.name, folded[a], infoA.reference};
            const ListedStation listedB{infoB.name, folded[b], infoB.reference};
            if (listedBefore(listedA, listedB) || listedBefore(listedB, listedA)) {
                return listedBefore(listedA, listedB);
            }
            return found[a].station < found[b].station;
        });
        std::vector<StationInfo> nearest;
        for (std::size_t i = 0; i < std::min(count, order.size()); ++i) {
            nearest.push_back(std::move(found[order[i]].shown.info));
        }
        return nearest;
    });
}

StationLookup Catalogue::lookUp(std::string_view name, bool currents) const
{
    const std::string folded = foldedText(name);
    if (folded.empty()) {
        return {};
    }
    return withIndex([&](const Merged& merged) {
        const CatalogueIndex& index = *merged.index;
        StationLookup lookup;
        if (const std::optional<std::size_t> station = index.named(folded)) {
            CatalogueIndex::ShownStation shown = index.shown(*station);
            lookup.outcome = isOfKind(shown, currents) ? StationLookup::Outcome::Found
                                                       : StationLookup::Outcome::NotTide;
            lookup.station = std::move(shown.info);
            return lookup;
        }
        std::optional<StationInfo> other;
        for (const std::size_t station : index.containing(folded)) {
            CatalogueIndex::ShownStation shown = index.shown(station);
            // Another file's name of it, in full: it is the one.
            if (std::any_of(
                    shown.info.aliases.begin(), shown.info.aliases.end(),
                    [&](const std::string& alias) { return foldedText(alias) == folded; })) {
                lookup.outcome = isOfKind(shown, currents) ? StationLookup::Outcome::Found
                                                           : StationLookup::Outcome::NotTide;
                lookup.station = std::move(shown.info);
                lookup.matches.clear();
                return lookup;
            }
            if (isOfKind(shown, currents)) {
                lookup.matches.push_back(std::move(shown.info));
            } else if (!other) {
                other = std::move(shown.info);
            }
        }
        decide(lookup, std::move(other), name);
        return lookup;
    });
}

StationLookup Catalogue::find(const StationKey& key) const
{
    StationLookup lookup;
    if (key.empty()) {
        return lookup;
    }
    return withIndex([&](const Merged& merged) {
        const CatalogueIndex& index = *merged.index;
        // A file may give one number to a harmonic record and to its "(sub)" twin: the
        // harmonic one is taken.
        for (std::size_t station = 0; station < index.size(); ++station) {
            CatalogueIndex::ShownStation shown = index.shown(station);
            if (!shown.tide || keyOf(shown.info) != key) {
                continue;
            }
            const bool better =
                lookup.outcome != StationLookup::Outcome::Found || !lookup.station.reference;
            if (better) {
                lookup.station = std::move(shown.info);
                lookup.outcome = StationLookup::Outcome::Found;
            }
        }
        return lookup;
    });
}

StationLookup Catalogue::findFollowed(std::string_view name, const StationKey& key) const
{
    StationLookup byName = find(name);
    if (key.empty() ||
        (byName.outcome == StationLookup::Outcome::Found && keyOf(byName.station) == key)) {
        return byName;
    }
    StationLookup byKey = find(key);
    return byKey.outcome == StationLookup::Outcome::Found ? byKey : byName;
}

template <typename Open> auto Catalogue::opened(const StationInfo& info, const Open& open) const
{
    const auto file = std::find_if(m_files.begin(), m_files.end(),
                                   [&](const auto& file) { return file->path() == info.file; });
    if (file == m_files.end()) {
        throw HarmonicsError("no station " + info.name + " in the harmonics files");
    }
    const auto number = static_cast<std::uint32_t>(file - m_files.begin());
    return withIndex([&](const Merged& merged) {
        const CatalogueIndex& index = *merged.index;
        const std::optional<std::uint32_t> record = index.find(number, info.record);
        const FileState& state = merged.files[number];
        const std::optional<StationInfo> own =
            record ? std::optional(index.info(*record)) : std::nullopt;
        if (!own || !state.key || own->name != info.name) {
            throw HarmonicsError("no station " + info.name + " in " + info.file);
        }
        return open(index, *record, *state.key, *own);
    });
}

Station Catalogue::station(const StationInfo& info) const
{
    return opened(info, [&](const CatalogueIndex& index, std::uint32_t record, const FileKey& key,
                            const StationInfo& own) {
        if (!index.tide(record)) {
            throw HarmonicsError(info.name + " is not a tide station");
        }
        std::optional<StationInfo> reference;
        if (!own.reference) {
            reference = index.info(index.referenceOf(record));
        }
        return stationFromFile(key, m_cache, own, reference);
    });
}

std::vector<StationInfo> Catalogue::stations(std::string_view text) const
{
    return listed(text, false);
}

StationLookup Catalogue::find(std::string_view name) const
{
    return lookUp(name, false);
}

std::vector<StationInfo> Catalogue::currents(std::string_view text) const
{
    return listed(text, true);
}

StationLookup Catalogue::findCurrent(std::string_view name) const
{
    return lookUp(name, true);
}

CurrentStation Catalogue::current(const StationInfo& info) const
{
    return opened(info, [&](const CatalogueIndex& index, std::uint32_t record, const FileKey& key,
                            const StationInfo& own) {
        if (index.tide(record) || !isCurrentUnit(own.units)) {
            throw HarmonicsError(info.name + " is not a current station");
        }
        return currentFromFile(key, m_cache, own);
    });
}

std::vector<std::string> Catalogue::problems() const
{
    std::vector<std::string> problems;
    // files() returns a list the index holds as a member, so no station record is used here and
    // the call does not go through withIndex().
    for (const CatalogueFile& file : merged().index->files()) {
        if (!file.problem.empty()) {
            problems.push_back(file.problem);
        }
    }
    return problems;
}

std::vector<std::string> Catalogue::prepareIndex() const
{
    // Read through once, so an index that holds at its start but not further on is made again.
    withIndex([](const Merged& merged) {
        for (std::size_t station = 0; station < merged.index->size(); ++station) {
            merged.index->shown(station);
        }
        return 0;
    });
    return problems();
}

// A file has at most one problem, so equal counts mean that each file has one. With no files at
// all the answer is false.
bool Catalogue::allUnusable() const
{
    return !m_files.empty() && problems().size() == m_files.size();
}

} // namespace tides
