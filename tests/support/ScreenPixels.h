#pragma once

// Colours as the screen shows them, read from pixels: what the user sees, whatever a widget's
// palette or style sheet says.

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace ScreenPixels {

// WIDGET as it paints itself now (QWidget::grab), one pixel per device-independent pixel.
QImage of(QWidget *widget);
// WIDGET's place on its screen as the display holds it (QScreen::grabWindow): what the user
// sees there, whatever covers it, on a real display.
QImage onScreen(QWidget *widget);
// How many pixels of IMAGE have exactly COLOUR.
int count(const QImage &image, const QColor &colour);
// The colour most pixels of IMAGE have, as "#rrggbb"; "none" for an empty image.
QString commonest(const QImage &image);
// How many pixels of IMAGE are dark (a grey value below 100 of 255), as text on a light
// background is.
int darkCount(const QImage &image);

}  // namespace ScreenPixels
