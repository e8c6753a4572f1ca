#pragma once

#include <string_view>

namespace tides
{

// Writes all of `bytes` to an open descriptor, again after an interrupted or short write;
// false on an error.
bool writeAll(int descriptor, std::string_view bytes);

} // namespace tides
