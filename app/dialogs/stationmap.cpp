#include "app/dialogs/stationmap.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Down to a harbour's scale: a kilometre some 150 pixels wide.
constexpr double kMaximumScale = 16000;
constexpr double kZoomStep = 1.5;
// Room around a dot for a click that means it, in pixels.
constexpr double kPickRadius = 24;

struct LandRing {
    std::vector<QPointF> points; // (longitude, latitude)
    QRectF bounds;
};

// The land as res/map/land-50m.bin holds it (see tools/land-map.mjs); none if it is damaged.
std::vector<LandRing> readLand()
{
    QFile file(QStringLiteral(":/map/land-50m.bin"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    static constexpr char kMagic[] = "EBBMARK-LAND1\n";
    constexpr qsizetype kMagicSize = sizeof kMagic - 1;
    if (!bytes.startsWith(kMagic)) {
        return {};
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype at = kMagicSize;
    const auto read32 = [&](std::uint32_t& value) {
        if (bytes.size() - at < 4) {
            return false;
        }
        value = data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                static_cast<std::uint32_t>(data[at + 3]) << 24;
        at += 4;
        return true;
    };
    const auto read16 = [&] {
        const auto value = static_cast<std::int16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        return value;
    };
    std::uint32_t rings = 0;
    if (!read32(rings)) {
        return {};
    }
    std::vector<LandRing> land;
    for (std::uint32_t ring = 0; ring < rings; ++ring) {
        std::uint32_t count = 0;
        if (!read32(count) || (bytes.size() - at) / 4 < count) {
            return {};
        }
        LandRing next;
        next.points.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const double longitude = read16() / 100.0;
            const double latitude = read16() / 100.0;
            next.points.emplace_back(longitude, latitude);
        }
        if (next.points.empty()) {
            continue;
        }
        const auto [left, right] =
            std::minmax_element(next.points.begin(), next.points.end(),
                                [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        const auto [bottom, top] =
            std::minmax_element(next.points.begin(), next.points.end(),
                                [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        next.bounds = QRectF(QPointF(left->x(), bottom->y()), QPointF(right->x(), top->y()));
        land.push_back(std::move(next));
    }
    return land;
}

const std::vector<LandRing>& land()
{
    static const std::vector<LandRing> rings = readLand();
    return rings;
}

QColor blend(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - share) + b.redF() * share),
                            static_cast<float>(a.greenF() * (1 - share) + b.greenF() * share),
                            static_cast<float>(a.blueF() * (1 - share) + b.blueF() * share));
}

} // namespace

StationMap::StationMap(std::shared_ptr<const tides::StationCatalogue> catalogue, QWidget* parent)
    : QWidget(parent), m_catalogue(std::move(catalogue))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 120);
    setAccessibleName(tr("Map of the stations"));
    setAccessibleDescription(tr("Click a station to select it. Arrow keys move the map, plus and "
                                "minus zoom, Enter selects the station in the middle."));
    m_shown.resize(m_catalogue->stations().size());
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        m_shown[i] = i;
    }
}

QSize StationMap::sizeHint() const
{
    return {360, 180};
}

void StationMap::setCatalogue(std::shared_ptr<const tides::StationCatalogue> catalogue)
{
    m_catalogue = std::move(catalogue);
    m_shown.clear();
    m_followed.reset();
    m_selected.reset();
    update();
}

void StationMap::setShown(std::vector<std::size_t> indices)
{
    m_shown = std::move(indices);
    update();
}

void StationMap::setFollowed(std::optional<std::size_t> index)
{
    m_followed = index;
    update();
}

void StationMap::setNear(std::optional<tides::GeoPoint> place)
{
    m_near = place;
    update();
}

void StationMap::setSelected(std::optional<std::size_t> index)
{
    // A station picked on the map stays where it was clicked.
    const bool moved = index != m_selected;
    m_selected = index;
    if (index && moved) {
        const tides::StationInfo& station = m_catalogue->at(*index);
        setView({station.latitude, station.longitude}, m_scale);
    }
    update();
}

double StationMap::minimumScale() const
{
    return std::max(1.0, std::min(width() / 360.0, height() / 180.0));
}

