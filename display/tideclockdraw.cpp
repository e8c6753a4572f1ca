// The tide record drawn: the water with its arrow, and the texts.

#include "tideclockdraw.h"

#include "clocktexts.h"
#include "downarrow.h"
#include "model/tideclock.h"
#include "tidepicture.h"
#include "uparrow.h"

#include <cstdint>

BOOL DrawWater(const CTideClock& clock, CDC* pDC)
{
    pDC->SelectObject(GetStockObject(WHITE_PEN));
    HBRUSH oldBrush = pDC->SelectObject(clock.m_brWater);
    pDC->Polygon(clock.m_ptWater, 4);
    pDC->SelectObject(oldBrush);
    // The arrow and then the sand are outlined in black.
    pDC->SelectObject(GetStockObject(BLACK_PEN));
    if (clock.m_bRising == 1) {
        CUpArrow().Draw(pDC);
    } else {
        CDownArrow().Draw(pDC);
    }
    return TRUE;
}

BOOL DrawLabels(const CTideClock& clock, CDC* pDC)
{
    pDC->SetBkMode(TRANSPARENT);
    for (const ClockText& label : ClockTexts(clock)) {
        // On the sand and the water the letters stay black, as on any light theme; on the
        // view's background they take the device's colour, which pairs with that background.
        const POINT corner = {static_cast<std::int16_t>(label.x),
                              static_cast<std::int16_t>(label.y)};
        const COLORREF previous =
            pDC->SetTextColor(StandsOnGround(clock, corner) ? RGB(0, 0, 0) : CLR_DEFAULT);
        pDC->TextOut(label.x, label.y, label.text);
        pDC->SetTextColor(previous);
    }
    return TRUE;
}
