#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;
class KeyList;
struct GpgKeyDetails;

namespace Crypto {
class GpgContext;
}

// The key manager's actions for the life of keys among people: certify another person's key
// and take a certification back, revoke an own key or apply a stored revocation certificate,
// publish keys on the default keyserver and refresh them from it. They work on the rows
// selected in the key manager's table; every failure is shown in words, with gpg's own where
// it gave them, in a box over the key manager, and nothing is reported done then.
class KeyCertifyActions : public QObject
{
    Q_OBJECT

public:
    KeyCertifyActions(Crypto::GpgContext *ctx, KeyList *keyList, QWidget *window);

    // Appends the actions to the "Key" menu (after a separator) and to the table's pop-up menu.
    void addTo(QMenu *keyMenu, KeyList *keyList);

    QAction *certifyAction() const { return mCertifyAct; }
    QAction *revokeCertificationAction() const { return mRevokeCertificationAct; }
    QAction *revokeKeyAction() const { return mRevokeKeyAct; }
    QAction *importRevocationAction() const { return mImportRevocationAct; }
    QAction *publishAction() const { return mPublishAct; }
    QAction *refreshAction() const { return mRefreshAct; }

    void certifyKey();
    void revokeCertification();
    void revokeKey();
    void importRevocationCertificate();
    // Asks first, naming the selected keys and the default keyserver; Cancel is the default.
    void publishSelectedKeys();
    void refreshSelectedKeys();
    // Sends the public keys with these ids to the default keyserver; the reply is shown.
    void publishKeys(const QStringList &ids);

signals:
    void statusBarChanged(const QString &text);

private:
    // The first selected key's id, or empty after telling the user to select one.
    QString selectedKey(const QString &title);
    void showFailure(const QString &title, const QString &text);
    // Asks whether to publish the key just revoked, and does.
    void offerPublishing(const QString &id);
    // Where the revocation certificate's file dialog opens: the folder of the last one chosen,
    // else the user's home folder; never the keyring's folder, which holds a certificate for
    // every own key.
    QString revocationFolder() const;
    // Asks whether the revocation certificate may revoke KEY (the key it names), naming it by
    // its first user id and fingerprint; an own key is called so in words that stop the user.
    // Cancel is the default.
    bool confirmRevocation(const QString &title, const GpgKeyDetails &key);

    Crypto::GpgContext *mCtx;
    KeyList *mKeyList;
    QWidget *mWindow;
    QAction *mCertifyAct = nullptr;
    QAction *mRevokeCertificationAct = nullptr;
    QAction *mRevokeKeyAct = nullptr;
    QAction *mImportRevocationAct = nullptr;
    QAction *mPublishAct = nullptr;
    QAction *mRefreshAct = nullptr;
    QString mLastRevocationFolder;  // in this session
    // The question before publishing names this many keys, and counts the rest.
    static constexpr int maxKeysNamed = 10;
};
