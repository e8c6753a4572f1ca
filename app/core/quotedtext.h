#pragma once

#include <QString>

// Text from the user or a file for a message: quoted, on one line (line breaks and other
// control characters escaped) and cut after 60 characters.
QString QuotedText(const QString& text);
