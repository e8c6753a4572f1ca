#pragma once

#include <cstdint>

// The old platform's 16-bit result type: nonzero for success, 0 for failure.
using BOOL = std::int16_t;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
