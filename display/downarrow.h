#pragma once

#include "uparrow.h"

// The same red arrow turned over, for a falling tide.
class CDownArrow : public CUpArrow
{
public:
    CDownArrow();
};
