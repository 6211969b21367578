#include "base/DialogOwner.h"

#include <QApplication>
#include <QWidget>

QWidget *dialogOwner(QWidget *widget)
{
    if (widget && widget->window()->isVisible())
        return widget;
    // A window that has just closed may still be the active one for a moment.
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    for (QWidget *window = widget ? widget->window() : nullptr; window; ) {
        if (window->isVisible())
            return window;
        QWidget *owner = window->parentWidget();
        window = owner ? owner->window() : nullptr;
    }
    return widget;
}
