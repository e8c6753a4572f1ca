#include "app/location/positioningsource.h"

#include <QGeoPositionInfoSource>

LocationSource* ebbmark_location_source(const LocationSource::Answer* answer)
{
    return PositioningLocationSource(QGeoPositionInfoSource::createDefaultSource(nullptr), *answer)
        .release();
}
