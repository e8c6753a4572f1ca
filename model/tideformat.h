#pragma once

#include "platform/ctime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// How times of day and dates are written for the user and read from the entry dialogs. The
// default is the clock's own: "9:45 AM" and "3-7-1993", entries as month/day/year and the
// 12-hour clock with AM or PM. The settings file keeps that form whatever the format.
struct ClockFormat {
    bool twentyFourHour = false;
    DateOrder order = DateOrder::MonthDayYear;
    char separator = '-';     // between a written date's numbers
    bool padDayMonth = false; // "05.03.2026" rather than "5.3.2026"

    bool operator==(const ClockFormat&) const = default;
};

// The format every text below follows from then on; the program sets it from the user's
// preference.
void SetClockFormat(const ClockFormat& format);
const ClockFormat& CurrentClockFormat();

// The one minute every high and low water is shown and written at, in every view and file:
// the nearest, as published tables give them (7:25:30 is 7:26, 7:25:29 is 7:25).
CTime NearestMinute(CTime time);

// A time of day in the current format: "9:45 AM", or "09:45" and "17:05" on the 24-hour clock;
// two-digit minutes, no seconds. A date: "3-7-1993" (four-digit years; `padded` gives the day
// and month two digits, for columns). Empty where the time has no local calendar fields.
std::string FormatTimeOfDay(CTime time);
std::string FormatDate(CTime time, bool padded = false);
// The abbreviation of the calendar zone in use at `time` ("CET"; "+0530" where the zone has
// none), where its offset from UTC then differs from the desktop's own zone's; else empty. A
// time told in another zone than the desktop's says so with it.
std::string ForeignZoneName(CTime time);
// FormatTimeOfDay with that name after it where there is one: "3:36 PM CET".
std::string FormatTimeOfDayInZone(CTime time);
// The same in a given format, for a preview of one not yet chosen.
std::string FormatTimeOfDay(CTime time, const ClockFormat& format);
std::string FormatDate(CTime time, const ClockFormat& format, bool padded = false);

// One entry as the tide record and the settings file hold it (month/day/year, 12-hour time,
// 0 AM or 1 PM), or as the user types and sees it.
struct EntryTexts {
    std::string date;
    std::string time;
    std::int16_t amPm = 0;

    bool operator==(const EntryTexts&) const = default;
};

// The half of the day typed after the time's numbers ("7:30 PM", "7:30pm", "7:30 p.m.", any
// letter case): 0 AM, 1 PM; none when the text goes on otherwise or not at all.
std::optional<std::int16_t> TypedHalfOfDay(std::string_view time);

// A dialog's entry as typed in `format` into the stored form: the date's numbers put in
// month/day/year order, a 24-hour time onto the 12-hour clock, a typed AM or PM taking the
// place of the buttons'. Texts that do not have the format's shape are passed on unchanged, for
// SetTimes to refuse.
EntryTexts StoredEntryOf(const EntryTexts& typed, const ClockFormat& format);
// The stored form as a dialog shows it in `format`; StoredEntryOf reads it back unchanged.
EntryTexts ShownEntryOf(const EntryTexts& stored, const ClockFormat& format);

// The command line's entry, which takes besides the stored form ISO dates ("2026-12-21") and,
// without `halfOfDay`, 24-hour times ("17:00"). `halfOfDay` is --ampm's text, AM or PM in any
// letter case.
struct CommandLineEntry {
    enum class Problem { None, BadHalfOfDay, Contradiction };
    Problem problem = Problem::None;
    EntryTexts entry;
};
CommandLineEntry ReadCommandLineEntry(std::string_view date, std::string_view time,
                                      std::optional<std::string_view> halfOfDay);
