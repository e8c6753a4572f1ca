#pragma once

#include "tides/harmonics.h"

#include <QString>

// Why a lookup of `name`, as the user or the settings file gave it, found no one tide station
// to use, in the words both the command line and the window give; empty when it found one.
QString UnusableStationText(const tides::StationLookup& lookup, const QString& name);
