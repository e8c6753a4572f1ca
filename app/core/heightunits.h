#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class CProfile;
class QLocale;

// The unit the user reads heights and distances in: setting Units of section Ondavel.
enum class HeightUnits { Feet, Metres };

// From the locale's measurement system: the US system gives feet, every other metres.
HeightUnits LocaleHeightUnits(const QLocale& locale);
// The stored setting ("feet" or "metres", any letter case; "meters" too); unset or unknown,
// the default locale's. The whole file is read for it (app/core/settings).
HeightUnits LoadHeightUnits(const CProfile& profile);

// "feet", "metres" (and "meters") in any letter case; none for any other text.
std::optional<HeightUnits> ParseHeightUnits(QStringView text);
// "feet" or "metres", as the setting and --json name them.
QString HeightUnitsName(HeightUnits units);

// A level given in metres, in the chosen unit: "10.3 ft" (one decimal, as US tables print
// feet) or "3.14 m".
QString FormatLevel(double metres, HeightUnits units);
// A level the user gave in the chosen unit, in metres.
double LevelInMetres(double level, HeightUnits units);
// A distance given in kilometres, in the unit that goes with the heights: "2.4 mi" or "3.9 km".
QString FormatDistance(double kilometres, HeightUnits units);
