#pragma once

#include "gdi.h"

class QPainter;
class QPoint;

// A device context that draws through a QPainter: on a widget, an image or a pixmap. The
// painter is left without antialiasing so that shapes land on whole pixels.
class CQtDC : public CDC
{
public:
    explicit CQtDC(QPainter& painter);

protected:
    void DrawPolygon(const POINT* points, int count) override;
    void DrawRectangle(int left, int top, int right, int bottom) override;
    void DrawText(int x, int y, std::string_view text) override;

private:
    // Device pixels are whole: the mapped position is rounded to the nearest one.
    QPoint ToDevice(int x, int y) const;

    QPainter& m_painter;
};
