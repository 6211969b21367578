#pragma once

class QWidget;

// The widget a dialog opened for WIDGET is made a child of, so that it opens centred over the
// window the user sees: WIDGET itself while its window is shown. A window kept hidden until
// asked for (the key manager, whose imports the main window's menus and the wizard run too)
// gives the window the user works in, the active one, or else the nearest shown window that
// WIDGET's window belongs to; WIDGET when no window is shown at all.
QWidget *dialogOwner(QWidget *widget);
