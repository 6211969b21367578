// The German translation: loaded at start-up it turns the main menus and the wizard into
// German, the toolkit's own texts included; the .ts file is complete (nothing unfinished or
// obsolete, placeholders and accelerators kept) and covers every text of the sources.
#include <QtTest>

#include <QComboBox>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include "TestAppDir.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "settings/SettingsDialog.h"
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

QStringList menuTitles(MainWindow &w)
{
    QStringList titles;
    for (QAction *a : w.menuBar()->actions())
        if (a->menu())
            titles << a->menu()->title();
    return titles;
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
            QCOMPARE(w.findChild<QAction *>("openSettingsAct")->text(), QString("Einstellu&ngen"));
            QCOMPARE(w.findChild<QAction *>("startWizardAct")->text(), QString("&Assistent öffnen"));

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
};

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
