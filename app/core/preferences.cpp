#include "app/core/preferences.h"

#include "app/core/settings.h"

#include <QString>

#include <algorithm>

Preferences LoadPreferences(const CProfile& profile)
{
    return ReadSettings(profile).preferences;
}

bool StorePreferences(CProfile& profile, const Preferences& preferences)
{
    Settings settings;
    settings.preferences = preferences;
    return StoreSettings(profile, settings, SettingsStore::Preferences);
}

ClockFormat ClockFormatOf(const Preferences& preferences, const QLocale& locale)
{
    if (!preferences.twentyFourHourClock) {
        return {};
    }
    ClockFormat format;
    format.twentyFourHour = true;
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = pattern.indexOf(u'd');
    const qsizetype month = pattern.indexOf(u'M');
    const qsizetype year = pattern.indexOf(u'y');
    if (day < 0 || month < 0 || year < 0) {
        format.separator = '/';
        return format;
    }
    if (year < month && month < day) {
        format.order = DateOrder::YearMonthDay;
    } else if (day < month) {
        format.order = DateOrder::DayMonthYear;
    }
    // The first mark between the first field and the next, as "dd.MM.yy" has '.'.
    const qsizetype first = std::min({day, month, year});
    format.separator = '/';
    for (qsizetype at = first; at < pattern.size(); ++at) {
        const QChar c = pattern.at(at);
        if (!c.isLetter() && !c.isSpace()) {
            if (c.unicode() < 0x80) {
                format.separator = static_cast<char>(c.unicode());
            }
            break;
        }
    }
    format.padDayMonth =
        pattern.contains(QLatin1String("dd")) || pattern.contains(QLatin1String("MM"));
    return format;
}

void ApplyPreferences(const Preferences& preferences)
{
    SetClockFormat(ClockFormatOf(preferences));
}
