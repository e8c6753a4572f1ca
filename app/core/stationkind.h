#pragma once

#include "tides/station.h"

#include <QString>
#include <QStringList>

#include <vector>

// What a station's record is, as lists show it: "harmonic", or "offsets from REFERENCE".
QString StationKindText(const tides::StationInfo& station);

// What a station's constants are, for the user: "NOAA's published constants (station
// 9414290)", or for an analysis of gauge records what it is and how far it was found off.
QString StationDataText(const tides::StationInfo& station);
// Its source in a few words, as a list shows it: "NOAA 9414290", "TICON-4 gauge analysis".
QString StationSourceText(const tides::StationInfo& station);
// "published constants" or "gauge analysis", as --stations --json gives it.
QString StationDataKind(const tides::StationInfo& station);

// The credit of each source of stations beyond Debian's file, once each, in the order first
// met: "TICON-4 (CC BY 4.0): CREDIT", the credit its records' notes give as "Attribution:".
QStringList SourceCredits(const std::vector<tides::StationInfo>& stations);
