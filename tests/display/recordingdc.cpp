/*
 * Turns drawing calls into log entries instead of pixels. Each override first takes a snapshot of
 * the drawing state through Record, then adds its own points or text and appends the entry, so the
 * log keeps the order of drawing.
 */
#include "recordingdc.h"

CRecordingDC::Call CRecordingDC::Record(Call::Kind kind) const
{
    Call call;
    call.kind = kind;
    // Pen and brush are copied by value through the current handles, which therefore must not be
    // null here.
    call.pen = *GetCurrentPen();
    call.brush = *GetCurrentBrush();
    call.penHandle = GetCurrentPen();
    call.brushHandle = GetCurrentBrush();
    call.bkMode = GetBkMode();
    call.textColour = GetTextColor();
    call.liveObjects = LiveGdiObjectCount();
    return call;
}

void CRecordingDC::DrawPolygon(const POINT* points, int count)
{
    Call call = Record(Call::Kind::Polygon);
    call.points.assign(points, points + count);
    calls.push_back(call);
}

void CRecordingDC::DrawRectangle(int left, int top, int right, int bottom)
{
    Call call = Record(Call::Kind::Rectangle);
    // Coordinates are narrowed to 16 bits, so only values from -32768 to 32767 are logged
    // unchanged.
    call.points = {{std::int16_t(left), std::int16_t(top)},
                   {std::int16_t(right), std::int16_t(bottom)}};
    calls.push_back(call);
}

void CRecordingDC::DrawText(int x, int y, std::string_view text)
{
    Call call = Record(Call::Kind::Text);
    call.points = {{std::int16_t(x), std::int16_t(y)}};
    call.text = std::string(text);
    calls.push_back(call);
}
