#include "app/core/heightunits.h"

#include "app/core/settings.h"

#include <QLocale>

namespace
{

constexpr double kMetresPerFoot = 0.3048;
constexpr double kKilometresPerMile = 1.609344;

} // namespace

HeightUnits LocaleHeightUnits(const QLocale& locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? HeightUnits::Feet
                                                                   : HeightUnits::Metres;
}

HeightUnits LoadHeightUnits(const CProfile& profile)
{
    return ReadSettings(profile).units;
}

std::optional<HeightUnits> ParseHeightUnits(QStringView text)
{
    if (text.compare(u"feet", Qt::CaseInsensitive) == 0) {
        return HeightUnits::Feet;
    }
    if (text.compare(u"metres", Qt::CaseInsensitive) == 0 ||
        text.compare(u"meters", Qt::CaseInsensitive) == 0) {
        return HeightUnits::Metres;
    }
    return std::nullopt;
}

QString HeightUnitsName(HeightUnits units)
{
    return units == HeightUnits::Feet ? QStringLiteral("feet") : QStringLiteral("metres");
}

QString FormatLevel(double metres, HeightUnits units)
{
    if (units == HeightUnits::Feet) {
        return QString::asprintf("%.1f ft", metres / kMetresPerFoot);
    }
    return QString::asprintf("%.2f m", metres);
}

double LevelInMetres(double level, HeightUnits units)
{
    return units == HeightUnits::Feet ? level * kMetresPerFoot : level;
}

QString FormatDistance(double kilometres, HeightUnits units)
{
    if (units == HeightUnits::Feet) {
        return QString::asprintf("%.1f mi", kilometres / kKilometresPerMile);
    }
    return QString::asprintf("%.1f km", kilometres);
}