void StationMap::setView(tides::GeoPoint centre, double scale)
{
    const double clamped = std::clamp(scale, minimumScale(), kMaximumScale);
    centre.latitude = std::clamp(centre.latitude, -90.0, 90.0);
    centre.longitude = std::clamp(centre.longitude, -180.0, 180.0);
    if (clamped != m_scale || centre.latitude != m_centre.latitude ||
        centre.longitude != m_centre.longitude) {
        m_centre = centre;
        m_scale = clamped;
        m_land = QPixmap();
        update();
    }
}

QPointF StationMap::project(tides::GeoPoint point) const
{
    return {width() / 2.0 + (point.longitude - m_centre.longitude) * m_scale,
            height() / 2.0 - (point.latitude - m_centre.latitude) * m_scale};
}

tides::GeoPoint StationMap::unproject(QPointF position) const
{
    return {m_centre.latitude - (position.y() - height() / 2.0) / m_scale,
            m_centre.longitude + (position.x() - width() / 2.0) / m_scale};
}

void StationMap::zoomAt(QPointF position, double factor)
{
    const tides::GeoPoint under = unproject(position);
    const double scale = std::clamp(m_scale * factor, minimumScale(), kMaximumScale);
    setView({under.latitude + (position.y() - height() / 2.0) / scale,
             under.longitude - (position.x() - width() / 2.0) / scale},
            scale);
}

void StationMap::panBy(QPointF pixels)
{
    setView({m_centre.latitude + pixels.y() / m_scale, m_centre.longitude - pixels.x() / m_scale},
            m_scale);
}

std::optional<std::size_t> StationMap::stationNear(QPointF position) const
{
    std::optional<std::size_t> nearest;
    double best = kPickRadius * kPickRadius;
    for (const std::size_t index : m_shown) {
        const tides::StationInfo& station = m_catalogue->at(index);
        const QPointF offset = project({station.latitude, station.longitude}) - position;
        const double distance = QPointF::dotProduct(offset, offset);
        if (distance < best) {
            best = distance;
            nearest = index;
        }
    }
    return nearest;
}

void StationMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_land = QPixmap();
    // The whole world at first, and never less of the window than the world.
    setView(m_centre, m_scale);
}

void StationMap::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_land = QPixmap();
        update();
    }
    QWidget::changeEvent(event);
}

void StationMap::paintLand()
{
    const qreal ratio = devicePixelRatioF();
    m_land = QPixmap(size() * ratio);
    m_land.setDevicePixelRatio(ratio);
    const QPalette colours = palette();
    m_land.fill(blend(colours.color(QPalette::Base), colours.color(QPalette::Highlight), 0.12));
    QPainter painter(&m_land);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF view(QPointF(unproject({0, static_cast<double>(height())}).longitude,
                              unproject({0, static_cast<double>(height())}).latitude),
                      QPointF(unproject({static_cast<double>(width()), 0}).longitude,
                              unproject({static_cast<double>(width()), 0}).latitude));
    // In pixels, and only the points a pixel apart: the world shown whole needs few of them.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const double pixelSquared = 0.5 / ratio / ratio;
    QPolygonF polygon;
    const auto addRing = [&](const LandRing& ring, double shift) {
        if (!ring.bounds.translated(shift, 0).intersects(view)) {
            return;
        }
        polygon.clear();
        for (const QPointF& point : ring.points) {
            const QPointF at = project({point.y(), point.x() + shift});
            if (polygon.isEmpty()) {
                polygon << at;
                continue;
            }
            const QPointF step = at - polygon.back();
            if (QPointF::dotProduct(step, step) >= pixelSquared) {
                polygon << at;
            }
        }
        if (polygon.size() >= 3) {
            path.addPolygon(polygon);
            path.closeSubpath();
        }
    };
    for (const LandRing& ring : land()) {
        addRing(ring, 0);
        // A ring over the antimeridian is drawn again where its east end shows.
        if (ring.bounds.right() > 180) {
            addRing(ring, -360);
        }
    }
    painter.setClipRect(QRectF(project({90, -180}), project({-90, 180})));
    // Land a shade towards the text from the window's colour, in a light theme or a dark one.
    const QColor window = colours.color(QPalette::Window);
    const QColor text = colours.color(QPalette::WindowText);
    painter.setPen(QPen(blend(window, text, 0.4), 1));
    painter.setBrush(blend(window, text, 0.12));
    painter.drawPath(path);
}

