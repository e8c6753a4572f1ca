/*
 * Keeps the drawing state of a device context and the lifetime of its pens and brushes. Wrappers
 * create counted heap objects and delete them, while a context merely points at what is selected.
 * Shapes and texts pass through the public drawing calls to the backend's virtual ones in logical
 * coordinates, which the two LogicalToDevice methods can convert.
 */
#include "gdi.h"

namespace
{

int liveObjects = 0;

// The position in this table is the index GetStockObject takes, so the order must agree with the
// constants in the header: NULL_BRUSH is 5, WHITE_PEN 6 and BLACK_PEN 7.
constexpr GdiObject stockObjects[] = {
    {GdiObject::Kind::Brush, BS_SOLID, 0, RGB(255, 255, 255), true}, // WHITE_BRUSH
    {GdiObject::Kind::Brush, BS_SOLID, 0, RGB(192, 192, 192), true}, // LTGRAY_BRUSH
    {GdiObject::Kind::Brush, BS_SOLID, 0, RGB(128, 128, 128), true}, // GRAY_BRUSH
    {GdiObject::Kind::Brush, BS_SOLID, 0, RGB(64, 64, 64), true},    // DKGRAY_BRUSH
    {GdiObject::Kind::Brush, BS_SOLID, 0, RGB(0, 0, 0), true},       // BLACK_BRUSH
    {GdiObject::Kind::Brush, BS_NULL, 0, 0, true},                   // NULL_BRUSH
    {GdiObject::Kind::Pen, PS_SOLID, 0, RGB(255, 255, 255), true},   // WHITE_PEN
    {GdiObject::Kind::Pen, PS_SOLID, 0, RGB(0, 0, 0), true},         // BLACK_PEN
};

HGDIOBJ create(GdiObject object)
{
    ++liveObjects;
    return new GdiObject(object);
}

} // namespace

HPEN CreatePen(int style, int width, COLORREF colour)
{
    return create({GdiObject::Kind::Pen, style, width, colour, false});
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return create({GdiObject::Kind::Brush, BS_SOLID, 0, colour, false});
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Stock objects lie in the static table and were never counted, so they must reach neither the
    // delete nor the counter.
    if (!object || object->stock) {
        return FALSE;
    }
    --liveObjects;
    delete object;
    return TRUE;
}

HGDIOBJ GetStockObject(int index)
{
    constexpr int count = int(sizeof stockObjects / sizeof stockObjects[0]);
    if (index < 0 || index >= count) {
        return nullptr;
    }
    return &stockObjects[index];
}

int LiveGdiObjectCount()
{
    return liveObjects;
}

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object) {
        return FALSE;
    }
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) {
        return FALSE;
    }
    // Detach clears the handle first, so a second call, or the destructor after an explicit
    // delete, finds null and returns FALSE. The leading colons pick the free function; without
    // them the method would name itself.
    return ::DeleteObject(Detach());
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    return Attach(::CreatePen(style, width, colour));
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    return Attach(::CreateSolidBrush(colour));
}

// Starting with stock objects means the first SelectObject of either kind has something to return,
// which the caller can later select back.
CDC::CDC() : m_pen(GetStockObject(BLACK_PEN)), m_brush(GetStockObject(WHITE_BRUSH)) {}

int CDC::SetMapMode(int mode)
{
    const int previous = m_mapMode;
    m_mapMode = mode;
    return previous;
}

SIZE CDC::SetViewportExt(int cx, int cy)
{
    const SIZE previous = m_viewportExt;
    m_viewportExt = {cx, cy};
    return previous;
}

SIZE CDC::SetWindowExt(int cx, int cy)
{
    const SIZE previous = m_windowExt;
    m_windowExt = {cx, cy};
    return previous;
}

// The object's kind picks the slot, so selecting a pen leaves the brush alone. The context does
// not own what it holds: select the previous object back before deleting this one.
HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    if (!object) {
        return nullptr;
    }
    HGDIOBJ& current = object->kind == GdiObject::Kind::Pen ? m_pen : m_brush;
    HGDIOBJ previous = current;
    current = object;
    return previous;
}

int CDC::SetBkMode(int mode)
{
    const int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    const COLORREF previous = m_textColour;
    m_textColour = colour;
    return previous;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    // Backends can count on a non-null array of at least two points.
    if (!points || count < 2) {
        return FALSE;
    }
    DrawPolygon(points, count);
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    DrawRectangle(left, top, right, bottom);
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, std::string_view text)
{
    DrawText(x, y, text);
    return TRUE;
}

// Scales by viewport over window extent: with a window of 1000 and a viewport of 500, x = 200
// gives 100. The extents have no effect in other mapping modes, and a zero window extent leaves x
// unchanged instead of dividing by zero.
double CDC::LogicalToDeviceX(double x) const
{
    if (m_mapMode != MM_ANISOTROPIC || m_windowExt.cx == 0) {
        return x;
    }
    return x * m_viewportExt.cx / m_windowExt.cx;
}

double CDC::LogicalToDeviceY(double y) const
{
    if (m_mapMode != MM_ANISOTROPIC || m_windowExt.cy == 0) {
        return y;
    }
    // Extents of opposite sign flip the axis: a window of 100 and a viewport of -50 take y = 20 to
    // -10.
    return y * m_viewportExt.cy / m_windowExt.cy;
}
