#pragma once

#include "platform/ctime.h"
#include "platform/gdi.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>

inline constexpr std::int64_t kHalfPeriodSeconds = 22350; // 6 h 12 min 30 s

// The tide at one moment as a real station predicts it.
struct StationTide {
    CTime nextHigh;
    CTime nextLow;
    bool rising = false;
    // Between the neighbouring low (0) and high (1) water.
    double level = 0.0;
};

// A real station's prediction, which the record follows in place of its own one-tide model.
// It lives outside the model, which knows nothing of stations.
class CStationPrediction
{
public:
    virtual ~CStationPrediction() = default;
    // False where the station has no prediction for `target`.
    virtual bool PredictAt(CTime target, StationTide* tide) const = 0;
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

    // Reads and checks the typed reference (FALSE) or prediction (TRUE), stores its time
    // and predicts. On failure m_bOrderError tells an invalid entry (0) from one that would
    // put the reference at or after the target (1).
    BOOL SetTimes(BOOL bPredict);
    // FALSE when the reference is not earlier than the target, or while following a station
    // when it has no prediction for the target; nothing but the target has been written then.
    BOOL Compute();
    // Predicts afresh; always TRUE.
    BOOL Update();

    BOOL DrawWater(CDC* pDC);
    BOOL DrawLabels(CDC* pDC);
    BOOL DrawTime(CDC* pDC, CTime time, int x, int y);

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
    POINT m_ptWater[4];
    CTime m_timeSaved;
    CTime m_timeHigh;
    CTime m_timeTarget;
    CTime m_timeNextHigh;
    CTime m_timeNextLow;
    double m_dWaterX = 0.0;
    double m_dWaterY = 0.0;
    BOOL m_bRising = FALSE;
    // The station whose prediction takes the place of the reference high tide; null for the
    // one-tide model. Not owned.
    const CStationPrediction* m_pStation = nullptr;

private:
    BOOL ComputeFromStation();
};

extern CTideClock theTideClock;
