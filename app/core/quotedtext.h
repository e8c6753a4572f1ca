#pragma once

#include <QString>

// Text from the user or a file for a message or a listing, on one line: line breaks, tabs and
// other control characters (terminal escape sequences start with one) shown escaped, as
// "\n", "\t" or "\x{1B}", so that nothing read can move the cursor or recolour a terminal.
QString EscapedText(const QString& text);

// The same, quoted and cut after 60 characters.
QString QuotedText(const QString& text);
