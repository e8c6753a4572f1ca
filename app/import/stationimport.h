#pragma once

#include "tides/tcdwriter.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>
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

    // The file's name, after the database's version.
    QString fileName() const;
    // The report: the summary, every station written with its name, every one left out.
    QString reportText() const;
};

// The names another harmonics file gives NOAA's stations, by NOAA's station id.
using KnownNames = std::map<QString, QString>;

// The names of NOAA's stations in a harmonics file (Debian's): a harmonic record's before its
// "(sub)" twin's. Throws tides::HarmonicsError when the file cannot be read.
KnownNames namesOfHarmonicsFile(const std::string& path);

// Builds the file's content from the reader's JSON. freeOnly leaves out the stations whose
// licence forbids commercial use; a NOAA station keeps the name `known` gives it. Nothing
// when the JSON is not the reader's, with why.
std::optional<StationImport> importStations(const QJsonObject& read, bool freeOnly, QString* error,
                                            const KnownNames& known = {});
