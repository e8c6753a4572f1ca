#include "app/window/windowplacement.h"

#include <algorithm>
#include <array>

namespace
{

constexpr int kGap = 8;

int within(int start, int length, int first, int last)
{
    return std::max(first, std::min(start, last - length + 1));
}

} // namespace

QRect PlaceBeside(const QRect& beside, QSize size, const QRect& available)
{
    const int top = within(beside.top(), size.height(), available.top(), available.bottom());
    const int left = within(beside.left(), size.width(), available.left(), available.right());
    struct Side {
        int room; // across the side, from the window to the screen's edge
        QRect place;
    };
    const std::array<Side, 4> sides{{
        {available.right() - beside.right() - kGap,
         QRect(QPoint(beside.right() + 1 + kGap, top), size)},
        {beside.left() - available.left() - kGap,
         QRect(QPoint(beside.left() - kGap - size.width(), top), size)},
        {available.bottom() - beside.bottom() - kGap,
         QRect(QPoint(left, beside.bottom() + 1 + kGap), size)},
        {beside.top() - available.top() - kGap,
         QRect(QPoint(left, beside.top() - kGap - size.height()), size)},
    }};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const int needed = i < 2 ? size.width() : size.height();
        if (sides[i].room >= needed) {
            return sides[i].place;
        }
    }
    // No side has room: narrowed to the roomiest side across, or against its screen edge.
    const bool right = sides[0].room >= sides[1].room;
    const Side& roomier = sides[right ? 0 : 1];
    if (roomier.room >= size.width() / 2) {
        const QSize narrowed(roomier.room, size.height());
        return right ? QRect(roomier.place.topLeft(), narrowed)
                     : QRect(QPoint(beside.left() - kGap - roomier.room, top), narrowed);
    }
    const int x = right ? available.right() - size.width() + 1 : available.left();
    return QRect(QPoint(std::max(x, available.left()), top), size);
}
