#include "tidepicture.h"

#include "beach.h"
#include "model/tideclock.h"
#include "platform/qtdc.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace
{

void setPictureMapping(CDC* pDC, QSize client)
{
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportExt(client.width(), client.height());
    pDC->SetWindowExt(875, 570);
}

// After Update: the water, the arrow, the sand, the frame and the texts, as the view shows them.
void drawClockScene(CDC* pDC, CBeach& beach)
{
    theTideClock.DrawWater(pDC);
    beach.Draw(pDC);
    theTideClock.DrawLabels(pDC);
}

int deviceX(const CDC& dc, double x)
{
    return int(std::lround(dc.LogicalToDeviceX(x)));
}

int deviceY(const CDC& dc, double y)
{
    return int(std::lround(dc.LogicalToDeviceY(y)));
}

// The background of the scene, only where the sand right of (625,187) and the water left of
// x = 250 will not paint over it: a third of the picture that would be painted twice. Each
// block starts a pixel inside its shape's corner, whatever the rounding of the corner. The
// rows above the sand are filled whole, frame and all, which fills them in one stretch of
// memory.
constexpr double kWholeFillPixels = 2.5e6;

void fillBackground(QPainter& painter, const CDC& dc, QSize client, const QColor& colour)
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
    const int waterTop = std::max(sandTop, deviceY(dc, int(theTideClock.m_dWaterY)) + 1);
    const QRect bands[] = {
        QRect(QPoint(0, 0), QPoint(client.width() - 1, sandTop - 1)),
        QRect(QPoint(0, sandTop), QPoint(sandLeft - 1, waterTop - 1)),
        QRect(QPoint(waterRight + 1, waterTop), QPoint(sandLeft - 1, client.height() - 1)),
    };
    for (const QRect& band : bands) {
        const QRect shown = picture.intersected(band);
        if (!shown.isEmpty()) {
            painter.fillRect(shown, colour);
        }
    }
}

} // namespace

void DrawClockPicture(CDC* pDC, QSize client)
{
    setPictureMapping(pDC, client);
    CBeach beach;
    theTideClock.Update();
    drawClockScene(pDC, beach);
}

void DrawMinimisedPicture(CDC* pDC, QSize client)
{
    setPictureMapping(pDC, client);
    CBeach beach;
    pDC->SelectObject(GetStockObject(WHITE_BRUSH));
    // 870, not 875: the frame's border covers the strip to the right.
    pDC->Rectangle(0, 0, 870, 570);
    theTideClock.Update();
    theTideClock.DrawWater(pDC);
    beach.Draw(pDC);
}

void PaintClockPicture(QPainter& painter, QSize client, const QPalette& palette,
                       CQtTextCache* texts)
{
    CQtDC dc(painter, palette.color(QPalette::Text), texts);
    setPictureMapping(&dc, client);
    CBeach beach;
    theTideClock.Update();
    fillBackground(painter, dc, client, palette.color(QPalette::Base));
    drawClockScene(&dc, beach);
}

QImage RenderMinimisedPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CQtDC dc(painter);
    DrawMinimisedPicture(&dc, size);
    return image;
}
