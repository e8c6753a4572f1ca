#pragma once

#include "tides/stationsearch.h"

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

// The world's land with the listed stations as dots, the followed station and the Near place
// marked and the selected station highlighted. A plate carrée drawn with QPainter: a click picks
// the nearest station; the wheel, + and -, and a double click zoom about the pointer; a drag and
// the arrow keys pan; Enter picks the station nearest the middle.
class StationMap : public QWidget
{
    Q_OBJECT

public:
    explicit StationMap(std::shared_ptr<const tides::StationCatalogue> catalogue,
                        QWidget* parent = nullptr);

    // Another catalogue's stations, none shown, followed or selected until set again.
    void setCatalogue(std::shared_ptr<const tides::StationCatalogue> catalogue);
    // The catalogue's indices of the stations shown as dots.
    void setShown(std::vector<std::size_t> indices);
    void setFollowed(std::optional<std::size_t> index);
    void setNear(std::optional<tides::GeoPoint> place);
    // Highlights the station and brings it to the middle.
    void setSelected(std::optional<std::size_t> index);

    // The view: the point in the middle and the pixels a degree spans.
    tides::GeoPoint centre() const { return m_centre; }
    double pixelsPerDegree() const { return m_scale; }
    QPointF project(tides::GeoPoint point) const;
    tides::GeoPoint unproject(QPointF position) const;
    // Zooms by factor keeping the point under position where it is.
    void zoomAt(QPointF position, double factor);
    void panBy(QPointF pixels);
    // The shown station nearest position on the map, if any is shown.
    std::optional<std::size_t> stationNear(QPointF position) const;

    QSize sizeHint() const override;

signals:
    void stationPicked(std::size_t index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setView(tides::GeoPoint centre, double scale);
    double minimumScale() const;
    void paintLand();

    std::shared_ptr<const tides::StationCatalogue> m_catalogue;
    std::vector<std::size_t> m_shown;
    std::optional<std::size_t> m_followed;
    std::optional<std::size_t> m_selected;
    std::optional<tides::GeoPoint> m_near;
    tides::GeoPoint m_centre;
    double m_scale = 0; // 0 until the first size shows the whole world
    QPixmap m_land;     // the land of the view as last painted, empty when it must be again
    std::optional<QPointF> m_pressedAt;
    QPointF m_lastDrag;
    bool m_dragged = false;
};
