#pragma once

#include "gdi.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <map>
#include <utility>

class QPainter;

// Texts drawn into images of their glyphs once they are drawn a second time, and from then on
// drawn from those while the letters, the font, the colour and the device pixel ratio stay
// the same: blending an image costs a fifth of laying out and drawing the text again. One
// text is kept for each position it is drawn at, as a picture painted over and over draws its
// few texts at the same places.
class CQtTextCache
{
public:
    // Draws `letters` in `colour` with its top left at `topLeft`, kept for the position (x, y),
    // pixel for pixel as QPainter::drawText would. False, having drawn nothing, for a text new
    // at its position, and where kept glyphs could not promise the same pixels: at a
    // fractional device pixel ratio, on a device that is not a 32-bit image, or where the
    // glyphs blend other than the text (subpixel antialiasing), which the first text kept on
    // each font is checked for.
    bool Draw(QPainter& painter, int x, int y, QPoint topLeft, const QString& letters,
              const QColor& colour);

private:
    struct Glyphs {
        QString letters;
        QImage image;
        // From the text's top left to the image's, in the device's logical pixels.
        QPointF offset;
        // Whether `image` holds the glyphs yet: only a text drawn a second time is kept.
        bool rendered = false;
    };

    Glyphs Render(const QString& letters) const;
    bool BlendsAsText(const Glyphs& glyphs) const;

    QFont m_font;
    QColor m_colour;
    qreal m_devicePixelRatio = 0;
    QImage::Format m_format = QImage::Format_Invalid;
    int m_dpiX = 0;
    int m_dpiY = 0;
    // Whether images of the glyphs show what the text shows, once the first text has been
    // checked.
    enum class Exact { Unchecked, Yes, No } m_exact = Exact::Unchecked;
    std::map<std::pair<int, int>, Glyphs> m_texts;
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
    QPoint ToDevice(double x, double y) const;

    QPainter& m_painter;
    QColor m_textColour;
    CQtTextCache* m_texts;
};
