#include "base/WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

namespace {

// RECT moved the least so that it lies wholly on AREA; RECT is no larger than AREA.
QRect movedOnto(QRect rect, const QRect &area)
{
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.left() + area.width() - rect.width()));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.top() + area.height() - rect.height()));
    return rect;
}

}  // namespace

QRect besideWindow(const QRect &wanted, bool positionKnown, const QRect &anchor, const QRect &available)
{
    if (available.isEmpty())
        return wanted;
    const QSize size(std::clamp(wanted.width(), 1, available.width()),
                     std::clamp(wanted.height(), 1, available.height()));

    const QRect remembered(wanted.topLeft(), size);
    if (positionKnown && remembered.intersects(available))
        return movedOnto(remembered, available);

    // Right of the anchor, else left of it, with room between it and the screen's edge.
    const int rightRoom = available.left() + available.width() - (anchor.left() + anchor.width());
    const int leftRoom = anchor.left() - available.left();
    if (size.width() <= rightRoom)
        return movedOnto(QRect(QPoint(anchor.left() + anchor.width(), anchor.top()), size), available);
    if (size.width() <= leftRoom)
        return movedOnto(QRect(QPoint(anchor.left() - size.width(), anchor.top()), size), available);

    QRect over(QPoint(0, 0), size);
    over.moveCenter(anchor.center());
    return movedOnto(over, available);
}

}  // namespace WindowPlacement
