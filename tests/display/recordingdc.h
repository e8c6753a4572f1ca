#pragma once

#include "platform/gdi.h"

#include <string>
#include <vector>

// A device context that draws nothing and logs every call with the objects in force, so a
// test can check exact shapes and what each drawing step leaves selected.
class CRecordingDC : public CDC
{
public:
    struct Call {
        enum class Kind { Polygon, Rectangle, Text };
        Kind kind = Kind::Polygon;
        std::vector<POINT> points; // a polygon's points; a rectangle's two corners; a text's place
        std::string text;
        // Copies, since a shape's own pen or brush is deleted before the test looks.
        GdiObject pen;
        GdiObject brush;
        HPEN penHandle = nullptr;
        HBRUSH brushHandle = nullptr;
        int bkMode = 0;
        COLORREF textColour = CLR_DEFAULT;
        int liveObjects = 0;
    };

    std::vector<Call> calls;

protected:
    void DrawPolygon(const POINT* points, int count) override;
    void DrawRectangle(int left, int top, int right, int bottom) override;
    void DrawText(int x, int y, std::string_view text) override;

private:
    Call Record(Call::Kind kind) const;
};
