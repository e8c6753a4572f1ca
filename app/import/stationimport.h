#pragma once

#include "tides/stationrecords.h"
#include "tides/tcdwriter.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What an import carries and what it left out, for the user and for the report file.
struct ImportReport {
    int references = 0;
    int subordinates = 0;
    std::map<QString, int> licences;     // licence type -> stations written
    std::map<QString, int> leftOutCount; // reason -> stations left out
    QStringList leftOut;                 // "id (name): reason", one per station left out
    QStringList remarks;                 // what changed in stations that were written
    int currents = 0;                    // current stations, never written

    QString summary() const;
};

// The stations of the world database, as its reader gives them, turned into the records and
// tables of one harmonics file.
struct StationImport {
    QString database; // e.g. "@neaps/tide-database"
    QString version;  // e.g. "0.10.20260924"
    int firstYear = 0;
    std::vector<tides::ConstituentTable> constituents;
    std::vector<tides::StationRecord> records;
    QStringList ids; // the database's id of each record
    ImportReport report;

    // The file's name, after the database's version, and its report's beside it.
    QString fileName() const;
    QString reportFileName() const;
    // The report: the summary, every station written with its name, every one left out.
    QString reportText() const;
};

// The names another harmonics file gives NOAA's stations, by NOAA's station id.
using KnownNames = std::map<QString, QString>;

// The names of NOAA's stations in a harmonics file (Debian's): a harmonic record's before its
// "(sub)" twin's. Throws tides::HarmonicsError when the file cannot be read.
KnownNames namesOfHarmonicsFile(const std::string& path);

// The reader's lines turned, one at a time, into the records and tables of one harmonics
// file: each station is checked and converted as it comes, so that what is held is records,
// not the database's text. A station the file cannot hold is left out, with its reason.
class StationImporter
{
public:
    // freeOnly leaves out the stations whose licence forbids commercial use; a NOAA station
    // keeps the name `known` gives it.
    explicit StationImporter(bool freeOnly, KnownNames known = {});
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
