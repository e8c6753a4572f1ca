#pragma once

#include "platform/ctime.h"

#include <QString>

// Pieces of the command line's JSON output. It is written by hand rather than through
// QJsonDocument, which sorts an object's keys: their order is part of what the output promises.
// A JSON string literal, quotes included.
QString JsonString(const QString& text);
// 1995-01-01T18:00:00-08:00 as a JSON string, or null where the time has no local calendar
// fields.
QString JsonLocalTime(CTime time);
// The shortest text that reads back as the same number.
QString JsonNumber(double value);
