#pragma once

#include "app/window/ebbmarkapp.h"
#include "app/window/mainframe.h"
#include "display/ebbmarkview.h"
#include "model/tideclock.h"
#include "platform/ctime.h"
#include "support/fakeclock.h"
#include "support/paintcounter.h"
#include "support/viewtick.h"
#include "support/zoneguard.h"

#include <cstdint>

// Shared pieces of the reliability tests: the window program driven tick by tick.
namespace reliabilitytest
{

// The view's refresh period, in seconds.
inline constexpr std::int64_t kTickSeconds = 59;

} // namespace reliabilitytest
