/*
 * Turns a verification level into what the user sees: a widget's colours, a translated word and a
 * painted icon. The functions keep no state between calls, so a changed level shows only when the
 * caller asks again. For the word and the icon's colour, a value outside the four levels counts as
 * bad.
 */
#include "verify/VerifyLevelLook.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPolygonF>
#include <QWidget>

#include <cmath>

namespace {

// Gives the free functions here a tr() whose strings are looked up in the VerifyNotification
// context; under another name their translations would not be found.
struct LookTexts {
    Q_DECLARE_TR_FUNCTIONS(VerifyNotification)
};

// The icon's colour: dark enough for the white sign inside it and for every level's
// background around it.
QColor iconColor(verify_label_status level)
{
    switch (level) {
    case LABEL_GOOD:
        return QColor(0x1b, 0x5e, 0x20);
    case LABEL_WARNING:
        return QColor(0x73, 0x5c, 0x00);
    case LABEL_NONE:
        return QColor(0x55, 0x55, 0x55);
    case LABEL_BAD:
        break;
    }
    return QColor(0xa0, 0x00, 0x1c);
}

// A regular polygon of `corners` around the centre of a square of side 1, the first corner at
// `startDegrees` (0 points right, counted clockwise on screen).
QPolygonF regularPolygon(int corners, double radius, double startDegrees)
{
    QPolygonF polygon;
    for (int corner = 0; corner < corners; ++corner) {
        // Screen y grows downwards, so a growing angle turns clockwise. Eight corners from 22.5
        // degrees with radius 0.49 start at about (0.95, 0.69) and give an octagon with a flat top
        // and flat sides.
        const double angle = (startDegrees + 360.0 * corner / corners) * M_PI / 180.0;
        polygon << QPointF(0.5 + radius * std::cos(angle), 0.5 + radius * std::sin(angle));
    }
    return polygon;
}

}  // namespace

void setVerifyLevelLook(QWidget *widget, verify_label_status level)
{
    // A QWidget named "bar" gives "QWidget#bar", which keeps the background off its children;
    // without a name, children of the same class match too.
    QString selector = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        selector += QLatin1Char('#') + widget->objectName();
    // The sheet replaces the widget's previous one, so repeated calls do not pile up rules.
    widget->setStyleSheet(QStringLiteral("%1 { background-color: %2; color: %3; } QLabel { color: %3; }")
                              .arg(selector, verifyLabelColor(level), verifyTextColor()));
}

QString verifyTextColor()
{
    return QStringLiteral("#1a1a1a");
}

QString verifyLevelWord(verify_label_status level)
{
    switch (level) {
    case LABEL_GOOD:
        return LookTexts::tr("good");
    case LABEL_WARNING:
        return LookTexts::tr("partly");
    case LABEL_NONE:
        return LookTexts::tr("none");
    case LABEL_BAD:
        break;
    }
    return LookTexts::tr("bad");
}

QPixmap verifyLevelIcon(verify_label_status level, int size, qreal devicePixelRatio)
{
    // Size 16 at ratio 2 allocates 32 x 32 pixels, while the painter still counts 16 units a side.
    // The ratio must be set before the painter opens.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size, size);  // drawn on a square of side 1
    const QColor colour = iconColor(level);
    QPen sign(Qt::white, 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (level) {
    case LABEL_GOOD:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(0.03, 0.03, 0.94, 0.94));
        painter.setPen(sign);
        painter.drawPolyline(QPolygonF{QPointF(0.27, 0.52), QPointF(0.44, 0.69), QPointF(0.74, 0.33)});
        break;
    case LABEL_WARNING: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF{QPointF(0.5, 0.03), QPointF(0.98, 0.94), QPointF(0.02, 0.94)});
        painter.setPen(sign);
        painter.drawLine(QPointF(0.5, 0.36), QPointF(0.5, 0.62));
        // The pen's round cap makes this point a dot 0.13 wide.
        painter.drawPoint(QPointF(0.5, 0.79));
        break;
    }
    case LABEL_NONE:
        // The stroke straddles the ellipse's edge, so the ring reaches from 0.02 to 0.98. Its
        // inside stays transparent, hence a sign in the level's colour instead of white.
        painter.setPen(QPen(colour, 0.12));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
        painter.setPen(QPen(colour, 0.13, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0.3, 0.5), QPointF(0.7, 0.5));
        break;
    case LABEL_BAD:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(regularPolygon(8, 0.49, 22.5));
        painter.setPen(sign);
        painter.drawLine(QPointF(0.32, 0.32), QPointF(0.68, 0.68));
        painter.drawLine(QPointF(0.68, 0.32), QPointF(0.32, 0.68));
        break;
    }
    return pixmap;
}
