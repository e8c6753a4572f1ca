#pragma once

#include <string>
#include <string_view>

namespace tides
{

// Texts of a harmonics file as UTF-8: bytes that are valid UTF-8 stay as they are, any other
// text is read as ISO 8859-1, the format's own character set.
std::string fileTextToUtf8(std::string_view bytes);

bool isUtf8(std::string_view bytes);

// A text from a file, safe to show on a terminal or in a window, on one line: line breaks and
// tabs between words become a blank; other control characters, terminal escape sequences and
// direction marks are removed.
std::string shownText(std::string_view utf8);

// Printable ASCII only: a text that shownText() leaves as it is.
bool isPlainText(std::string_view text);

// A text folded for comparing in any letter case (ASCII and ISO 8859-1 letters).
std::string foldedText(std::string_view utf8);

// Appends the UTF-8 form of one character.
void appendUtf8(std::string& text, char32_t c);

// A zone name the system knows, such as "Europe/Paris": well formed and in the zone database.
bool isKnownTimeZone(std::string_view zone);

} // namespace tides
