#pragma once

#include "tides/station.h"

#include <QString>

// What a station's record is, as lists show it: "harmonic", or "offsets from REFERENCE".
QString StationKindText(const tides::StationInfo& station);
