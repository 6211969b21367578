// The embedded images: every image the table resources/icons.tsv names is compiled in under its
// resource name and loads as a picture of a sensible size.
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <QTextStream>

#include "app/Startup.h"

namespace {

// Reads the resource names of the image table (name, source and description separated by
// tabs; "#" starts a comment line).
QStringList readImageTable()
{
    QStringList names;
    QFile file(QStringLiteral(SEALPAD_SOURCE_DIR "/resources/icons.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        names << line.section(QLatin1Char('\t'), 0, 0);
    }
    return names;
}

}  // namespace

class TestResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Startup::registerResources();
    }

    void tableIsComplete()
    {
        QStringList names = readImageTable();
        QVERIFY(!names.isEmpty());
        // Every image the program refers to must be in the table.
        const QStringList required = {
            "banner.png", "logo_small.png", "keys2.jpg", "sealpad-logo.png", "button_cancel.png",
            "button_copy.png", "button_cut.png", "button_paste.png", "decrypted.png", "edit.png",
            "encrypted.png", "error.png", "exit.png", "export_key_to_clipboard.png",
            "export_key_to_file.png", "fileencryption.png", "fileopen.png", "fileprint.png",
            "filesave.png", "filesaveas.png", "format-line-spacing-triple.png", "help.png",
            "import_key_from_clipboard.png", "import_key_from_file.png",
            "import_key_from_server.png", "key_generate.png", "key_import.png", "keymgmt.png",
            "kgpg_key2.png", "mimetypes/application-pdf.png", "mimetypes/image-x-generic.png",
            "mimetypes/text-plain.png", "mimetypes/unknown.png", "misc_doc.png", "quote.png",
            "signature.png", "statusbar_icon.png", "txt.png", "verify.png"};
        for (const QString &n : required)
            QVERIFY2(names.contains(n), qPrintable(n));
        QCOMPARE(names.removeDuplicates(), 0);
    }

    void imageLoads_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : readImageTable())
            QTest::newRow(qPrintable(name)) << name;
    }

    void imageLoads()
    {
        QFETCH(QString, name);

        // Both spellings the program uses reach the same file.
        for (const QString &path : {":" + name, ":/" + name}) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
            const QPixmap pixmap(path);
            QVERIFY2(!pixmap.isNull(), qPrintable(path));
        }
        const QPixmap pixmap(":" + name);
        const QSize size = pixmap.size();
        if (name == "banner.png") {
            QVERIFY2(size.width() >= 400 && size.height() >= 48 && size.height() <= 100,
                     qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
        } else if (name == "keys2.jpg") {
            QVERIFY(size.height() > size.width() && size.width() >= 100);
        } else if (name == "sealpad-logo.png") {
            QVERIFY(size.width() >= 96 && size.width() <= 256 && size == QSize(size.width(), size.width()));
        } else if (name == "logo_small.png") {
            QCOMPARE(size, QSize(64, 64));
        } else {
            // Toolbar and menu icons: square, large enough to stay sharp at toolbar size.
            QCOMPARE(size, QSize(48, 48));
        }

        // Not an empty canvas: some pixels are opaque and not all of them share one colour.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) > 200)
                    ++opaque;
                colours.insert(px);
            }
        QVERIFY2(opaque > (image.width() * image.height() / 4) / 10, qPrintable(name));
        QVERIFY2(colours.size() > 8, qPrintable(name));

        // An icon built from it gives a usable 16 px menu picture.
        QVERIFY(!QIcon(":" + name).pixmap(16, 16).isNull());
    }

    void onlyTheListedMimeIconsExist()
    {
        // Attachments fall back to ":mimetypes/unknown.png" for every type without its own icon.
        QVERIFY(!QFile::exists(":mimetypes/application-zip.png"));
        QVERIFY(QPixmap(":mimetypes/application-zip.png").isNull());
        QStringList mimeNames;
        for (const QString &name : readImageTable())
            if (name.startsWith("mimetypes/"))
                mimeNames << name.mid(10);
        mimeNames.sort();
        QCOMPARE(mimeNames, QStringList({"application-pdf.png", "image-x-generic.png",
                                         "text-plain.png", "unknown.png"}));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
