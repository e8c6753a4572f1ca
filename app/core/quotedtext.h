#pragma once

#include <QString>

// Text from the user or a file for a message or a listing, on one line: line breaks, tabs and
// other control characters (terminal escape sequences start with one) shown escaped, as
// "\n", "\t" or "\x{1B}", so that nothing read can move the cursor or recolour a terminal.
QString EscapedText(const QString& text);

// The same, quoted and cut after 60 characters.
QString QuotedText(const QString& text);

// The same, for a field of a listing that a spreadsheet may open (--stations, --near, tables):
// a field that starts with =, +, - or @, which a spreadsheet would run as a formula, starts
// with an apostrophe first, as a spreadsheet writes a text of its own.
QString ListedText(const QString& text);
