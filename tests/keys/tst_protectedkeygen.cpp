// A protected key pair is made from its parameter block alone, however long its subkey takes.
// The keyring's agent keeps no passphrase past the second it got it, so gpg asks for the new
// primary key's passphrase again to sign a subkey that took longer. The context answers with
// the block's passphrase: before, the GUI thread showed an "Enter Password" dialog in the middle
// of the generation (about every second RSA 4096 key). The engine answers with it itself, also
// while other calls of the program wait for the engine meanwhile.
#include <QtTest>

#include "DialogAnswerer.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"
#include "keys/generate/KeyGenParameters.h"

class TestProtectedKeyGen : public QObject
{
    Q_OBJECT

private slots:
    void protectedKeyFromItsBlock_data()
    {
        QTest::addColumn<bool>("listingMeanwhile");
        QTest::addColumn<QString>("password");
        QTest::newRow("direct") << false << QString("long wait 1!");
        QTest::newRow("direct, non-ASCII passphrase") << false << QString("Grüße 4096");
        QTest::newRow("listings asked for meanwhile") << true << QString("long wait 2!");
    }
    void protectedKeyFromItsBlock()
    {
        QFETCH(bool, listingMeanwhile);
        QFETCH(QString, password);
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyGenParameters params;
        params.name = "Slow Subkey";
        params.email = "slow@example.org";
        params.keySize = KeyGenParameters::maxKeySize;
        params.password = params.repeat = password;
        DialogAnswerer none;
        // A timer of the GUI asks the engine for listings while it generates: they wait for
        // the generation and never see its passphrase.
        QTimer lister;
        int listings = 0;
        connect(&lister, &QTimer::timeout, &ctx, [&] {
            ctx.listKeys();
            ++listings;
        });
        if (listingMeanwhile)
            lister.start(200);
        QString block = params.parameterBlock();
        ctx.generateKey(&block);
        lister.stop();
        QVERIFY(!listingMeanwhile || listings > 0);
        QCOMPARE(none.seen().size(), 0);

        QString id;
        for (const GpgKey &key : ctx.listKeys())
            if (key.email == params.email && key.privkey)
                id = key.id;
        QVERIFY2(!id.isEmpty(), "no key pair made");
        const QByteArray subkeys = dir.gpg({"--with-colons", "--list-keys", id});
        QCOMPARE(subkeys.count("\nsub:"), 1);

        // The key is protected with the block's passphrase, and the generation left nothing
        // of it in the context's cache.
        QStringList ids{id};
        QByteArray signedText;
        DialogAnswerer passwordDialog;
        passwordDialog.enterText(password);
        QVERIFY(ctx.sign(&ids, "signed\n", &signedText, ShownFailure()));
        QCOMPARE(passwordDialog.titles(), QStringList{"Enter Password"});
    }
};

QTEST_MAIN(TestProtectedKeyGen)
#include "tst_protectedkeygen.moc"
