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

// One entry of a .ts file, with the context it stands in. An empty type means the translation
// counts as finished, which the tests below rely on.
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "obsolete", "vanished" or empty
};

// Walks the XML once and returns the entries in file order. An entry is added when its translation
// element is reached, so one without that element does not appear. A file that cannot be opened
// gives an empty list, and an XML error ends the loop with what was read so far; callers therefore
// check the number of entries.
QList<Message> readTs(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    // Kept across iterations: the name is read ahead of the messages of its context and applies to
    // them until the next name.
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starts from empty fields so that nothing of the previous entry is carried over.
            message = Message{context, QString(), QString(), QString()};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be read first, because readElementText moves the reader on to
            // the end tag, where the attributes are gone.
            message.type = xml.attributes().value("type").toString();
            // Plural forms come as child elements, read here as one text.
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages << message;
        }
    }
    return messages;
}

// Gives the distinct placeholders in sorted order, so a translation may reorder or repeat them:
// "%1 of %2" and "%2 von %1" both give %1, %2. One digit is matched, so "%10" counts as "%1", and
// "%n" is not seen.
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

// Takes its text by value because it edits it. The doubled "&&", which shows a literal ampersand,
// is removed first: "Save && Quit" gives false, "&Save && Quit" gives true.
bool hasAccelerator(QString text)
{
    text.remove("&&");
    return text.contains('&');  // any single "&" marks the next character, a space too
}

// The program's translations for LANGUAGE, installed as start-up installs them, from the
// built translation files copied into the ts folder of a test's application directory; taken
// away again when it goes.
struct Translated {
    Translated(const TestAppDir &dir, const QString &language)
    {
        const QString built = QStringLiteral(SEALPAD_BUILD_APPDIR) + "/ts/";
        for (const QString &name : QDir(built).entryList({"*.qm"}, QDir::Files))
            copied = QFile::copy(built + name, dir.file("ts/" + name)) && copied;
        QSettings().setValue("int/lang", language);
        Startup::installTranslations(appTranslator, qtTranslator);
    }
    ~Translated()
    {
        QCoreApplication::removeTranslator(&appTranslator);
        QCoreApplication::removeTranslator(&qtTranslator);
    }
    QTranslator appTranslator;
    QTranslator qtTranslator;
    bool copied = true;
};

