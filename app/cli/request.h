#pragma once

#include "app/cli/options.h"

#include <QStringList>

// Reads `arguments`, the program's name first, into `request` by the table of options;
// returns the usage problem for the user, empty when none.
QString ReadRequest(const QStringList& arguments, Request* request);

// What --help prints.
QString HelpText();
