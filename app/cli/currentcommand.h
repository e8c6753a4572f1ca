#pragma once

#include "app/cli/options.h"

#include <QTextStream>

#include <optional>

struct PictureDrawing;

// The commands about current stations: --stations and --near with --currents, --table,
// --ical and --plot of a current station, and the refusals of what only a tide station does
// (the clock's modes and --set-station). Nothing for any other request, which the tide
// commands answer.
std::optional<int> RunCurrentCommand(const Request& request, const PictureDrawing* drawing,
                                     QTextStream& out, QTextStream& err);
