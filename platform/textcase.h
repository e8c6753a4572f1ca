#pragma once

#include <string>
#include <string_view>

// The place text in capitals, as the clock draws it, with as many characters as it had. Valid
// UTF-8 is upper-cased; bytes that are not UTF-8 (a hand-edited settings file may hold them)
// are carried through unchanged.
std::string UpperCasePlace(std::string_view text);
