#include "app/location/positioningsource.h"

#include <QGeoPositionInfoSource>

namespace
{

class PositioningSource final : public LocationSource
{
public:
    PositioningSource(QGeoPositionInfoSource* source, Answer answer)
        : m_source(source), m_answer(std::move(answer))
    {
        QObject::connect(
            m_source, &QGeoPositionInfoSource::positionUpdated, m_source,
            [this](const QGeoPositionInfo& info) {
                const QGeoCoordinate where = info.coordinate();
                if (where.isValid()) {
                    m_answer(tides::GeoPoint{where.latitude(), where.longitude()}, Failure::Other);
                } else {
                    m_answer(std::nullopt, Failure::Other);
                }
            });
        QObject::connect(
            m_source, &QGeoPositionInfoSource::errorOccurred, m_source,
            [this](QGeoPositionInfoSource::Error error) {
                m_answer(std::nullopt,
                         error == QGeoPositionInfoSource::AccessError          ? Failure::Refused
                         : error == QGeoPositionInfoSource::UpdateTimeoutError ? Failure::TimedOut
                                                                               : Failure::Other);
            });
    }
    ~PositioningSource() override { delete m_source; }
    PositioningSource(const PositioningSource&) = delete;
    PositioningSource& operator=(const PositioningSource&) = delete;

    void request(int timeoutMs) override { m_source->requestUpdate(timeoutMs); }

private:
    QGeoPositionInfoSource* m_source;
    Answer m_answer;
};

} // namespace

std::unique_ptr<LocationSource> PositioningLocationSource(QGeoPositionInfoSource* source,
                                                          LocationSource::Answer answer)
{
    if (!source) {
        return nullptr;
    }
    source->setParent(nullptr);
    return std::make_unique<PositioningSource>(source, std::move(answer));
}
