#pragma once

// Small helpers shared by the editor tests.

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "DialogAnswerer.h"
#include "TestAppDir.h"
#include "editor/TextEdit.h"

inline QStringList tabTitles(const TextEdit &edit)
{
    QStringList titles;
    for (int i = 0; i < edit.tabCount(); ++i)
        titles << edit.tabWidget()->tabText(i);
    return titles;
}

inline QString currentTitle(const TextEdit &edit)
{
    return edit.tabWidget()->tabText(edit.tabWidget()->currentIndex());
}

// Types into the current editor page as a user would.
inline void typeText(TextEdit &edit, const QString &text)
{
    QTextEdit *page = edit.curTextPage();
    page->moveCursor(QTextCursor::End);
    QTest::keyClicks(page, text);
}

// Presses the close button of tab `index`, as a user would.
inline void clickTabClose(TextEdit &edit, int index)
{
    QTabBar *bar = edit.tabWidget()->tabBar();
    QWidget *button = bar->tabButton(index, QTabBar::RightSide);
    if (!button)
        button = bar->tabButton(index, QTabBar::LeftSide);
    QVERIFY(button);
    qobject_cast<QAbstractButton *>(button)->click();
}

// Answers a file dialog with `paths` by typing them into its file name field, as a user does
// (QFileDialog::selectFile leaves that field alone while it has the focus), then accepts it.
// `afterAccept` runs right after the dialog took the choice.
inline DialogAnswerer::Answer typeFileNames(const QStringList &paths,
                                            std::function<void()> afterAccept = {})
{
    return [paths, afterAccept](QWidget *w) {
        DialogAnswerer::chooseInFileDialog(w, paths);
        if (afterAccept)
            afterAccept();
    };
}

// Opens files through the editor's own open dialog.
inline void openThroughDialog(TextEdit &edit, const QStringList &paths)
{
    DialogAnswerer answers;
    answers.then(typeFileNames(paths));
    edit.open();
    QCOMPARE(answers.unexpected(), 0);
}
