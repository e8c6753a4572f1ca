#pragma once

#include "app/cli/options.h"

#include <QTextStream>

#include <optional>

struct PictureDrawing;

// What a current station gives in place of a mode over the clock's record.
enum class CurrentOutput { Table, Calendar, Plot };

// --table, --ical or --plot of --station NAME where NAME names a current station: its slacks
// and maxima. Nothing when NAME names none, and the tide station's runner answers.
std::optional<int> RunOnCurrent(const Request& request, CurrentOutput output,
                                const PictureDrawing* drawing, QTextStream& out, QTextStream& err);

// --set-station NAME refused where NAME names a current station: the clock follows tide
// stations only. Nothing when NAME names none.
std::optional<int> RefuseFollowingCurrent(const Request& request, QTextStream& err);

// --table --month and --pdf refused where --station names a current station: the tide book
// is of tide stations only. Nothing when it names none.
std::optional<int> RefuseCurrentBook(const Request& request, QTextStream& err);
