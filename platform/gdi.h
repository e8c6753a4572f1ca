#pragma once

#include "wintypes.h"

#include <cstdint>
#include <string_view>

// The old platform's drawing model: one current pen and one current brush per device
// context, objects owned by wrappers, stock objects owned by the system, and a logical
// coordinate space mapped onto the device.

struct POINT {
    std::int16_t x = 0;
    std::int16_t y = 0;
    constexpr bool operator==(const POINT&) const = default;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
    constexpr bool operator==(const SIZE&) const = default;
};

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return COLORREF(red) | (COLORREF(green) << 8) | (COLORREF(blue) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF colour)
{
    return std::uint8_t(colour & 0xFF);
}
constexpr std::uint8_t GetGValue(COLORREF colour)
{
    return std::uint8_t((colour >> 8) & 0xFF);
}
constexpr std::uint8_t GetBValue(COLORREF colour)
{
    return std::uint8_t((colour >> 16) & 0xFF);
}

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

inline constexpr int BS_SOLID = 0;
inline constexpr int BS_NULL = 1;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ANISOTROPIC = 8;

// The device's own text colour, which a device context starts with.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// What a handle points at. A pen's width is in logical units; 0 or 1 is one device pixel.
struct GdiObject {
    enum class Kind { Pen, Brush };
    Kind kind = Kind::Brush;
    int style = 0;
    int width = 0;
    COLORREF colour = 0;
    bool stock = false;
};

using HGDIOBJ = const GdiObject*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
// Deletes an object made by CreatePen or CreateSolidBrush; stock objects are never deleted.
BOOL DeleteObject(HGDIOBJ object);
// Null for an index that names no stock object.
HGDIOBJ GetStockObject(int index);
// Pens and brushes created and not yet deleted, for leak checks.
int LiveGdiObjectCount();

// Owns one pen or brush and deletes it with itself.
class CGdiObject
{
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

private:
    HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject
{
public:
    BOOL CreatePen(int style, int width, COLORREF colour);
};

class CBrush : public CGdiObject
{
public:
    BOOL CreateSolidBrush(COLORREF colour);
};

// A device context. The state (pen, brush, mapping, background mode) lives here so that
// every backend keeps the same rules; a backend only puts shapes and texts on its device.
class CDC
{
public:
    CDC();
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    int SetMapMode(int mode);
    SIZE SetViewportExt(int cx, int cy);
    SIZE SetWindowExt(int cx, int cy);

    // Returns the object of the same kind that was selected before; a null object changes
    // nothing and returns null.
    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectObject(const CGdiObject& object) { return SelectObject(object.GetSafeHandle()); }

    int SetBkMode(int mode);
    // Returns the colour that was set before; CLR_DEFAULT is the device's own.
    COLORREF SetTextColor(COLORREF colour);

    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    // Only the position follows the mapping; the letters keep the font's size.
    BOOL TextOut(int x, int y, std::string_view text);

    int GetMapMode() const { return m_mapMode; }
    SIZE GetViewportExt() const { return m_viewportExt; }
    SIZE GetWindowExt() const { return m_windowExt; }
    HPEN GetCurrentPen() const { return m_pen; }
    HBRUSH GetCurrentBrush() const { return m_brush; }
    int GetBkMode() const { return m_bkMode; }
    COLORREF GetTextColor() const { return m_textColour; }

    // Logical to device coordinates, x and y separately.
    double LogicalToDeviceX(double x) const;
    double LogicalToDeviceY(double y) const;

protected:
    virtual void DrawPolygon(const POINT* points, int count) = 0;
    virtual void DrawRectangle(int left, int top, int right, int bottom) = 0;
    virtual void DrawText(int x, int y, std::string_view text) = 0;

private:
    int m_mapMode = MM_TEXT;
    SIZE m_viewportExt{1, 1};
    SIZE m_windowExt{1, 1};
    HPEN m_pen = nullptr;
    HBRUSH m_brush = nullptr;
    int m_bkMode = OPAQUE;
    COLORREF m_textColour = CLR_DEFAULT;
};
