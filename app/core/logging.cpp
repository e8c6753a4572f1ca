#include "app/core/logging.h"

Q_LOGGING_CATEGORY(lcSettings, "ebbmark.settings")
Q_LOGGING_CATEGORY(lcStations, "ebbmark.stations")
Q_LOGGING_CATEGORY(lcHelp, "ebbmark.help")
