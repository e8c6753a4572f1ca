#pragma once

#include "tides/catalogueindex.h"
#include "tides/current.h"
#include "tides/station.h"
#include "tides/stationcache.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tides
{

struct IndexEntryView;

// The outcome of looking a station up by name.
struct StationLookup {
    enum class Outcome { Found, NotFound, Ambiguous, NotTide };
    Outcome outcome = Outcome::NotFound;
    StationInfo station;              // when Found (or NotTide: the current station named)
    std::vector<StationInfo> matches; // when Ambiguous: every tide station that matched
};

// A file of harmonic constants (TCD). Making one costs nothing; its index is read on first use,
// from the station cache when it holds the file as it is, else by a reader process (libtcd
// never runs in this process), and a station's constants only when the station is asked for.
// Every member that needs the file throws HarmonicsError when it cannot be used. Only tide
// stations are offered: currents are left out.
class Harmonics
{
public:
    static constexpr std::string_view kDefaultPath =
        "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";

    explicit Harmonics(std::string path = std::string(kDefaultPath),
                       StationCache cache = StationCache());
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

    // A record of the file, with its name folded for lookups; info() gives all it says.
    struct Record {
        const Harmonics* file = nullptr;
        const IndexEntryView* entry = nullptr;
        std::string_view folded;
        bool tide = false;
        StationInfo info() const;
    };
    // Every record of the file, in its order.
    const std::vector<Record>& records() const;
    // The years the file's tables cover.
    std::pair<int, int> years() const;
    // Whether the file, once it could not be used, cannot be until it changes (not so when its
    // reader could not even start).
    bool failureLasts() const;

private:
    struct Index;
    const Index& index() const;

    std::string m_path;
    StationCache m_cache;
    mutable std::unique_ptr<Index> m_index;
    mutable std::string m_failure;
    mutable bool m_failureLasts = true;
};

// The licence of a station: its record's restriction of use (the importer of the world
// database writes "CC BY 4.0" there), else what its notes give as "Licence: ..." or
// "License: ..." on a line of its own or between semicolons.
std::string licenceOf(const StationInfo& station);

// Who gave a station's constants, and of what kind they are.
struct Provenance {
    std::string provider;       // e.g. "NOAA", "TICON-4"
    std::string stationId;      // the provider's id of the station
    bool gaugeAnalysis = false; // an analysis of gauge records, not an agency's own constants
};
Provenance provenanceOf(const StationInfo& station);

// The name by which `asked` finds the station, its own or an alias, in full; else its own.
std::string nameAnswering(const StationInfo& station, std::string_view asked);

// Every harmonics file there is, read one after another: a station found in several (by name,
// or by its agency's number) comes from the first. A file that cannot be used is left out, and
// problems() says why; the others still serve.
class Catalogue
{
public:
    // In this order: the files HFILE_PATH names (separated by colons), every *.tcd in
    // $XDG_DATA_HOME/ebbmark/harmonics/, then in each $XDG_DATA_DIRS entry's
    // ebbmark/harmonics/, then Debian's file.
    static std::vector<std::string> installedFiles();
    // The folders whose *.tcd files installedFiles() takes, whether they exist or not.
    static std::vector<std::string> harmonicsFolders();

    explicit Catalogue(std::vector<std::string> paths = installedFiles(),
                       StationCache cache = StationCache());
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The stations whose name or alias contains text in any letter case.
    std::vector<StationInfo> stations(std::string_view text = {}) const;
    // A station's full name or alias in any letter case, a text found in one name only, or
    // the place (the name before its first comma) of one harmonic record only.
    StationLookup find(std::string_view name) const;
    // The tide station of that agency's number (of several in one file, the harmonic record).
    StationLookup find(const StationKey& key) const;
    // A station followed: the one of its key, else the one of its name (the key's station may
    // go by a new name; a station stored without a key has only its name).
    StationLookup findFollowed(std::string_view name, const StationKey& key) const;
    // The `count` tide stations nearest to a place, nearest first, in the order a
    // StationCatalogue of stations() gives them.
    std::vector<StationInfo> nearest(GeoPoint place, std::size_t count) const;
    // Throws HarmonicsError when the station's file cannot be used.
    Station station(const StationInfo& info) const;

    // Current stations, found as stations() and find() find tide stations (a lookup's matches
    // are currents, and NotTide names a station that is no current).
    std::vector<StationInfo> currents(std::string_view text = {}) const;
    StationLookup findCurrent(std::string_view name) const;
    CurrentStation current(const StationInfo& info) const;

    // One line for each file that could not be used.
    std::vector<std::string> problems() const;
    // Makes the merged index ready in the station cache, as the first lookup would, the cache
    // file replaced whole: an importer that has just written a harmonics file calls it on a
    // Catalogue() of the installed files, so the program's next start finds the index made.
    // Returns problems().
    std::vector<std::string> prepareIndex() const;
    // Whether no file could be used.
    bool allUnusable() const;

private:
    // Every file's stations merged, from the index kept in the station cache while it holds for
    // the files as they are, else made from the files and kept there.
    struct Merged;
    const Merged& merged() const;
    std::unique_ptr<Merged> built(std::vector<FileState> states) const;
    // What `use` gives from the index, made again from the files when the index kept on disk
    // turns out not to hold together.
    template <typename Use> auto withIndex(const Use& use) const;
    std::vector<std::string> paths() const;
    std::vector<FileState> states() const;
    // What `open` makes of the station's record in its file's index, once the record is found
    // to be the one named.
    template <typename Open> auto opened(const StationInfo& info, const Open& open) const;
    // Tide stations, or current stations.
    std::vector<StationInfo> listed(std::string_view text, bool currents) const;
    StationLookup lookUp(std::string_view name, bool currents) const;

    std::vector<std::unique_ptr<Harmonics>> m_files;
    StationCache m_cache;
    mutable std::unique_ptr<Merged> m_merged;
};

} // namespace tides
