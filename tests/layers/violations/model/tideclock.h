/*
 * Declares a class whose DrawWater is defined in display/clockdraw.cpp.
 */
#pragma once

#include "platform/gdi.h"
#include "platform/profile.h"
#include "display/view.h"

class CTideClock
{
public:
    void DrawWater();
};
