/*
 * Works out the recipients of an encryption and the texts that tell the user about them. chosen()
 * takes the check marks of a key table, adds the own key through forEncryption() and selfKey(),
 * and records hidden keys and left-out group members in a Choice. confirmHidden() uses that Choice
 * for the question before the encryption, and encryptedFor() for the report after it. Nothing is
 * stored between calls: keys and settings are passed in each time.
 */
#include "keys/table/Recipients.h"

#include <QHash>
#include <QMessageBox>
#include <QPushButton>

#include "base/DisplayText.h"
#include "base/SettingsKeys.h"
#include "keys/table/KeyList.h"
#include "keys/transfer/KeyReports.h"
#include "keys/table/RecipientGroups.h"

namespace {

// The keys of `ids` found in `keys`, by id; an id that is not there maps to a key of that id
// alone, which is named by its id.
QList<GpgKey> keysOf(const QStringList &ids, const GpgKeyList &keys)
{
    // Points into `keys` during this call; the returned list holds copies. It has one entry for
    // each id, in the order of `ids`, and the callers count on that when they work out how many
    // keys they did not name.
    QHash<QString, const GpgKey *> byId;
    for (const GpgKey &key : keys)
        byId.insert(key.id, &key);
    QList<GpgKey> found;
    for (const QString &id : ids) {
        if (const GpgKey *key = byId.value(id))
            found << *key;
        else {
            GpgKey unknown;
            unknown.id = id;
            found << unknown;
        }
    }
    return found;
}

}  // namespace

GpgKeyList Recipients::ownKeys(const GpgKeyList &keys)
{
    GpgKeyList own;
    for (const GpgKey &key : keys)
        if (key.privkey && !key.expired && !key.revoked)
            own << key;
    return own;
}

QString Recipients::selfKey(const GpgKeyList &keys, const QSettings &settings)
{
    if (!Settings::encryptToSelf.read(settings))
        return QString();
    const GpgKeyList own = ownKeys(keys);
    if (own.isEmpty())
        return QString();
    const QString chosen = Settings::ownKey.read(settings);
    // Searches the usable own keys, not the whole keyring, so a chosen key that has since expired
    // is not found and the first usable one is taken.
    for (const GpgKey &key : own)
        if (key.id == chosen)
            return key.id;
    return own.first().id;
}

QStringList Recipients::forEncryption(const QStringList &checked, const GpgKeyList &keys,
                                      const QSettings &settings)
{
    if (checked.isEmpty())
        return checked;
    QStringList recipients = checked;
    const QString self = selfKey(keys, settings);
    // The empty check matters: without it, an empty id would be added as a recipient whenever
    // selfKey() finds none.
    if (!self.isEmpty() && !recipients.contains(self))
        recipients << self;
    return recipients;
}

// Fills keyIds first, because the own key and the left-out text are both worked out against the
// final recipients.
Recipients::Choice Recipients::chosen(const KeyList *table, const GpgKeyList &keys, const QSettings &settings)
{
    Choice choice;
    choice.keyIds = forEncryption(table->getChecked(), keys, settings);
    // With nothing checked, keyIds is empty even if selfKey() names a key. The contains() test
    // keeps choice.self empty then, so encryptedFor() does not claim an encryption for the own
    // key.
    const QString self = selfKey(keys, settings);
    if (choice.keyIds.contains(self))
        choice.self = self;
    choice.hidden = table->getHiddenChecked();
    // Applies even if the user checked the own key as well: it would be added anyway, so there is
    // nothing to ask.
    choice.hidden.removeAll(self);
    choice.leftOut = RecipientGroups::leftOutText(table->checkedGroups(), choice.keyIds);
    return choice;
}

bool Recipients::isCertified(const GpgKey &key) { return key.validity >= 3; }

// An empty list gives an empty string, and a single item comes back unchanged. For A, B and C, "A,
// B" fills %1 and C fills %2, in one arg() call so that a "%2" within a name stays as it is.
QString Recipients::joined(const QStringList &items)
{
    if (items.size() < 2)
        return items.value(0);
    return tr("%1 and %2", "the last two items of a list")
        .arg(items.mid(0, items.size() - 1).join(", "), items.last());
}

QString Recipients::encryptedFor(const Choice &choice, const GpgKeyList &keys)
{
    QStringList others = choice.keyIds;
    // Takes the own key out wherever it stands, so that it is neither counted among the others nor
    // named twice.
    others.removeAll(choice.self);
    if (others.isEmpty() && choice.self.isEmpty())
        return QString();
    QStringList items;
    const QList<GpgKey> recipients = keysOf(others.mid(0, maxNamedRecipients), keys);
    for (const GpgKey &key : recipients) {
        const QString name = KeyReports::owner(key, key.id);
        items << (isCertified(key) ? name : tr("%1 (not certified)", "a recipient's key").arg(name));
    }
    // With 7 others, five are looked up and named, and 7 - 5 = 2 are counted. The count and the
    // own key are items too, so joined() puts its "and" before whichever comes last.
    const int more = int(others.size()) - int(recipients.size());
    if (more > 0)
        items << tr("%n more key(s)", "", more);
    if (!choice.self.isEmpty())
        items << tr("your own key");
    const QString text = tr("Encrypted for %1.").arg(joined(items));
    // Who was left out comes first: a status bar narrower than the text cuts its end.
    return choice.leftOut.isEmpty() ? text : choice.leftOut + ' ' + text;
}

bool Recipients::confirmHidden(QWidget *parent, const Choice &choice, const GpgKeyList &keys)
{
    if (choice.hidden.isEmpty())
        return true;
    QStringList names;
    for (const GpgKey &key : keysOf(choice.hidden.mid(0, maxNamedHidden), keys)) {
        QString name = KeyReports::owner(key, key.id);
        // The address is added only when the key has a name as well, to tell apart people of the
        // same name.
        if (!key.email.isEmpty() && !key.name.isEmpty())
            name += " <" + displayText(key.email) + ">";
        names << name;
    }
    const int more = int(choice.hidden.size()) - int(names.size());
    if (more > 0)
        names << tr("%n more key(s)", "", more);
    // The number covers all hidden keys, also those not named: with 12 hidden, it says 12, names
    // ten and ends in "2 more".
    const QString text = tr("Also encrypted for %n key(s) hidden by the filter: %1.", "", int(choice.hidden.size()))
                             .arg(joined(names))
                         + "\n\n" + tr("Encrypt anyway?");
    // Names and addresses come from other people's keys: shown as typed.
    QMessageBox box(QMessageBox::Question, tr("Hidden Recipients"), text, QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *encrypt = box.addButton(tr("&Encrypt"), QMessageBox::AcceptRole);
    encrypt->setObjectName("encryptAnyway");
    // Enter and Escape both cancel, so the encryption goes ahead only after a deliberate choice.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // Compares the clicked button itself, since exec() has no standard button value to return for
    // one added with its own text.
    return box.clickedButton() == encrypt;
}
