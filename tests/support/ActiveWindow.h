#pragma once

// Makes a top-level window the active one, as a click of the user does, so that its shortcuts
// (which need their window active) and its focus work on every platform of the tests.

#include <QApplication>
#include <QTest>
#include <QWidget>

inline bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window) && QApplication::activeWindow() == window;
}
