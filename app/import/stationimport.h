#pragma once

#include "tides/stationrecords.h"
#include "tides/tcdwriter.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Records kept in a temporary file of their own (unlinked, the user's only) and read back one
// at a time, so that what an import holds does not grow with the records' texts and constants.
class RecordFile
{
public:
    // In `directory` (the system's temporary one when empty), made at the first append; when
    // it cannot be made, every append fails, with why.
    explicit RecordFile(QString directory = {});
    ~RecordFile();
    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Keeps a record as the next; false, with why(), when it cannot.
    bool append(const tides::StationRecord& record);
    std::size_t size() const { return m_offsets.size(); }
    // The record kept as the index-th; nothing, with why(), when it cannot be read back.
    std::optional<tides::StationRecord> read(std::size_t index) const;
    QString why() const { return m_why; }

private:
    QString m_directory;
    int m_descriptor = -1;
    std::vector<std::uint64_t> m_offsets;
    std::uint64_t m_end = 0;
    mutable QString m_why;
};

// What an import carries and what it left out, for the user and for the report file.
struct ImportReport {
    int references = 0;
    int subordinates = 0;
    std::map<QString, int> licences;     // licence type -> stations written
    std::map<QString, int> leftOutCount; // reason -> stations left out
    QStringList leftOut;                 // "id (name): reason", one per station left out
    QStringList remarks;                 // what changed in stations that were written
    int currentReferences = 0;
    int currentSubordinates = 0;

    QString summary() const;
};

// The stations of the world database, as its reader gives them, turned into the records and
// tables of one harmonics file.
struct StationImport {
    QString database; // e.g. "@neaps/tide-database"
    QString version;  // e.g. "0.10.20260924"
    int firstYear = 0;
    std::vector<tides::ConstituentTable> constituents;
    RecordFile records; // in the file's order
    QStringList ids;    // the database's id of each record
    ImportReport report;

    // The file's name, after the database's version, and its report's beside it.
    QString fileName() const;
    QString reportFileName() const;
    // The report: the summary, every station written with its name, every one left out;
    // nothing when the records cannot be read back.
    std::optional<QString> reportText() const;
    // The records one at a time, in their order, for tides::writeTcd.
    tides::NextRecord nextRecord() const;
};

// The names another harmonics file gives NOAA's stations, by NOAA's station id.
using KnownNames = std::map<QString, QString>;

// The names of NOAA's stations in a harmonics file (Debian's): a harmonic record's before its
// "(sub)" twin's. Throws tides::HarmonicsError when the file cannot be read.
KnownNames namesOfHarmonicsFile(const std::string& path);

// The reader's lines turned, one at a time, into the records and tables of one harmonics
// file: each station is checked and converted as it comes, its record kept in a RecordFile,
// so that what is held is a short text a station, not the database's text or the records. A
// station the file cannot hold is left out, with its reason.
class StationImporter
{
public:
    // freeOnly leaves out the stations whose licence forbids commercial use; a NOAA station
    // keeps the name `known` gives it. The records wait in temporary files in `scratch`.
    explicit StationImporter(bool freeOnly, KnownNames known = {}, const QString& scratch = {});
    ~StationImporter();
    StationImporter(const StationImporter&) = delete;
    StationImporter& operator=(const StationImporter&) = delete;

    // NOAA's stations then predict as NOAA's own predictions do: with the yearly tables of
    // NOAA's convention (Debian's file has them), not the predictor's, which follow another
    // and change within the year. Without them, NOAA's stations take the predictor's.
    void useNoaaTables(tides::FileTables tables);
    // Takes one line of the reader; false, with why, when the line is not the reader's.
    bool take(const QByteArray& line, QString* error);
    // The content once the reader has ended; nothing, with why, when it did not end or gave
    // no constituents or stations.
    std::optional<StationImport> finish(QString* error);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The date a harmonics file records as the day of the import: the database's version names
// it (0.10.20260924), else it is today's.
unsigned importDate(const QString& version);

// A text from the database as the report shows it: control characters escaped (\x1b).
QString printable(const QString& text);