const QString tsPath = QStringLiteral(SEALPAD_SOURCE_DIR) + "/ts/sealpad_de.ts";
const QString englishTsPath = QStringLiteral(SEALPAD_SOURCE_DIR) + "/ts/sealpad_en.ts";

}  // namespace

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, ahead of the other tests.
    void initTestCase() { Startup::registerResources(); }

    void germanAtStartup()
    {
        TestAppDir dir;
        {
            const Translated german(dir, "de");
            QVERIFY(german.copied);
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
        QCOMPARE(SettingsDialog::listLanguages().value("de"), QString("Deutsch (de)"));
    }

    // Each entry is reported for the first fault it shows, since the checks form one else-if
    // chain. A source with "%1" whose translation lacks it compares {%1} with an empty list and is
    // reported.
    void tsFileIsComplete()
    {
        const QList<Message> messages = readTs(tsPath);
        // Without this lower bound an unreadable file would give no entries, and the loop would
        // pass having checked nothing.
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

    // A text with a count reads as English does, "1 key" and "3 keys", never "key(s)": in
    // English (chosen, or as the system's language) and in a language without a translation.
    void englishPlurals_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English chosen") << "en";
        QTest::newRow("English of the system") << "en_GB";
        QTest::newRow("no translation") << "fr";
    }

    void englishPlurals()
    {
        QFETCH(QString, language);
        TestAppDir dir;
        const Translated translated(dir, language);
        QVERIFY(translated.copied);
        const auto shown = [](const char *context, const char *text, int n) {
            return QCoreApplication::translate(context, text, nullptr, n);
        };
        QCOMPARE(shown("KeyCertifyActions", "%n key(s) published", 1), QString("Key published"));
        QCOMPARE(shown("KeyCertifyActions", "%n key(s) published", 3), QString("3 keys published"));
        QCOMPARE(shown("KeyCertifyActions", "and %n more key(s)", 1), QString("and 1 more key"));
        QCOMPARE(shown("VerifyNotification", "Not signed: %n more header line(s)", 2),
                 QString("Not signed: 2 more header lines"));
        QCOMPARE(shown("KeyReports", "%n keys deleted", 1), QString("1 key deleted"));
    }

    // The English file holds every text with a count, each with both forms and without "(s)",
    // and nothing else.
    void englishPluralsAreComplete()
    {
        const QList<Message> messages = readTs(englishTsPath);
        QVERIFY(messages.size() >= 10);
        QStringList faults;
        for (const Message &m : messages) {
            const QString where = m.context + ": \"" + m.source + "\"";
            if (!m.type.isEmpty() || m.translation.trimmed().isEmpty())
                faults << where + " is not translated";
            else if (m.translation.contains("(s)"))
                faults << where + " still says (s)";
            else if (!m.source.contains("%n"))
                faults << where + " has no count";
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

        const QString lupdate = QLibraryInfo::path(QLibraryInfo::BinariesPath) + "/lupdate";
        QTemporaryDir temp;
        const QString copy = temp.filePath("sealpad_en.ts");
        QVERIFY(QFile::copy(englishTsPath, copy));
        int exitCode = -1;
        runProgram(lupdate, {"-silent", "-no-obsolete", "-locations", "none", "-pluralonly",
                             QStringLiteral(SEALPAD_SOURCE_DIR) + "/src", "-ts", copy},
                   QByteArray(), &exitCode);
        QCOMPARE(exitCode, 0);
        QStringList missing;
        for (const Message &m : readTs(copy))
            if (!m.type.isEmpty())
                missing << m.context + ": \"" + m.source + "\" (" + m.type + ")";
        QVERIFY2(missing.isEmpty(), qPrintable("Run the sealpad_lupdate target and give the English forms:\n"
                                               + missing.join('\n')));
        QCOMPARE(readTs(copy).size(), messages.size());
    }

    // German has one word for a passphrase, "Passphrase", in every text: never "Passwort" or
    // "Kennwort", whatever the English source says.
    void germanSaysPassphrase()
    {
        const QRegularExpression other("passw[oö]rt|kennw[oö]rt", QRegularExpression::CaseInsensitiveOption);
        const QList<Message> messages = readTs(tsPath);
        QStringList faults;
        int passphrases = 0;
        for (const Message &m : messages) {
            if (other.match(m.translation).hasMatch())
                faults << m.context + ": \"" + m.translation + "\"";
            passphrases += m.translation.contains("Passphrase");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QVERIFY(passphrases > 20);
    }

    // lupdate over the sources adds nothing: every text of the program is in the file.
    void tsFileCoversTheSources()
    {
        const QString lupdate = QLibraryInfo::path(QLibraryInfo::BinariesPath) + "/lupdate";
        QVERIFY2(QFileInfo(lupdate).isExecutable(), qPrintable(lupdate));
        QTemporaryDir temp;
        const QString copy = temp.filePath("sealpad_de.ts");
        // lupdate rewrites the file it is given, so it works on a copy and the source tree stays
        // unchanged.
        QVERIFY(QFile::copy(tsPath, copy));
        // Starts at a value other than 0, so a code that is never filled in does not pass for
        // success.
        int exitCode = -1;
        QByteArray errors;
        // With -no-obsolete, entries whose text has left the sources are dropped from the copy;
        // the size comparison at the end depends on that.
        runProgram(lupdate, {"-silent", "-no-obsolete", "-locations", "none",
                             QStringLiteral(SEALPAD_SOURCE_DIR) + "/src", "-ts", copy},
                   QByteArray(), &exitCode, &errors);
        QCOMPARE(exitCode, 0);
        QStringList missing;
        // Texts that lupdate adds are marked "unfinished", so a non-empty type gives away one that
        // the .ts file lacks.
        for (const Message &m : readTs(copy))
            if (!m.type.isEmpty())
                missing << m.context + ": \"" + m.source + "\" (" + m.type + ")";
        QVERIFY2(missing.isEmpty(), qPrintable("Run the sealpad_lupdate target and translate:\n" + missing.join('\n')));
        // Catches the opposite case: if one of 300 entries is no longer in the sources, the copy
        // holds 299.
        QCOMPARE(readTs(copy).size(), readTs(tsPath).size());
    }

    // The English texts, as lupdate lists them, hold none of the faults a reader trips over: a
    // sentence run into the next one, misspellings, and words run together.
    void sourcesAreWrittenCleanly_data()
    {
        // Column names and types must match the QFETCH calls in the test function.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("ignoreCase");
        // A lower-case word ends a sentence and a capital starts the next without a space.
        // File names and addresses ("docu_concepts.html", "0x.") continue in lower case, and
        // abbreviations ("e.g. ") take their space.
        QTest::newRow("no space after a full stop") << "[a-z]{2}[.!?][A-Z]" << false;
        // Reports "Really?!" and "key,." but lets "Open..." pass, as a run of dots alone fits
        // neither half.
        QTest::newRow("punctuation doubled") << "[?!][.?!]|[a-z][,;:][.]" << false;
        QTest::newRow("misspelt")
            << "\\b(apropriate|genral|ecrypted|kexid|dont|doubleclick|keep it save)\\b" << true;
        QTest::newRow("apostrophe missing") << "\\bIts your\\b" << true;
        QTest::newRow("can not") << "\\bcan not\\b" << true;
        // Case matters here: if it were ignored, the second half would also report a plain
        // "email". "E-Mail address" passes because of its space.
        QTest::newRow("e-mail run together") << "E-?Mail-?address|\\bEMail" << false;
        // The word boundaries limit this to whole words: "keylist" is reported, "key list" and
        // "keylists" are not.
        QTest::newRow("words run together")
            << "\\b(keymanagement|keydetails|signaturedetails|contenttype|iconsize|iconstyle|"
               "windowstate|keysize|keyid|keyringfile|keylist|linebreaks|filetype|keypair)\\b"
            << true;
        // Exactly one space before a letter is reported; a line indented by two spaces does not
        // match.
        QTest::newRow("space after a line break") << "\\n [A-Za-z]" << false;
    }

    void sourcesAreWrittenCleanly()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, ignoreCase);
        const QRegularExpression fault(pattern, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                           : QRegularExpression::NoPatternOption);
        // An invalid pattern matches nothing, so its row would pass without this check.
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
        // A table of its own, because an action name can occur in both windows, as
        // showKeyDetailsAct does.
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
        // Written before the window is built, since showWizard defaults to true and the wizard
        // would open. QSettings objects on the same file in one process see each other's changes
        // at once.
        Settings::showWizard.write(settings, false);
        MainWindow w;
        QWidget *owner = &w;
        if (window == "keys")
            owner = w.findChild<KeyMgmt *>();
        QVERIFY(owner);
        // The key manager is a descendant of the main window, so a recursive search could answer
        // with the other window's action of the same name. Actions must therefore be direct
        // children of their window.
        auto *entry = owner->findChild<QAction *>(action, Qt::FindDirectChildrenOnly);
        QVERIFY2(entry, qPrintable(action));
        // An empty text would otherwise pass as an entry without dots.
        QVERIFY(!entry->text().isEmpty());
        QCOMPARE(entry->text().endsWith("..."), asks);
        // Rejects exactly two dots: "Open.." does not end with "..." and would pass the line above
        // when asks is false.
        QVERIFY2(!entry->text().endsWith("..") || entry->text().endsWith("..."), qPrintable(entry->text()));
    }

    // In every menu of the main window and the key manager, and in their menu bars, each
    // entry's mnemonic (the letter after "&") is its own: Alt and that letter reach one entry.
    void mnemonicsAreUnique_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("German") << "de";
    }

    void mnemonicsAreUnique()
    {
        QFETCH(QString, language);
        TestAppDir dir;
        QSettings settings;
        Settings::showWizard.write(settings, false);
        Settings::steganography.write(settings, true);  // its menu too
        const Translated translated(dir, language);
        QVERIFY(translated.copied);
        MainWindow w;
        auto *keys = w.findChild<KeyMgmt *>();
        QVERIFY(keys);
        QCOMPARE(menuTitles(w).contains("&Crypt"), language == "en");

        QList<QPair<QString, QList<QAction *>>> menus;
        for (QMainWindow *window : {static_cast<QMainWindow *>(&w), static_cast<QMainWindow *>(keys)}) {
            menus.append({window->objectName() + " menu bar", window->menuBar()->actions()});
            for (QMenu *menu : window->findChildren<QMenu *>())
                menus.append({menu->title().isEmpty() ? menu->objectName() : menu->title(), menu->actions()});
        }
        QStringList faults;
        int checked = 0;
        for (const auto &[title, actions] : menus) {
            QMap<int, QStringList> byKey;
            for (QAction *action : actions) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
                if (!mnemonic.isEmpty())
                    byKey[mnemonic[0].toCombined()] << action->text();
            }
            for (const QStringList &texts : byKey)
                if (texts.size() > 1)
                    faults << title + ": " + texts.join(", ");
            checked += int(byKey.size());
        }
        QVERIFY(checked > 40);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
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
        // The search is recursive, so the key manager's titles are collected twice; that only
        // repeats a line in the report.
        for (QWidget *window : {static_cast<QWidget *>(&w), static_cast<QWidget *>(keys)}) {
            for (QMenu *menu : window->findChildren<QMenu *>())
                titles << menu->title();
            // Buttons without a menu are left out, because they may stand for an action that
            // rightly ends with dots.
            for (QToolButton *button : window->findChildren<QToolButton *>())
                if (button->menu())
                    titles << button->text();
        }
        // Proves that titles were collected and that the English texts are in force; an empty list
        // would pass the check below.
        QVERIFY(titles.contains("&Keys"));
        QStringList dotted;
        // A single dot at the end is enough to be reported, so "Keys." fails as well as "Keys...".
        for (const QString &title : titles)
            if (title.endsWith('.'))
                dotted << title;
        QVERIFY2(dotted.isEmpty(), qPrintable(dotted.join('\n')));
    }
};

// Creates the application object that the windows need and runs the slots. The moc output is
// included after it because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
