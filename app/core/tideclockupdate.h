#pragma once

class CTideClock;

// Brings `clock` up to date for showing: predicts afresh and keeps the place in capitals, as
// the picture, the minimised title and the Set High Tide dialog show it. The window's tick,
// the start and each command call it; the view and its pictures only read the record.
void UpdateTideClock(CTideClock& clock);
