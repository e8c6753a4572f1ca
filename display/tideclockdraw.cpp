// The drawing members of the tide record: the water with its arrow, and the texts.

#include "downarrow.h"
#include "model/tideclock.h"
#include "model/tideformat.h"
#include "platform/textcase.h"
#include "uparrow.h"

#include <cstdint>

BOOL CTideClock::DrawWater(CDC* pDC)
{
    m_ptWater[2] = {static_cast<std::int16_t>(m_dWaterX), static_cast<std::int16_t>(m_dWaterY)};
    m_ptWater[3] = {0, static_cast<std::int16_t>(m_dWaterY)};
    pDC->SelectObject(GetStockObject(WHITE_PEN));
    HBRUSH oldBrush = pDC->SelectObject(m_brWater);
    pDC->Polygon(m_ptWater, 4);
    pDC->SelectObject(oldBrush);
    // The arrow and then the sand are outlined in black.
    pDC->SelectObject(GetStockObject(BLACK_PEN));
    if (m_bRising == 1) {
        CUpArrow().Draw(pDC);
    } else {
        CDownArrow().Draw(pDC);
    }
    return TRUE;
}

BOOL CTideClock::DrawLabels(CDC* pDC)
{
    pDC->SetBkMode(TRANSPARENT);
    // Kept in capitals: the minimised title and the Set High Tide dialog show it so too.
    m_strPlace = UpperCasePlace(m_strPlace);
    pDC->TextOut(312, 25, m_strPlace);
    pDC->TextOut(320, 130, "High Tide:");
    DrawTime(pDC, m_timeNextHigh, 600, 130);
    pDC->TextOut(555, 312, FormatDate(m_timeTarget));
    DrawTime(pDC, m_timeTarget, 555, 365);
    pDC->TextOut(320, 508, "Low Tide:");
    DrawTime(pDC, m_timeNextLow, 600, 508);
    return TRUE;
}

BOOL CTideClock::DrawTime(CDC* pDC, CTime time, int x, int y)
{
    pDC->TextOut(x, y, FormatTimeOfDay(time));
    return TRUE;
}
