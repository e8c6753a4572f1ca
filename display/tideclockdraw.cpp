// The drawing members of the tide record: the water with its arrow, and the texts.

#include "clocktexts.h"
#include "downarrow.h"
#include "model/tideclock.h"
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
    for (const ClockText& label : ClockTexts(*this)) {
        pDC->TextOut(label.x, label.y, label.text);
    }
    return TRUE;
}