void StationMap::paintEvent(QPaintEvent*)
{
    if (m_land.isNull() || m_land.deviceIndependentSize() != QSizeF(size()) ||
        m_land.devicePixelRatio() != devicePixelRatioF()) {
        paintLand();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_land);
    const QPalette colours = palette();

    // A dot for each station; no smoothing, for the many thousands.
    const QRectF bounds = QRectF(rect()).adjusted(-3, -3, 3, 3);
    std::vector<QRectF> dots;
    dots.reserve(m_shown.size());
    for (const std::size_t index : m_shown) {
        const tides::StationInfo& station = m_catalogue->at(index);
        const QPointF at = project({station.latitude, station.longitude});
        if (bounds.contains(at)) {
            dots.emplace_back(at.x() - 1.5, at.y() - 1.5, 3, 3);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.color(QPalette::Text));
    painter.drawRects(dots.data(), static_cast<int>(dots.size()));

    painter.setRenderHint(QPainter::Antialiasing);
    const auto stationAt = [this](std::size_t index) {
        const tides::StationInfo& station = m_catalogue->at(index);
        return project({station.latitude, station.longitude});
    };
    if (m_near) {
        // The Near place: a cross.
        const QPointF at = project(*m_near);
        painter.setPen(QPen(colours.color(QPalette::Text), 2));
        painter.drawLine(at + QPointF(-7, -7), at + QPointF(7, 7));
        painter.drawLine(at + QPointF(-7, 7), at + QPointF(7, -7));
    }
    if (m_followed) {
        // The followed station: a ring.
        painter.setPen(QPen(colours.color(QPalette::Link), 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(stationAt(*m_followed), 8, 8);
    }
    if (m_selected) {
        painter.setPen(QPen(colours.color(QPalette::HighlightedText), 1.5));
        painter.setBrush(colours.color(QPalette::Highlight));
        painter.drawEllipse(stationAt(*m_selected), 5, 5);
    }
    if (hasFocus()) {
        painter.setPen(QPen(colours.color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void StationMap::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->position();
        m_lastDrag = event->position();
        m_dragged = false;
    }
}

void StationMap::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt) {
        return;
    }
    const QPointF moved = event->position() - *m_pressedAt;
    if (!m_dragged && moved.manhattanLength() < 4) {
        return;
    }
    m_dragged = true;
    setCursor(Qt::ClosedHandCursor);
    panBy(event->position() - m_lastDrag);
    m_lastDrag = event->position();
}

void StationMap::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressedAt) {
        return;
    }
    m_pressedAt.reset();
    unsetCursor();
    if (!m_dragged) {
        if (const std::optional<std::size_t> index = stationNear(event->position())) {
            m_selected = index;
            update();
            emit stationPicked(*index);
        }
    }
}

void StationMap::mouseDoubleClickEvent(QMouseEvent* event)
{
    zoomAt(event->position(), event->modifiers() & Qt::ShiftModifier ? 1 / 2.0 : 2.0);
}

void StationMap::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        zoomAt(event->position(), std::pow(kZoomStep, steps));
    }
    event->accept();
}

void StationMap::keyPressEvent(QKeyEvent* event)
{
    const double step = std::min(width(), height()) / 8.0;
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Left:
        panBy({step, 0});
        break;
    case Qt::Key_Right:
        panBy({-step, 0});
        break;
    case Qt::Key_Up:
        panBy({0, step});
        break;
    case Qt::Key_Down:
        panBy({0, -step});
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomAt(middle, kZoomStep);
        break;
    case Qt::Key_Minus:
        zoomAt(middle, 1 / kZoomStep);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (const std::optional<std::size_t> index = stationNear(middle)) {
            emit stationPicked(*index);
        }
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
