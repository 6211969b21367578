#pragma once

#include <QString>

class QLabel;
class QWidget;

// A fingerprint to be compared by eye before a key is certified or revoked: in groups of four,
// bold, in a fixed-width font a little larger than the dialog's, centred and selectable. Its
// object name is "fingerprint".
QLabel *fingerprintLabel(const QString &fpr, QWidget *parent);
