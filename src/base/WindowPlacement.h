#pragma once

#include <QRect>

// Where a second window of the program opens next to the window it belongs to (the key
// manager beside the main window), worked out on rectangles alone. Every rectangle is a frame
// geometry: title bar and borders included.
namespace WindowPlacement {

// The frame geometry of a window that would open at WANTED (its remembered place and size;
// only its size counts when POSITIONKNOWN is false, as before its first opening), next to
// ANCHOR, on AVAILABLE, the available geometry of ANCHOR's screen (panels left out):
// - the size is cut to AVAILABLE's, width and height each;
// - a known place that overlaps AVAILABLE is kept as far as the window then lies wholly on
//   it: it is moved just enough to be so;
// - a place unknown, or one wholly off AVAILABLE (a monitor since removed, a screen now
//   smaller), gives the window a place beside ANCHOR: to its right where the window fits
//   between ANCHOR and the screen's edge, else to its left, top edges level as far as the
//   screen allows; where neither side has room, over ANCHOR, centred on it. Either way the
//   window lies wholly on AVAILABLE.
// Without a screen (AVAILABLE empty) WANTED comes back as it is.
QRect besideWindow(const QRect &wanted, bool positionKnown, const QRect &anchor, const QRect &available);

}  // namespace WindowPlacement
