#pragma once

#include "app/dialogs/locationsource.h"

class QGeoPositionInfoSource;

// A location source on one of Qt Positioning, which it takes over.
std::unique_ptr<LocationSource> PositioningLocationSource(QGeoPositionInfoSource* source,
                                                          LocationSource::Answer answer);
