#include "tidepicture.h"

#include "beach.h"
#include "model/tideclock.h"
#include "platform/qtdc.h"
#include "tideclockdraw.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

void setPictureMapping(CDC* pDC, QSize client)
{
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportExt(client.width(), client.height());
    pDC->SetWindowExt(875, 570);
}

// The water, the arrow, the sand, the frame and the texts, as the view shows them.
void drawClockScene(const CTideClock& clock, CDC* pDC, CBeach& beach)
{
    DrawWater(clock, pDC);
    beach.Draw(pDC);
    DrawLabels(clock, pDC);
}

// A convex polygon covers a point, its outline included, unless the point lies left of one of
// its edges and right of another; an edge of no length has no sides.
template <std::size_t Count> bool convexCovers(const POINT (&corners)[Count], POINT point)
{
    bool left = false;
    bool right = false;
    for (std::size_t i = 0; i < Count; ++i) {
        const POINT from = corners[i];
        const POINT to = corners[(i + 1) % Count];
        const long side =
            long(to.x - from.x) * (point.y - from.y) - long(to.y - from.y) * (point.x - from.x);
        left = left || side > 0;
        right = right || side < 0;
    }
    return !(left && right);
}

int deviceX(const CDC& dc, double x)
{
    return int(std::lround(dc.LogicalToDeviceX(x)));
}

int deviceY(const CDC& dc, double y)
{
    return int(std::lround(dc.LogicalToDeviceY(y)));
}

constexpr double kWholeFillPixels = 2.5e6;

// The scene's background, only where the sand (from its top at y = 187, its slope from
// (625,187) to (250,570)) and the water (below its surface, left of its edge from (250,570) to
// its waterline point) will not paint over it: a third of the picture would be painted twice.
// The rows above the sand are filled whole, frame and all, in one stretch of memory.
void fillBackground(const CTideClock& clock, QPainter& painter, const CDC& dc, QSize client,
                    const QColor& colour)
{
    const QRect picture(QPoint(0, 0), client);
    // Beyond some ten megabytes a fill in one stretch streams past the processor's caches,
    // which a fill in pieces cannot: the whole is then the cheaper (measured at 2560 x 1440).
    const qreal ratio = painter.device()->devicePixelRatio();
    if (client.width() * ratio * client.height() * ratio > kWholeFillPixels) {
        painter.fillRect(picture, colour);
        return;
    }
    const int sandLeft = deviceX(dc, 625) + 1;
    const int sandTop = deviceY(dc, 187) + 1;
    const int waterRight = deviceX(dc, 250) - 2;
    const int waterTop = std::max(sandTop, deviceY(dc, int(clock.m_dWaterY)) + 1);
    painter.fillRect(
        picture.intersected(QRect(QPoint(0, 0), QPoint(client.width() - 1, sandTop - 1))), colour);
    // Below, rows are taken a few at a time, each group as wide as its widest row needs, two
    // pixels to spare on either side of the slopes whatever their rounding.
    const double toLogicalY = 570.0 / client.height();
    const double waterX = int(clock.m_dWaterX);
    const double waterY = int(clock.m_dWaterY);
    const auto slopeRight = [&dc, toLogicalY](int row) {
        return int(std::ceil(dc.LogicalToDeviceX(625 - (row * toLogicalY - 187) * 375 / 383))) + 2;
    };
    const auto waterEdgeLeft = [&dc, toLogicalY, waterX, waterY](int row) {
        const double y = std::min(570.0, row * toLogicalY);
        return int(std::floor(
                   dc.LogicalToDeviceX(250 + (570 - y) * (waterX - 250) / (570 - waterY)))) -
               2;
    };
    constexpr int kGroups = 4;
    const auto fillGroups = [&](int firstRow, int endRow, bool underWater) {
        const int rows = endRow - firstRow;
        for (int group = 0; group < kGroups && rows > 0; ++group) {
            const int top = firstRow + rows * group / kGroups;
            const int bottom = firstRow + rows * (group + 1) / kGroups;
            const int left = underWater ? std::max(waterRight + 1, waterEdgeLeft(bottom)) : 0;
            const int right = std::min(sandLeft - 1, slopeRight(top));
            const QRect shown =
                picture.intersected(QRect(QPoint(left, top), QPoint(right, bottom - 1)));
            if (!shown.isEmpty()) {
                painter.fillRect(shown, colour);
            }
        }
    };
    fillGroups(sandTop, waterTop, false);
    fillGroups(waterTop, client.height(), true);
}

} // namespace

bool StandsOnGround(const CTideClock& clock, POINT point)
{
    return convexCovers(kSandCorners, point) || convexCovers(clock.m_ptWater, point);
}

void DrawClockPicture(const CTideClock& clock, CDC* pDC, QSize client)
{
    setPictureMapping(pDC, client);
    CBeach beach;
    drawClockScene(clock, pDC, beach);
}

void DrawMinimisedPicture(const CTideClock& clock, CDC* pDC, QSize client)
{
    setPictureMapping(pDC, client);
    CBeach beach;
    pDC->SelectObject(GetStockObject(WHITE_BRUSH));
    // 870, not 875: the frame's border covers the strip to the right.
    pDC->Rectangle(0, 0, 870, 570);
    DrawWater(clock, pDC);
    beach.Draw(pDC);
}

void PaintClockPicture(const CTideClock& clock, QPainter& painter, QSize client,
                       const QPalette& palette, CQtTextCache* texts)
{
    CQtDC dc(painter, palette.color(QPalette::Text), texts);
    setPictureMapping(&dc, client);
    CBeach beach;
    fillBackground(clock, painter, dc, client, palette.color(QPalette::Base));
    drawClockScene(clock, &dc, beach);
}

void DrawBoldArrow(CDC* pDC, BOOL rising)
{
    // Within x 62 to 312 and y 25 to 290, over the picture's own arrow and covering it, so no
    // sliver of that shows beside it: up, the head based on y = 150; down, on y = 95.
    static constexpr POINT kBoldUp[7] = {{62, 150},  {137, 150}, {137, 290}, {237, 290},
                                         {237, 150}, {312, 150}, {187, 25}};
    static constexpr POINT kBoldDown[7] = {{187, 290}, {312, 95}, {237, 95}, {237, 25},
                                           {137, 25},  {137, 95}, {62, 95}};
    CBrush red;
    red.CreateSolidBrush(RGB(255, 0, 0));
    pDC->SelectObject(GetStockObject(BLACK_PEN));
    HBRUSH oldBrush = pDC->SelectObject(red);
    pDC->Polygon(rising == 1 ? kBoldUp : kBoldDown, 7);
    pDC->SelectObject(oldBrush);
}

QImage RenderMinimisedPicture(const CTideClock& clock, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CQtDC dc(painter);
    DrawMinimisedPicture(clock, &dc, size);
    if (size.width() <= kBoldArrowMaxSize && size.height() <= kBoldArrowMaxSize) {
        DrawBoldArrow(&dc, clock.m_bRising);
    }
    return image;
}
