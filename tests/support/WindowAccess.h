#pragma once

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "app/MainWindow.h"
#include "base/SettingsKeys.h"
#include "editor/TextEdit.h"
#include "verify/VerifyNotification.h"

// Reaches a window as a user sees it: its actions by their object names, its menus by their
// titles, the text of the main window's current page.

inline QAction *action(const QObject &window, const char *name) { return window.findChild<QAction *>(name); }

// The entries of a menu or a menu bar: a sub-menu by its title, a rule as "--", an action by
// its text.
inline QStringList menuEntries(const QList<QAction *> &actions)
{
    QStringList list;
    for (QAction *a : actions)
        list << (a->isSeparator() ? QString("--") : a->menu() ? a->menu()->title() : a->text());
    return list;
}

inline QStringList menuTitles(const QMainWindow &w) { return menuEntries(w.menuBar()->actions()); }

// The menu of the menu bar with this title; null when there is none.
inline QMenu *menu(const QMainWindow &w, const QString &title)
{
    for (QAction *a : w.menuBar()->actions())
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    return nullptr;
}

// The current page's text, as it is saved, and the page filled with TEXT as one undoable edit.
inline QString page(MainWindow &w) { return TextEdit::documentText(w.editor()->curTextPage()); }
inline void setPage(MainWindow &w, const QString &text) { w.editor()->fillTextEditWithText(text); }

// The entries shown in a verification bar's details menu.
inline QStringList menuEntries(VerifyNotification *bar)
{
    QStringList entries;
    for (QAction *a : bar->findChild<QPushButton *>("detailsButton")->menu()->actions())
        if (a->isVisible())
            entries << a->text();
    return entries;
}

// A main window made now opens without the first-start wizard.
inline void noWizard()
{
    QSettings settings;
    Settings::showWizard.write(settings, false);
}
