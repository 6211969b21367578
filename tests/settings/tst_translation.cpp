// The German translation: loaded at start-up it turns the main menus and the wizard into
// German, the toolkit's own texts included; the .ts file is complete (nothing unfinished or
// obsolete, placeholders and accelerators kept) and covers every text of the sources.
#include <QtTest>

#include <QComboBox>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include "TestAppDir.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "keys/KeyMgmt.h"
#include "settings/SettingsDialog.h"
#include "WindowAccess.h"
#include "wizard/Wizard.h"

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "obsolete", "vanished" or empty
};

QList<Message> readTs(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message = Message{context, QString(), QString(), QString()};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value("type").toString();
            // Plural forms come as child elements, read here as one text.
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages << message;
        }
    }
    return messages;
}

QStringList placeholders(const QString &text)
{
    QStringList found;
    auto it = QRegularExpression("%\\d").globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    found.removeDuplicates();  // plural forms repeat them
    return found;
}

bool hasAccelerator(QString text)
{
    text.remove("&&");
    return text.contains('&');  // any single "&" marks the next character, a space too
}

const QString tsPath = QStringLiteral(SEALPAD_SOURCE_DIR) + "/ts/sealpad_de.ts";

}  // namespace

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::registerResources(); }

    void germanAtStartup()
    {
        TestAppDir dir;
        for (const char *name : {"sealpad_de.qm", "qt_linux_de.qm"}) {
            const QString built = QStringLiteral(SEALPAD_BUILD_APPDIR) + "/ts/" + name;
            QVERIFY2(QFile::copy(built, dir.file(QString("ts/") + name)), qPrintable(built));
        }
        QSettings().setValue("int/lang", "de");
        QTranslator appTranslator;
        QTranslator qtTranslator;
        Startup::installTranslations(appTranslator, qtTranslator);

        {
            MainWindow w;  // first start: the wizard opens too
            QCOMPARE(menuTitles(w), (QStringList{"&Datei", "&Bearbeiten", "&Krypto", "&Schlüssel",
                                                 "&Ansicht", "&Hilfe"}));
            QCOMPARE(w.findChild<QAction *>("openSettingsAct")->text(), QString("Einstellu&ngen..."));
            QCOMPARE(w.findChild<QAction *>("startWizardAct")->text(), QString("&Assistent öffnen..."));

            auto *wizard = w.findChild<Wizard *>();
            QVERIFY(wizard);
            QCOMPARE(wizard->windowTitle(), QString("Assistent für den ersten Start"));
            QCOMPARE(wizard->currentId(), int(Wizard::Page_Intro));
            QCOMPARE(wizard->currentPage()->title(), QString("Erste Schritte..."));
            QCOMPARE(wizard->currentPage()->subTitle(), QString("... mit sealpad"));
            auto *languages = wizard->currentPage()->findChild<QComboBox *>();
            QCOMPARE(languages->currentText(), QString("Deutsch (de)"));
            QCOMPARE(languages->itemText(0), QString("Systemvorgabe"));
            // The toolkit's own texts come from qt_linux_de.qm.
            QCOMPARE(wizard->buttonText(QWizard::NextButton), QString("&Weiter >"));
            QCOMPARE(wizard->buttonText(QWizard::CancelButton), QString("Abbrechen"));
            wizard->reject();
        }
        QCoreApplication::removeTranslator(&appTranslator);
        QCoreApplication::removeTranslator(&qtTranslator);
        QCOMPARE(SettingsDialog::listLanguages().value("de"), QString("Deutsch (de)"));
    }

    void tsFileIsComplete()
    {
        const QList<Message> messages = readTs(tsPath);
        QVERIFY(messages.size() > 200);
        QStringList faults;
        for (const Message &m : messages) {
            const QString where = m.context + ": \"" + m.source + "\"";
            if (!m.type.isEmpty())
                faults << where + " is " + m.type;
            else if (m.translation.isEmpty())
                faults << where + " has no translation";
            else if (placeholders(m.source) != placeholders(m.translation))
                faults << where + " changes its placeholders";
            else if (hasAccelerator(m.source) != hasAccelerator(m.translation))
                faults << where + " loses or gains an accelerator";
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // lupdate over the sources adds nothing: every text of the program is in the file.
    void tsFileCoversTheSources()
    {
        const QString lupdate = QLibraryInfo::path(QLibraryInfo::BinariesPath) + "/lupdate";
        QVERIFY2(QFileInfo(lupdate).isExecutable(), qPrintable(lupdate));
        QTemporaryDir temp;
        const QString copy = temp.filePath("sealpad_de.ts");
        QVERIFY(QFile::copy(tsPath, copy));
        int exitCode = -1;
        QByteArray errors;
        runProgram(lupdate, {"-silent", "-no-obsolete", "-locations", "none",
                             QStringLiteral(SEALPAD_SOURCE_DIR) + "/src", "-ts", copy},
                   QByteArray(), &exitCode, &errors);
        QCOMPARE(exitCode, 0);
        QStringList missing;
        for (const Message &m : readTs(copy))
            if (!m.type.isEmpty())
                missing << m.context + ": \"" + m.source + "\" (" + m.type + ")";
        QVERIFY2(missing.isEmpty(), qPrintable("Run the sealpad_lupdate target and translate:\n" + missing.join('\n')));
        QCOMPARE(readTs(copy).size(), readTs(tsPath).size());
    }

    // The English texts, as lupdate lists them, hold none of the faults a reader trips over: a
    // sentence run into the next one, misspellings, and words run together.
    void sourcesAreWrittenCleanly_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("ignoreCase");
        // A lower-case word ends a sentence and a capital starts the next without a space.
        // File names and addresses ("docu_concepts.html", "0x.") continue in lower case, and
        // abbreviations ("e.g. ") take their space.
        QTest::newRow("no space after a full stop") << "[a-z]{2}[.!?][A-Z]" << false;
        QTest::newRow("punctuation doubled") << "[?!][.?!]|[a-z][,;:][.]" << false;
        QTest::newRow("misspelt")
            << "\\b(apropriate|genral|ecrypted|kexid|dont|doubleclick|keep it save)\\b" << true;
        QTest::newRow("apostrophe missing") << "\\bIts your\\b" << true;
        QTest::newRow("can not") << "\\bcan not\\b" << true;
        QTest::newRow("e-mail run together") << "E-?Mail-?address|\\bEMail" << false;
        QTest::newRow("words run together")
            << "\\b(keymanagement|keydetails|signaturedetails|contenttype|iconsize|iconstyle|"
               "windowstate|keysize|keyid|keyringfile|keylist|linebreaks|filetype|keypair)\\b"
            << true;
        QTest::newRow("space after a line break") << "\\n [A-Za-z]" << false;
    }

    void sourcesAreWrittenCleanly()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, ignoreCase);
        const QRegularExpression fault(pattern, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                           : QRegularExpression::NoPatternOption);
        QVERIFY(fault.isValid());
        const QList<Message> messages = readTs(tsPath);
        QVERIFY(messages.size() > 200);
        QStringList faults;
        for (const Message &m : messages)
            if (fault.match(m.source).hasMatch())
                faults << m.context + ": \"" + m.source + "\"";
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // An entry that asks for more (a file name, a search, the fields of a dialog) before it acts
    // ends with "..."; one that acts at once, or only shows something, has none.
    void ellipsesMarkEntriesThatAsk_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("asks");
        const QList<std::pair<const char *, bool>> mainWindow{
            {"newTabAct", false},          {"openAct", true},
            {"saveAct", false},            {"saveAsAct", true},
            {"printAct", true},            {"closeTabAct", false},
            {"quitAct", false},            {"encryptAct", false},
            {"decryptAct", false},         {"signAct", false},
            {"verifyAct", false},          {"importKeyFromEditAct", false},
            {"cleanDoubleLinebreaksAct", false}, {"appendSelectedKeysAct", false},
            {"copyMailAddressToClipboardAct", false}, {"openKeyManagementAct", false},
            {"copyAct", false},            {"quoteAct", false},
            {"cutAct", false},             {"pasteAct", false},
            {"selectallAct", false},       {"undoAct", false},
            {"redoAct", false},            {"zoomInAct", false},
            {"zoomOutAct", false},         {"aboutAct", false},
            {"fileEncryptionAct", true},   {"fileEncryptAct", true},
            {"fileDecryptAct", true},      {"fileSignAct", true},
            {"fileVerifyAct", true},       {"openSettingsAct", true},
            {"openTranslateAct", false},   {"openTutorialAct", false},
            {"openHelpAct", false},        {"showKeyDetailsAct", false},
            {"startWizardAct", true},      {"cutPgpHeaderAct", false},
            {"signEncryptAct", false},
            {"addPgpHeaderAct", false}};
        for (const auto &[name, asks] : mainWindow)
            QTest::addRow("main window %s", name) << "main" << name << asks;
        const QList<std::pair<const char *, bool>> keyManager{
            {"closeAct", false},
            {"importKeyFromFileAct", true},
            {"importKeyFromClipboardAct", false},
            {"importKeyFromKeyServerAct", true},
            {"exportKeyToClipboardAct", false},
            {"exportKeyToFileAct", true},
            {"deleteSelectedKeysAct", false},  // a warning to confirm asks for nothing more
            {"deleteCheckedKeysAct", false},
            {"generateKeyDialogAct", true},
            {"showKeyDetailsAct", false}};
        for (const auto &[name, asks] : keyManager)
            QTest::addRow("key manager %s", name) << "keys" << name << asks;
    }

    void ellipsesMarkEntriesThatAsk()
    {
        QFETCH(QString, window);
        QFETCH(QString, action);
        QFETCH(bool, asks);
        TestAppDir dir;
        QSettings settings;
        Settings::showWizard.write(settings, false);
        MainWindow w;
        QWidget *owner = &w;
        if (window == "keys")
            owner = w.findChild<KeyMgmt *>();
        QVERIFY(owner);
        auto *entry = owner->findChild<QAction *>(action, Qt::FindDirectChildrenOnly);
        QVERIFY2(entry, qPrintable(action));
        QVERIFY(!entry->text().isEmpty());
        QCOMPARE(entry->text().endsWith("..."), asks);
        QVERIFY2(!entry->text().endsWith("..") || entry->text().endsWith("..."), qPrintable(entry->text()));
    }

    // A submenu, and a tool button that only opens one, is a place on the way: its title has no
    // dots, whatever its entries ask.
    void submenusHaveNoEllipsis()
    {
        TestAppDir dir;
        QSettings settings;
        Settings::showWizard.write(settings, false);
        MainWindow w;
        auto *keys = w.findChild<KeyMgmt *>();
        QVERIFY(keys);
        QStringList titles;
        for (QWidget *window : {static_cast<QWidget *>(&w), static_cast<QWidget *>(keys)}) {
            for (QMenu *menu : window->findChildren<QMenu *>())
                titles << menu->title();
            for (QToolButton *button : window->findChildren<QToolButton *>())
                if (button->menu())
                    titles << button->text();
        }
        QVERIFY(titles.contains("&Keys"));
        QStringList dotted;
        for (const QString &title : titles)
            if (title.endsWith('.'))
                dotted << title;
        QVERIFY2(dotted.isEmpty(), qPrintable(dotted.join('\n')));
    }
};

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
