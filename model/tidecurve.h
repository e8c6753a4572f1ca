#pragma once

#include "platform/ctime.h"

#include <vector>

// The one-tide model's curve: from the reference high tide `high`, low and high water
// alternate every half period, and between them the water follows the rule of twelfths
// (1, 2, 3, 3, 2, 1 twelfths of the range in each sixth).

// The model is periodic both ways: before the reference as after it.

// The level at `time`, 0 at low water and 1 at high water: the clock's water line before it
// is rounded to whole pixels.
double TwelfthsLevel(CTime high, CTime time);

struct ModelTide {
    CTime time;
    bool high = true;
};

// Every high and low water of the model in [from, to), in time order.
std::vector<ModelTide> ModelTides(CTime high, CTime from, CTime to);
