#include "app/core/tideclockupdate.h"

#include "model/tideclock.h"
#include "platform/textcase.h"

void UpdateTideClock(CTideClock& clock)
{
    clock.Update();
    clock.m_strPlace = UpperCasePlace(clock.m_strPlace);
}
