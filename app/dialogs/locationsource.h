#pragma once

#include "tides/stationsearch.h"

#include <functional>
#include <memory>
#include <optional>

// The desktop's location service as "Use my location" asks it. Qt Positioning sits behind it
// in a library of its own (app/location), loaded on the first request, so that a window that
// never asks does not load it.
class LocationSource
{
public:
    enum class Failure { Refused, TimedOut, Other };
    // Called from the event loop once for each request: a place, or none and why.
    using Answer = std::function<void(std::optional<tides::GeoPoint>, Failure)>;

    virtual ~LocationSource() = default;
    virtual void request(int timeoutMs) = 0;
};

// The desktop's own service, answering through `answer`; null when there is none or its
// library cannot be loaded.
std::unique_ptr<LocationSource> DesktopLocationSource(const LocationSource::Answer& answer);

// The location library's entry: a new source on Qt Positioning's default one, or null.
extern "C" LocationSource* ebbmark_location_source(const LocationSource::Answer* answer);
