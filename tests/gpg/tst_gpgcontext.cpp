#include <QtTest>

#include "TestAppDir.h"
#include "DialogAnswerer.h"
#include "gpg/GpgContext.h"

class TestGpgContext : public QObject
{
    Q_OBJECT
private slots:
    void smoke()
    {
        TestAppDir dir;
        GpgME::GpgContext ctx;
        QVERIFY(ctx.listKeys().isEmpty());
    }
};

QTEST_MAIN(TestGpgContext)
#include "tst_gpgcontext.moc"
