// The settings dialog: what each tab shows for a stored value, what OK stores (everything, in
// the listed types), that Cancel stores nothing, the language list from APPDIR/ts and the
// keyserver field.
#include <QtTest>

#include <QGroupBox>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "settings/SettingsDialog.h"
#include "TestAppDir.h"

namespace {

// Matches the exact label, so a reworded checkbox or radio button in the dialog needs the same
// change in the strings here. With two equal labels the first one in findChildren order wins. A
// miss gives a warning and nullptr, which a caller has to test before using the result if it wants
// a failed check instead of a crash.
template <typename T>
T *byText(QWidget *dialog, const QString &text)
{
    for (T *widget : dialog->findChildren<T *>())
        if (widget->text() == text)
            return widget;
    qWarning("no widget with text %s", qPrintable(text));
    return nullptr;
}

// The language box has no lookup by name here; it is found by elimination, as the first combo box
// that is neither editable nor the keyserver box. Another read-only combo box placed earlier in
// the dialog would be returned instead.
QComboBox *languageBox(QWidget *dialog)
{
    for (QComboBox *box : dialog->findChildren<QComboBox *>())
        if (!box->isEditable() && box->objectName() != "defaultKeyServer")
            return box;
    return nullptr;
}

QComboBox *keyserverBox(QWidget *dialog) { return dialog->findChild<QComboBox *>("defaultKeyServer"); }

// Collects the checked buttons of the whole dialog, so the icon size and icon style groups land in
// one list, for example "medium" and "text and icons". The list is sorted to be independent of
// widget order, and callers sort their expected list too.
QStringList checkedRadios(QWidget *dialog)
{
    QStringList texts;
    for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
        if (radio->isChecked())
            texts << radio->text();
    texts.sort();
    return texts;
}

// Runs the dialog; INSPECT sees it open and must close it.
void runDialog(const std::function<void(QWidget *)> &inspect)
{
    // The handler has to be registered before exec(), because exec() blocks until the dialog is
    // closed and only the handler closes it.
    DialogAnswerer answerer;
    answerer.then(inspect);
    SettingsDialog dialog(nullptr);
    dialog.exec();
    // A failing QCOMPARE returns from the function it stands in. Here that is runDialog, and
    // inside an inspect lambda it is the lambda, so the calling test still goes on to the checks
    // after its runDialog call.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.unexpected(), 0);
}

}  // namespace

