// gpg's colon listings read back: a user id with a colon, a backslash, a control character and
// Latin-1 comes out of the key editor's listing and of the key listing as the bytes it holds.
#include <QtTest>

#include "Latin1UserId.h"
#include "TestAppDir.h"
#include "base/GpgColons.h"

class TestGpgColons : public QObject
{
    Q_OBJECT

private slots:
    void userIdsAsWritten()
    {
        TestAppDir dir;
        const QByteArray tricky("Colon: back\\slash \x01 Ren\xE9 <odd@example.org>");
        const QString fpr = Latin1UserId::generate(dir, tricky);
        QVERIFY(!fpr.isEmpty());
        for (const QStringList &args : {QStringList{"--with-colons", "--edit-key", fpr, "quit"},
                                        QStringList{"--with-colons", "--list-keys", fpr}}) {
            const QByteArray listing = dir.gpg(args);
            QVERIFY2(!listing.contains(tricky), listing.constData());  // gpg escaped it
            const QList<QList<QByteArray>> uids = GpgColons::records(listing, "uid");
            QCOMPARE(uids.size(), 1);
            QCOMPARE(GpgColons::unescaped(uids.first().value(9)), tricky);
        }
    }

    void unescaped_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QByteArray("Bob <bob@example.org>") << QByteArray("Bob <bob@example.org>");
        QTest::newRow("hex") << QByteArray("a\\x3ab\\x5c") << QByteArray("a:b\\");
        QTest::newRow("letters") << QByteArray("\\n\\r\\t\\0") << QByteArray("\n\r\t\0", 4);
        QTest::newRow("backslash at the end") << QByteArray("a\\") << QByteArray("a\\");
        QTest::newRow("cut hex") << QByteArray("a\\x3") << QByteArray("ax3");
    }

    void unescaped()
    {
        QFETCH(QByteArray, field);
        QTEST(GpgColons::unescaped(field), "expected");
    }
};

QTEST_MAIN(TestGpgColons)
#include "tst_gpgcolons.moc"
