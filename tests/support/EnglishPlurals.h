#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

// The English singular and plural of the texts with a count ("1 key", "3 keys"), as the
// program loads them (ts/sealpad_en.qm of the build's application directory), installed while
// it lives; false from loaded() when the file is missing.
class EnglishPlurals
{
public:
    EnglishPlurals()
    {
        mLoaded = mTranslator.load(QStringLiteral(SEALPAD_BUILD_APPDIR) + "/ts/sealpad_en.qm");
        if (mLoaded)
            QCoreApplication::installTranslator(&mTranslator);
    }
    ~EnglishPlurals() { QCoreApplication::removeTranslator(&mTranslator); }
    EnglishPlurals(const EnglishPlurals &) = delete;
    EnglishPlurals &operator=(const EnglishPlurals &) = delete;

    bool loaded() const { return mLoaded; }

private:
    QTranslator mTranslator;
    bool mLoaded = false;
};
