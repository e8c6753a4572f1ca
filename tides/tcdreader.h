#pragma once

#include <string>

namespace tides
{

// Reading a harmonics file through libtcd, which keeps the one file it has open in global
// state and was written for trusted files: these run only inside the reader process
// (tides/readerprocess.h), which gives their answers to the program in the format of
// tides/stationrecords.h. Each returns a refusal when libtcd cannot read the file.

// Every record's fields and kind, and the years of the file's tables.
std::string readIndexAnswer(const std::string& path);
// The constants of one record (a subordinate station's offsets and its reference's constants).
std::string readConstantsAnswer(const std::string& path, int record);
// The constants of one current record, with its reference current's for one given by offsets.
std::string readCurrentAnswer(const std::string& path, int record);
// The file's constituent tables: names, speeds and each year's node factor and equilibrium
// argument (degrees).
std::string readTablesAnswer(const std::string& path);

} // namespace tides
