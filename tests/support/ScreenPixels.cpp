/*
 * Turns widgets into images, painted by themselves or read from the screen, and counts the pixels
 * by colour or grey value. The counting functions convert to RGB32 themselves, so they take images
 * of other formats too and can read each row as 32-bit values.
 */
#include "ScreenPixels.h"

#include <QHash>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace ScreenPixels {

QImage of(QWidget *widget)
{
    QPixmap pixmap = widget->grab();
    pixmap.setDevicePixelRatio(1);
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage onScreen(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    QPixmap pixmap = widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height());
    pixmap.setDevicePixelRatio(1);
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

int count(const QImage &image, const QColor &colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    int found = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        // The top byte of an RGB32 pixel is no alpha. Setting it to FF matches the opaque value of
        // QColor::rgb(): 0x00112233 counts as 0xFF112233.
        for (int x = 0; x < rgb.width(); ++x)
            found += (line[x] | 0xFF000000u) == wanted;
    }
    return found;
}

QString commonest(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    QRgb best = 0;
    int bestCount = 0;
    // When two colours have equal counts, the first in the hash's order wins, and that order is
    // not defined.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    // The count tells an empty image from a black one, since `best` is 0 at the start.
    return bestCount ? QColor(best).name() : QStringLiteral("none");
}

int darkCount(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        // qGray() weighs green most: pure red gives 87 and counts as dark, pure green gives 127
        // and does not.
        for (int x = 0; x < rgb.width(); ++x)
            dark += qGray(line[x]) < 100;
    }
    return dark;
}

}  // namespace ScreenPixels
