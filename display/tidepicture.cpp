#include "tidepicture.h"

#include "beach.h"
#include "model/tideclock.h"
#include "platform/qtdc.h"

#include <QPainter>
#include <QPalette>

#include <cmath>

namespace
{

void setPictureMapping(CDC* pDC, QSize client)
{
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportExt(client.width(), client.height());
    pDC->SetWindowExt(875, 570);
}

} // namespace

void DrawClockPicture(CDC* pDC, QSize client)
{
    setPictureMapping(pDC, client);
    CBeach beach;
    theTideClock.Update();
    theTideClock.DrawWater(pDC);
    beach.Draw(pDC);
    theTideClock.DrawLabels(pDC);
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
    // The background goes only where the frame and the top right block of sand will not
    // paint over it. The frame's border is never thinner than its 10 units rounded; the
    // block starts one pixel inside the sand's corner at (625,187), whatever its rounding.
    const int frameX = int(std::lround(dc.LogicalToDeviceX(10)));
    const int frameY = int(std::lround(dc.LogicalToDeviceY(10)));
    const QRect inside(frameX, frameY, client.width() - 2 * frameX, client.height() - 2 * frameY);
    const QPoint sandCorner(int(std::lround(dc.LogicalToDeviceX(625))),
                            int(std::lround(dc.LogicalToDeviceY(187))));
    const QColor background = palette.color(QPalette::Base);
    painter.fillRect(
        inside.intersected(QRect(QPoint(0, 0), QPoint(client.width(), sandCorner.y()))),
        background);
    painter.fillRect(inside.intersected(QRect(QPoint(0, sandCorner.y() + 1),
                                              QPoint(sandCorner.x(), client.height()))),
                     background);
    DrawClockPicture(&dc, client);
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