// Each test first creates a TestAppDir, which gives it a settings file of its own at
// conf/sealpad.ini, then puts values in with QSettings, runs the dialog through runDialog, and
// reads the store again after the dialog has closed. Creating the directory after the first
// QSettings access would break that separation. Values are mostly written and read by their
// literal key names, so a renamed key shows up as a failure.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    // The order matters beyond its looks: mimeTabOnAFreshInstallation takes the PGP/MIME tab by
    // its index 2.
    void tabsInOrder()
    {
        TestAppDir dir;
        runDialog([](QWidget *w) {
            QCOMPARE(w->windowTitle(), QString("Settings"));
            auto *tabs = w->findChild<QTabWidget *>();
            QStringList titles;
            for (int i = 0; i < tabs->count(); ++i)
                titles << tabs->tabText(i);
            QCOMPARE(titles, (QStringList{"General", "Appearance", "PGP/MIME", "Keyserver", "Advanced"}));
            DialogAnswerer::clickBox(w, QDialogButtonBox::Cancel);
        });
    }

    // Splitting PGP/MIME is a settled feature: on while nothing is stored, and its group is no
    // longer marked experimental (opening attachments with other programs still is).
    void mimeTabOnAFreshInstallation()
    {
        TestAppDir dir;
        // The findings are carried out of the lambda and compared after the dialog has closed. A
        // mismatch checked inside would leave the lambda before the click on Cancel.
        QStringList groups;
        bool splitChecked = false;
        runDialog([&](QWidget *w) {
            QWidget *mimeTab = w->findChild<QTabWidget *>()->widget(2);
            for (QGroupBox *group : mimeTab->findChildren<QGroupBox *>())
                groups << group->title();
            // If the checkbox is not found, splitChecked stays false and the final QVERIFY fails,
            // so a changed label cannot pass unnoticed.
            if (auto *box = byText<QCheckBox>(w, "Try to split attachments from PGP/MIME encrypted messages."))
                splitChecked = box->isChecked();
            DialogAnswerer::clickBox(w, QDialogButtonBox::Cancel);
        });
        QCOMPARE(groups, (QStringList{"Parse PGP/MIME", "Open with external application",
                                      "Decode quoted printable"}));
        QVERIFY(splitChecked);
    }

    void okOnFreshInstallationWritesEveryKey()
    {
        TestAppDir dir;
        {
            // What the main window writes back at every start.
            QSettings settings;
            // Reading an absent key yields its default, so this stores the default list and the
            // default server. The inner block ends before the dialog opens, which destroys this
            // QSettings and writes its changes out.
            Settings::keyServerList.write(settings, Settings::keyServerList.read(settings));
            Settings::defaultKeyServer.write(settings, Settings::defaultKeyServer.read(settings));
        }
        runDialog([](QWidget *w) {
            QCOMPARE(languageBox(w)->currentText(), QString("System Default"));
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });

        // Opens the INI file by path instead of through the default QSettings, so the checks see
        // what really reached the disk and under which key names.
        QSettings file(dir.file("conf/sealpad.ini"), QSettings::IniFormat);
        QStringList keys = file.allKeys();
        keys.sort();
        // The comparison is exact: a key too many fails as well as a key too few. It also gives
        // the value checks below their meaning, because an absent key would read as false or as an
        // empty string just like several of the expected values. Sorting goes by character code,
        // hence "General" before the lower-case groups.
        QCOMPARE(keys, (QStringList{"General/confirmImportKeys", "General/encryptToSelf",
                                    "General/rememberPassword", "advanced/steganography", "int/lang", "keys/keySave",
                                    "keyserver/defaultKeyServer", "keyserver/keyServerList",
                                    "mime/openAttachment", "mime/parseMime", "mime/parseQP",
                                    "toolbar/iconsize", "toolbar/iconstyle", "window/windowSave"}));
        QCOMPARE(file.value("General/rememberPassword").toBool(), false);
        QCOMPARE(file.value("keys/keySave").toBool(), false);
        QCOMPARE(file.value("General/confirmImportKeys").toBool(), true);
        QCOMPARE(file.value("General/encryptToSelf").toBool(), true);
        // The empty string is what the entry "System Default" stores.
        QCOMPARE(file.value("int/lang").toString(), QString());
        QCOMPARE(file.value("toolbar/iconsize").toSize(), QSize(24, 24));
        // 3 is the value of the "text and icons" button, as the rows of iconStyle_data show.
        QCOMPARE(file.value("toolbar/iconstyle").toUInt(), 3u);
        QCOMPARE(file.value("window/windowSave").toBool(), false);
        QCOMPARE(file.value("mime/parseMime").toBool(), true);
        QCOMPARE(file.value("mime/openAttachment").toBool(), false);
        QCOMPARE(file.value("mime/parseQP").toBool(), true);
        QCOMPARE(file.value("keyserver/defaultKeyServer").toString(), Settings::defaultKeyServers.first());
        QCOMPARE(file.value("advanced/steganography").toBool(), false);
    }

    void cancelWritesNothing()
    {
        TestAppDir dir;
        {
            QSettings settings;
            // One stored value makes sure there is a file with content to compare, and its key is
            // the only one allowed at the end.
            Settings::rememberPassword.write(settings, true);
        }
        // QSettings keeps changes in memory for a while. This sync puts the value above into the
        // file before the snapshot is taken; the sync after the dialog forces out anything the
        // dialog might have set, so that it would show in the comparison.
        QSettings().sync();
        const QByteArray before = TestAppDir::readFile(dir.file("conf/sealpad.ini"));
        runDialog([](QWidget *w) {
            // Every checkbox is flipped, and a size, a new list entry and a new default server are
            // set as well, so a tab that stored its value in spite of Cancel would be caught.
            for (QCheckBox *box : w->findChildren<QCheckBox *>())
                box->toggle();
            byText<QRadioButton>(w, "small")->setChecked(true);
            w->findChild<QLineEdit *>("newKeyServer")->setText("hkps://typed.example.org");
            w->findChild<QPushButton *>("addKeyServer")->click();
            keyserverBox(w)->setCurrentText("hkps://typed.example.org");
            DialogAnswerer::clickBox(w, QDialogButtonBox::Cancel);
        });
        QSettings().sync();
        QCOMPARE(TestAppDir::readFile(dir.file("conf/sealpad.ini")), before);
        QSettings settings;
        QCOMPARE(settings.allKeys(), QStringList{"General/rememberPassword"});
    }

    void escapeWritesNothing()
    {
        TestAppDir dir;
        runDialog([](QWidget *w) {
            byText<QCheckBox>(w, "Show Steganographic Options.")->setChecked(true);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // Nothing was stored beforehand, so the store has to be completely empty, not just without
        // the steganography key.
        QVERIFY(QSettings().allKeys().isEmpty());
    }

    void checkBoxesShowAndStore_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("checked");

        QTest::newRow("remember password") << "General/rememberPassword" << true
                                           << "Remember password until closing sealpad" << true;
        QTest::newRow("save checked keys") << "keys/keySave" << true
                                           << "Save checked private keys on exit and restore them on next start." << true;
        // This checkbox is worded the other way round from its key: confirmImportKeys true shows
        // it unchecked, false shows it checked. That is why the table has separate columns for the
        // stored value and the checked state.
        QTest::newRow("confirm import on") << "General/confirmImportKeys" << true
                                           << "Import dropped keys without confirmation." << false;
        QTest::newRow("confirm import off") << "General/confirmImportKeys" << false
                                            << "Import dropped keys without confirmation." << true;
        QTest::newRow("window save") << "window/windowSave" << true << "Save window size and position on exit." << true;
        QTest::newRow("parse mime") << "mime/parseMime" << true
                                    << "Try to split attachments from PGP/MIME encrypted messages." << true;
        QTest::newRow("parse mime off") << "mime/parseMime" << false
                                        << "Try to split attachments from PGP/MIME encrypted messages." << false;
        QTest::newRow("open attachment") << "mime/openAttachment" << true
                                         << "Open attachments on a double-click without asking first." << true;
        QTest::newRow("parse qp off") << "mime/parseQP" << false << "Try to recognize quoted printable." << false;
        QTest::newRow("steganography") << "advanced/steganography" << true << "Show Steganographic Options." << true;
    }

    // Shown as stored; OK after toggling stores the opposite; OK untouched stores it unchanged.
    void checkBoxesShowAndStore()
    {
        QFETCH(QString, key);
        QFETCH(bool, stored);
        QFETCH(QString, box);
        QFETCH(bool, checked);
        // Both passes get a fresh directory, so the second does not see what the first one stored.
        for (bool toggle : {false, true}) {
            TestAppDir dir;
            QSettings().setValue(key, stored);
            runDialog([&](QWidget *w) {
                QCheckBox *checkBox = byText<QCheckBox>(w, box);
                QVERIFY(checkBox);
                QCOMPARE(checkBox->isChecked(), checked);
                if (toggle)
                    checkBox->toggle();
                DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
            });
            // Toggling inverts the stored value whichever way the box is worded. For "confirm
            // import on", true is shown unchecked, the toggle checks the box, and false is stored.
            QCOMPARE(QSettings().value(key).toBool(), toggle ? !stored : stored);
        }
    }

    void iconSize_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12") << QSize(12, 12) << "small";
        QTest::newRow("24") << QSize(24, 24) << "medium";
        QTest::newRow("32") << QSize(32, 32) << "large";
        // Only the height selects the button: 40x32 shows "large", and OK then writes that
        // button's square size, 32x32. With 16x16 no button is checked and 16x16 stays stored.
        QTest::newRow("by height") << QSize(40, 32) << "large";
        QTest::newRow("other height") << QSize(16, 16) << "";
    }

    // The button of the stored height; none for another height, and OK then leaves the value.
    void iconSize()
    {
        QFETCH(QSize, stored);
        QFETCH(QString, shown);
        TestAppDir dir;
        QSettings().setValue("toolbar/iconsize", stored);
        // Fixes the style so that exactly one known style button, "text and icons", joins the size
        // button in the list of checked radios.
        QSettings().setValue("toolbar/iconstyle", 3u);
        runDialog([&](QWidget *w) {
            QStringList expected{"text and icons"};
            if (!shown.isEmpty())
                expected << shown;
            expected.sort();
            QCOMPARE(checkedRadios(w), expected);
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        // Where a button is shown, the expected size is that of the button and not the stored one;
        // the two differ in the "by height" row.
        const QSize expected = shown == "small" ? QSize(12, 12)
                               : shown == "medium" ? QSize(24, 24)
                               : shown == "large" ? QSize(32, 32)
                                                  : stored;
        QCOMPARE(QSettings().value("toolbar/iconsize").toSize(), expected);
    }

    void iconStyle_data()
    {
        // The column is a QVariant so that a row can also say "nothing stored", as an invalid
        // variant. An empty "shown" means no style button is checked, and an empty "chosen" means
        // OK is pressed without a choice.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<uint>("written");
        QTest::newRow("text") << QVariant(1u) << "just text" << "just icons" << 0u;
        QTest::newRow("icons") << QVariant(0u) << "just icons" << "text and icons" << 3u;
        QTest::newRow("both") << QVariant(3u) << "text and icons" << "just text" << 1u;
        // The value 2 has no button in the dialog. None is checked, and OK has to keep the 2
        // instead of replacing it with a default.
        QTest::newRow("beside icon") << QVariant(2u) << "" << "" << 2u;
        QTest::newRow("absent") << QVariant() << "text and icons" << "" << 3u;
    }

    void iconStyle()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        QFETCH(uint, written);
        TestAppDir dir;
        // The fixed height of 24 always adds "medium" to the checked buttons, so the rows only
        // have to name the style button.
        QSettings().setValue("toolbar/iconsize", QSize(24, 24));
        if (stored.isValid())
            QSettings().setValue("toolbar/iconstyle", stored);
        runDialog([&](QWidget *w) {
            QStringList expected{"medium"};
            if (!shown.isEmpty())
                expected << shown;
            expected.sort();
            QCOMPARE(checkedRadios(w), expected);
            if (!chosen.isEmpty())
                byText<QRadioButton>(w, chosen)->setChecked(true);
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        QCOMPARE(QSettings().value("toolbar/iconstyle").toUInt(), written);
    }

    void languagesFromTranslationFiles()
    {
        TestAppDir dir;
        // Only two of the four names count: the prefix has to be "sealpad_" and the suffix ".qm".
        // With the two entries that need no file, the system default and English, that makes 4.
        // The content "x" is no real translation, so the list must come from the file names alone.
        for (const char *name : {"sealpad_de.qm", "sealpad_pt_BR.qm", "qt_linux_de.qm", "sealpad_fr.ts"})
            TestAppDir::writeFile(dir.file(QString("ts/") + name), "x");
        const QHash<QString, QString> languages = SettingsDialog::listLanguages();
        QCOMPARE(languages.size(), 4);
        QCOMPARE(languages.value(""), QString("System Default"));
        QCOMPARE(languages.value("en"), QString("English"));
        QCOMPARE(languages.value("de"), QString("Deutsch (de)"));
        // The expected name is taken from QLocale, which supplies the native spelling; the check
        // below makes sure that it really is a Portuguese name. It stops before the accented
        // letter, which keeps this source plain ASCII.
        QCOMPARE(languages.value("pt_BR"), QLocale("pt_BR").nativeLanguageName() + " (pt_BR)");
        QVERIFY(languages.value("pt_BR").startsWith("portugu"));
    }

    void choosingBrazilianPortugueseStoresItsCode()
    {
        TestAppDir dir;
        TestAppDir::writeFile(dir.file("ts/sealpad_pt_BR.qm"), "x");
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        // Has to come after the files are written, since the list is built from the contents of
        // the ts folder.
        const QString name = SettingsDialog::listLanguages().value("pt_BR");
        runDialog([&](QWidget *w) {
            QComboBox *box = languageBox(w);
            // System Default, English and the two files. Only the first position is checked; the
            // entry to choose is looked up by its text, so the test does not depend on the order
            // of the others.
            QCOMPARE(box->count(), 4);
            QCOMPARE(box->itemText(0), QString("System Default"));
            box->setCurrentIndex(box->findText(name));
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        QCOMPARE(QSettings().value("int/lang").toString(), QString("pt_BR"));
    }

    void storedLanguageIsCurrent()
    {
        TestAppDir dir;
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        QSettings().setValue("int/lang", "de");
        runDialog([](QWidget *w) {
            QCOMPARE(languageBox(w)->currentText(), QString("Deutsch (de)"));
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        QCOMPARE(QSettings().value("int/lang").toString(), QString("de"));
    }

    // English is offered without a translation file, and chosen it is stored as "en".
    void choosingEnglishStoresItsCode()
    {
        TestAppDir dir;
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        QSettings().setValue("int/lang", "de");
        runDialog([&](QWidget *w) {
            QComboBox *box = languageBox(w);
            // findText returns -1 for a missing entry, and index 0 is System Default, so "greater
            // than 0" rules out both.
            QVERIFY(box->findText("English") > 0);
            box->setCurrentIndex(box->findText("English"));
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        QCOMPARE(QSettings().value("int/lang").toString(), QString("en"));
    }

    // An absent quoted-printable setting shows checked, and OK leaves it as the program reads it.
    void absentQuotedPrintableIsOnEverywhere()
    {
        TestAppDir dir;
        QSettings settings;
        // Read before the dialog runs, this shows the default for an absent key. The same object
        // can be used again afterwards because QSettings objects on one file in one process share
        // their data.
        QCOMPARE(Settings::parseQP.read(settings), true);
        runDialog([](QWidget *w) {
            QCheckBox *checkBox = byText<QCheckBox>(w, "Try to recognize quoted printable.");
            QVERIFY(checkBox);
            QVERIFY(checkBox->isChecked());
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        QCOMPARE(Settings::parseQP.read(settings), true);
    }

    void languageWhoseFileWasRemoved()
    {
        TestAppDir dir;
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        QSettings().setValue("int/lang", "fr");
        runDialog([](QWidget *w) {
            // The stored "fr" has neither a file nor a built-in entry, so nothing is selected. OK
            // then leaves an empty language, the same value that System Default has, and the stale
            // code is gone.
            QCOMPARE(languageBox(w)->currentIndex(), -1);
            QCOMPARE(languageBox(w)->currentText(), QString());
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        QCOMPARE(QSettings().value("int/lang").toString(), QString());
    }

    void keyserverListAndDefault()
    {
        TestAppDir dir;
        // The last two differ only in the case of one letter. A lookup that ignored case would
        // stop at index 1, while the stored default is the entry at index 2.
        const QStringList servers{"hkps://one.example.org", "hkp://Two.example.org", "hkp://two.example.org"};
        QSettings().setValue("keyserver/keyServerList", servers);
        QSettings().setValue("keyserver/defaultKeyServer", "hkp://two.example.org");
        runDialog([&](QWidget *w) {
            QComboBox *box = keyserverBox(w);
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            QCOMPARE(items, servers);
            QCOMPARE(box->currentIndex(), 2);  // exact, case-sensitive
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        QCOMPARE(QSettings().value("keyserver/defaultKeyServer").toString(), QString("hkp://two.example.org"));
    }

    // A default typed earlier (an older version stored it as the default only) joins the list
    // and stays the default: confirming the dialog for another change keeps it.
    void defaultKeyserverNotInListIsKept()
    {
        TestAppDir dir;
        const QStringList servers{"hkps://one.example.org"};
        QSettings().setValue("keyserver/keyServerList", servers);
        QSettings().setValue("keyserver/defaultKeyServer", "hkps://typed-earlier.example.org");
        runDialog([](QWidget *w) {
            QComboBox *box = keyserverBox(w);
            QCOMPARE(box->currentText(), QString("hkps://typed-earlier.example.org"));
            // The typed server is appended behind the stored list: one server in the list puts it
            // at index 1 of 2 entries. After OK it is part of the stored list as well, in the same
            // order.
            QCOMPARE(box->currentIndex(), 1);
            QCOMPARE(box->count(), 2);
            // Changes a setting on another tab, so that the keyserver is stored merely as a side
            // effect of OK.
            byText<QCheckBox>(w, "Remember password until closing sealpad")->setChecked(true);
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        QSettings settings;
        QCOMPARE(settings.value("keyserver/defaultKeyServer").toString(), QString("hkps://typed-earlier.example.org"));
        QCOMPARE(settings.value("keyserver/keyServerList").toStringList(),
                 servers + QStringList{"hkps://typed-earlier.example.org"});
        QCOMPARE(settings.value("General/rememberPassword").toBool(), true);
    }
};

// The test class is defined in this .cpp file, so its moc output has to be included here, after
// the class; without it the Q_OBJECT members would have no definitions.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
