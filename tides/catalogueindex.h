#pragma once

#include "tides/station.h"
#include "tides/stationcache.h"
#include "tides/stationsearch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tides
{

struct IndexEntryView;

// A harmonics file as the catalogue's index is keyed on: its key, or why it has none.
struct FileState {
    std::string path;
    std::optional<FileKey> key;
    std::string why; // when it has no key: missing, or not a regular file
    bool operator==(const FileState&) const = default;
};

FileState stateOfFile(const std::string& path);

// What the catalogue's index of these files, in this order, starts with on disk, and the name
// of its cache file (after the paths alone, so a changed file replaces its old index).
std::string catalogueHeader(const std::vector<FileState>& files);
std::string catalogueFileName(const std::vector<FileState>& files);

// One file's part in the index.
struct CatalogueFile {
    std::string problem; // why the file cannot be used; empty when it can
    int firstYear = 0;   // the years its tables cover
    int lastYear = -1;
};

// A record the index keeps: every station the catalogue shows, and each reference station a
// shown subordinate one predicts from, which may be left out as another file's.
struct CatalogueRecord {
    std::uint32_t file = 0;
    const IndexEntryView* entry = nullptr;
    std::string_view folded; // its name folded for lookups
    bool tide = false;       // a tide station with constants to predict from
    bool shown = false;
    // Names of the same station in later files, left out for it: each name and its folded form.
    std::vector<std::pair<std::string_view, std::string_view>> aliases;
};

// The index's bytes; `records` in the order of their files and, within one, of their numbers.
std::string encodeCatalogue(const std::vector<CatalogueFile>& files,
                            const std::vector<CatalogueRecord>& records);

// The bytes of an index do not hold together: the catalogue reads its files again.
class CatalogueIndexError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The merged index of every harmonics file, used as it is stored: opening checks where its
// parts are, and each record is checked when it is used, so a lookup reads and checks a few
// records whatever the number of stations. Each member throws CatalogueIndexError on bytes
// out of place, and on a cache file cut short under it.
class CatalogueIndex
{
public:
    // `paths` are the files' own, in the index's order; `bytes` must outlive this.
    CatalogueIndex(std::string_view bytes, std::vector<std::string> paths);
    // An index in a cache file, read a piece at a time as it is used; `file` must outlive this.
    CatalogueIndex(const CacheFile& file, std::vector<std::string> paths);

    const std::vector<CatalogueFile>& files() const { return m_files; }

    // The stations shown, in order: the first file's, then the next one's...
    std::size_t size() const { return m_shownCount; }
    struct ShownStation {
        std::uint32_t record = 0;
        bool tide = false;
        StationInfo info;
    };
    // A station shown, its record checked against the name it is found by.
    ShownStation shown(std::size_t station) const;
    // The first station whose folded name is `folded`.
    std::optional<std::size_t> named(std::string_view folded) const;
    // The stations whose folded names or aliases contain `folded`, in order.
    std::vector<std::size_t> containing(std::string_view folded) const;

    // The shown tide stations nearest to a place by the distance to where they stand (a
    // "(sub)" twin where its harmonic record stands): the `count` nearest and every other one
    // as near as the last of them, in no order. Reads only the cells of the grid of places
    // that can hold them.
    struct Nearby {
        double distance = 0; // kilometres to where it stands
        std::size_t station = 0;
        ShownStation shown;
    };
    std::vector<Nearby> nearest(GeoPoint place, std::size_t count) const;

    // Records: the one of a file's record number, and what they say.
    std::optional<std::uint32_t> find(std::uint32_t file, int record) const;
    StationInfo info(std::uint32_t record) const;
    bool tide(std::uint32_t record) const;
    // A subordinate station's reference record.
    std::uint32_t referenceOf(std::uint32_t record) const;

private:
    // One part of the index: its bytes in memory, or where they lie in the cache file, read in
    // pieces (each kept once read) until so many were asked for that it is read whole.
    class Section
    {
    public:
        Section() = default;
        explicit Section(std::string_view bytes) : m_size(bytes.size()), m_memory(bytes) {}
        Section(const CacheFile& file, std::size_t start, std::size_t size)
            : m_file(&file), m_start(start), m_size(size)
        {
        }

        std::size_t size() const { return m_size; }
        std::string_view piece(std::size_t at, std::size_t size, const char* what) const;
        std::string_view whole() const;
        // The bytes from `at` to the next line break.
        std::string_view line(std::size_t at, const char* what) const;
        template <typename T> T number(std::size_t at, const char* what) const;

    private:
        const CacheFile* m_file = nullptr;
        std::size_t m_start = 0;
        std::size_t m_size = 0;
        std::string_view m_memory;
        mutable std::string m_read;
        mutable bool m_isRead = false;
        mutable std::map<std::pair<std::size_t, std::size_t>, std::string> m_pieces;
    };

    // Reads the files' part and the counts at the start of `bytes`; where the parts after them
    // start.
    std::size_t readStart(std::string_view bytes);
    // Places the parts from `at` to `end`, made by `section` from their start and size.
    void placeSections(std::size_t at, std::size_t end,
                       const std::function<Section(std::size_t, std::size_t)>& section);

    struct Fields;
    Fields fields(std::uint32_t record) const;
    StationInfo infoOf(std::uint32_t record, const Fields& fields) const;
    std::uint32_t recordOf(std::size_t station) const;
    std::string_view foldedName(std::size_t station) const;
    // Its folded name, then each folded alias after a tab.
    std::string_view foldedNames(std::size_t station) const;
    // A text the record refers to; `lines` for names one a line.
    std::string_view text(std::string_view reference, bool lines) const;

    std::vector<std::string> m_paths;
    std::vector<CatalogueFile> m_files;
    std::uint32_t m_recordCount = 0;
    std::uint32_t m_shownCount = 0;
    std::uint32_t m_textBytes = 0;
    std::uint32_t m_foldedBytes = 0;
    std::uint32_t m_placedCount = 0;
    Section m_records, m_shown, m_sorted, m_texts, m_folded, m_cells, m_places;
    // The texts beyond plain ASCII found as they are shown, by where their bytes lie in
    // memory: notes are shared by thousands of records.
    mutable std::set<std::tuple<const char*, std::size_t, bool>> m_shownTexts;
};

} // namespace tides
