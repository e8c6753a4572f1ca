#pragma once

#include "platform/ctime.h"
#include "platform/gdi.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>

inline constexpr std::int64_t kHalfPeriodSeconds = 22350; // 6 h 12 min 30 s

// The water line in the picture's drawing space: its surface stands at y = kLowWaterY at low
// water and kWaterTravel higher at high water, moving as far to the right as it rises.
inline constexpr double kLowWaterY = 562;
inline constexpr double kWaterTravel = 375;

class CTideClock;

// Where the prediction comes from when it is not the one-tide model's: a real station's.
class TideSource
{
public:
    virtual ~TideSource() = default;
    // Fills m_timeHigh (the last high water before m_timeTarget), m_timeNextHigh,
    // m_timeNextLow, m_bRising and the water line for the record's target; false when the
    // source has no prediction for it.
    virtual bool Predict(CTideClock& clock) const = 0;
    // The calendar the source's times are told in; null for the zone in use.
    virtual const CalendarZone* Zone() const { return nullptr; }
};

// Everything the program knows about the tide: the typed reference and prediction entries,
// the times made of them and the prediction. Texts hold UTF-8.
class CTideClock
{
public:
    CTideClock();
    virtual ~CTideClock();
    CTideClock(const CTideClock&) = delete;
    CTideClock& operator=(const CTideClock&) = delete;

    // Back to the state the program starts with: no entries, the present mode, nothing
    // predicted. The water's brush stays.
    void Reset();

    // Reads and checks the typed reference (FALSE) or prediction (TRUE), stores its time
    // and predicts. On failure m_bOrderError tells an invalid entry (0) from one that would
    // put the reference at or after the target (1).
    BOOL SetTimes(BOOL bPredict);
    // Reads the stored reference as SetTimes(FALSE) does, without the order rule: a stored
    // reference after the present (the clock was set back) is kept and predicted from.
    BOOL SetStoredTimes();
    // The local calendar time of the typed reference (FALSE) or prediction (TRUE) as SetTimes
    // reads it; false when that entry is invalid.
    bool ReadTypedTime(BOOL bPredict, CalendarFields* fields) const;
    // The calendar the prediction's times are read and shown in: the source's zone, else the
    // zone in use. The reference is always read in the zone in use.
    const CalendarZone& Zone() const;
    // Predicts for the target, before the reference as well as after it; FALSE, with only
    // the target written, when the source has no prediction for it or no calendar reaches it.
    BOOL Compute();
    // Predicts afresh; always TRUE.
    BOOL Update();

    std::string m_strDate;
    std::string m_strTime;
    std::string m_strPlace;
    std::string m_strPredictTime;
    std::string m_strPredictDate;
    std::int16_t m_nAmPm = 0;
    std::int16_t m_nPredictAmPm = 0;
    BOOL m_bUseNow = TRUE;
    BOOL m_bOrderError = FALSE;
    CBrush m_brWater;
    // The water's outline: the two lower corners fixed, the two upper ones at the predicted
    // water line, placed by each prediction.
    POINT m_ptWater[4];
    CTime m_timeSaved;
    CTime m_timeHigh;
    CTime m_timeTarget;
    CTime m_timeNextHigh;
    CTime m_timeNextLow;
    double m_dWaterX = 0.0;
    double m_dWaterY = 0.0;
    BOOL m_bRising = FALSE;
    // Not owned; none: the one-tide model from m_timeHigh. With a source the reference plays
    // no part, so no order rule applies.
    const TideSource* m_pSource = nullptr;

private:
    BOOL SetEntryTimes(BOOL bPredict, bool orderRule);
};

extern CTideClock theTideClock;

// Whether a date text passes SetTimes' rules for dates, which tells the field at fault when an
// entry is refused as invalid.
bool IsValidDateText(const std::string& date);

// A date as the settings file keeps it: a two-digit year of 2000 to 2059 written out in full,
// which copies that read two-digit years 00 to 69 as invalid still accept; else unchanged.
std::string DateWithYearInFull(const std::string& date);
