/*
 * Shows a passphrase's score on a disabled slider.
 */
#include "keys/generate/PassphraseStrengthMeter.h"

#include "keys/generate/KeyGenParameters.h"

PassphraseStrengthMeter::PassphraseStrengthMeter(QWidget *parent) : QSlider(parent)
{
    setOrientation(Qt::Horizontal);
    // The highest score: 2 for the length and 1 for each of four kinds of character make 6.
    setMaximum(6);
    setDisabled(true);
    setToolTip(tr("Password Strength"));
    setTickPosition(QSlider::TicksBelow);
}

void PassphraseStrengthMeter::showStrengthOf(const QString &passphrase)
{
    setValue(KeyGenParameters::passwordStrength(passphrase));
}

QString PassphraseStrengthMeter::caption() { return tr("Password: Strength\nWeak -> Strong"); }
