#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

class CTideClock;

// The record's water at its placed water line, then the arrow of its direction; always TRUE.
BOOL DrawWater(const CTideClock& clock, CDC* pDC);
// The record's texts (ClockTexts), each in black where it stands on the sand or the water;
// always TRUE.
BOOL DrawLabels(const CTideClock& clock, CDC* pDC);
