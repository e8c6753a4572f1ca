#pragma once

#include "model/tideclock.h"
