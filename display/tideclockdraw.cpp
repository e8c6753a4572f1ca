// The drawing members of the tide record: the water with its arrow, and the texts.

#include "clocktexts.h"
#include "downarrow.h"
#include "model/tideclock.h"
#include "platform/textcase.h"
#include "tidepicture.h"
#include "uparrow.h"

#include <cstdint>

namespace
{

// The water's surface at the predicted water line: its polygon's two upper corners.
void placeWaterSurface(CTideClock& clock)
{
    const auto surfaceY = static_cast<std::int16_t>(clock.m_dWaterY);
    clock.m_ptWater[2] = {static_cast<std::int16_t>(clock.m_dWaterX), surfaceY};
    clock.m_ptWater[3] = {0, surfaceY};
}

} // namespace

BOOL CTideClock::DrawWater(CDC* pDC)
{
    placeWaterSurface(*this);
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
    // The texts are judged against the water of this prediction, drawn or not.
    placeWaterSurface(*this);
    for (const ClockText& label : ClockTexts(*this)) {
        // On the sand and the water the letters stay black, as on any light theme; on the
        // view's background they take the device's colour, which pairs with that background.
        const POINT corner = {static_cast<std::int16_t>(label.x),
                              static_cast<std::int16_t>(label.y)};
        const COLORREF previous =
            pDC->SetTextColor(StandsOnGround(*this, corner) ? RGB(0, 0, 0) : CLR_DEFAULT);
        pDC->TextOut(label.x, label.y, label.text);
        pDC->SetTextColor(previous);
    }
    return TRUE;
}
