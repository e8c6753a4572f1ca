/*
 * Gives CTideClock::DrawWater, a member of a model class, an empty body.
 */
#include "model/tideclock.h"

void CTideClock::DrawWater() {}
