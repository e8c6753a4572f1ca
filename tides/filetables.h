#pragma once

#include "tides/stationrecords.h"

#include <string>

namespace tides
{

// The constituent tables of a harmonics file, read in a reader process and checked. Throws
// HarmonicsError when the file cannot be read.
FileTables readFileTables(const std::string& path);

} // namespace tides
