#include "tidepicture.h"

#include "beach.h"
#include "model/tideclock.h"
#include "platform/qtdc.h"

#include <QColor>
#include <QPainter>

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

void PaintClockPicture(QPainter& painter, QSize client, const QColor& background)
{
    painter.fillRect(QRect(QPoint(0, 0), client), background);
    CQtDC dc(painter);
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
