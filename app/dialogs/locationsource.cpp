#include "app/dialogs/locationsource.h"

#include "app/core/logging.h"
#include "app/core/programlibrary.h"

#include <string>

std::unique_ptr<LocationSource> DesktopLocationSource(const LocationSource::Answer& answer)
{
    std::string problem;
    const auto entry = reinterpret_cast<decltype(&ebbmark_location_source)>(
        ProgramLibraryEntry("ebbmark-location.so", "ebbmark_location_source", problem));
    if (!entry) {
        qCWarning(lcStations, "cannot ask the location service: %s", problem.c_str());
        return nullptr;
    }
    return std::unique_ptr<LocationSource>(entry(&answer));
}
