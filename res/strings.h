#pragma once

#include <string_view>

// The string table: the text of a string id, empty for an id that has no string.
std::string_view LoadString(int id);
