#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QtTest>

#include <memory>

#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "gpg/GpgContext.h"
#include "HkpTestServer.h"
#include "ImportReport.h"
#include "keys/table/KeyList.h"
#include "keys/server/KeyServerImportDialog.h"
#include "TestAppDir.h"

// The keyserver dialog of one test case, on a fresh keyring, with the test server as the only
// and default keyserver.
struct KeyServerFixture {
    TestAppDir app;
    HkpTestServer server;
    std::unique_ptr<Crypto::GpgContext> ctx;
    std::unique_ptr<KeyList> keyList;
    std::unique_ptr<KeyServerImportDialog> dialog;

    explicit KeyServerFixture(const QStringList &keyServers = {})
    {
        QSettings settings;
        const QStringList list = keyServers.isEmpty() ? QStringList{server.url()} : keyServers;
        Settings::keyServerList.write(settings, list);
        Settings::defaultKeyServer.write(settings, list.first());
        ctx = std::make_unique<Crypto::GpgContext>();
        keyList = std::make_unique<KeyList>(ctx.get());
        dialog = std::make_unique<KeyServerImportDialog>(ctx.get(), keyList.get());
    }

    QLineEdit *searchEdit() const { return dialog->findChild<QLineEdit *>(); }
    QComboBox *comboBox() const { return dialog->findChild<QComboBox *>(); }
    QTableWidget *table() const { return dialog->findChild<QTableWidget *>(); }
    QLabel *message() const { return dialog->findChild<QLabel *>("message"); }
    // The busy indicator and Cancel are shown (as far as the dialog is).
    bool busy() const
    {
        return !dialog->findChild<QWidget *>("busy")->isHidden()
               && !dialog->findChild<QWidget *>("cancelButton")->isHidden();
    }
    bool idle() const
    {
        return dialog->findChild<QWidget *>("busy")->isHidden()
               && dialog->findChild<QWidget *>("cancelButton")->isHidden();
    }
    bool messageIsError() const { return message()->property("error").toBool(); }
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // Types the text, presses "&Search" and waits until the server got `requests` requests
    // and the last answer has been shown.
    void search(const QString &text, int requests = 1)
    {
        message()->clear();
        searchEdit()->setText(text);
        const int before = int(server.requests().size());
        button("&Search")->click();
        QTRY_COMPARE(int(server.requests().size()), before + requests);
        QTRY_VERIFY(!message()->text().isEmpty());
        QTest::qWait(50);  // a retry would have been sent by now
        QCOMPARE(int(server.requests().size()), before + requests);
    }

    QString cell(int row, int column) const
    {
        QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    bool struck(int row, int column) const { return table()->item(row, column)->font().strikeOut(); }
    bool hasKey(const char *id) const { return !ctx->getKeyById(id).id.isEmpty(); }
    // Types the text, presses "&Search" and waits until everything the search asked (the
    // keyserver and, for an address, its Web Key Directory) has answered.
    void searchUntilIdle(const QString &text)
    {
        searchEdit()->setText(text);
        button("&Search")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 30000);
    }
    // Imports the key of the table's first row, as "&Import" does, and reads the report into
    // REPORT (seen stays false when none came).
    void importFirstRow(ImportReport *report)
    {
        DialogAnswerer answerer;
        answerer.then(readImportReport(report));
        table()->setCurrentCell(0, 0);
        button("&Import")->click();
        QTRY_VERIFY(report->seen);
        QCOMPARE(answerer.unexpected(), 0);
    }
};
