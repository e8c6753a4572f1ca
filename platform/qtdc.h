#pragma once

#include "gdi.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QStaticText>
#include <QString>

#include <map>
#include <utility>

class QPainter;

// Texts laid out once and drawn again from the same glyphs while the letters, the font and
// the device pixel ratio stay the same. One text is kept for each position it is drawn at: a
// picture that is painted over and over draws its few texts at the same places each time.
class CQtTextCache
{
public:
    // Draws `letters` kept for the position (x, y), their top left at `topLeft`, pixel for
    // pixel as QPainter::drawText would. False, having drawn nothing, where a kept layout
    // could not promise that: at a fractional device pixel ratio the glyphs land apart.
    bool Draw(QPainter& painter, int x, int y, QPoint topLeft, const QString& letters);

private:
    QFont m_font;
    qreal m_devicePixelRatio = 0;
    // A kept layout puts the baseline at the font's exact ascent, drawText at the ascent in
    // whole pixels.
    qreal m_baselineShift = 0;
    std::map<std::pair<int, int>, QStaticText> m_texts;
};

// A device context that draws through a QPainter: on a widget, an image or a pixmap. The
// painter is left without antialiasing so that shapes land on whole pixels. Texts are drawn
// in `textColour`, the device's default; `texts`, when given, keeps their layout from one
// paint to the next.
class CQtDC : public CDC
{
public:
    explicit CQtDC(QPainter& painter, const QColor& textColour = Qt::black,
                   CQtTextCache* texts = nullptr);

protected:
    void DrawPolygon(const POINT* points, int count) override;
    void DrawRectangle(int left, int top, int right, int bottom) override;
    void DrawText(int x, int y, std::string_view text) override;

private:
    // Device pixels are whole: the mapped position is rounded to the nearest one.
    QPoint ToDevice(int x, int y) const;

    QPainter& m_painter;
    QColor m_textColour;
    CQtTextCache* m_texts;
};
