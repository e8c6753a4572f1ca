#pragma once

#include <string>
#include <string_view>

// The string table: the text of a string id, empty for an id that has no string.
std::string_view LoadString(int id);

// The text of string id with every "%1" replaced by arg.
std::string FormatString1(int id, std::string_view arg);
