#pragma once

#include <QString>

struct TideBook;

// Writes the tide book into the PDF file `path`, a month a page on the locale's paper (Letter
// where the locale measures in US units, else A4), its texts kept as text. Only a regular file
// or a new path is written, and replaced whole. Returns nothing when the file is written;
// else the message for the user, the old file left as it was.
[[nodiscard]] QString WriteTideBookPdf(const QString& path, const TideBook& book);
