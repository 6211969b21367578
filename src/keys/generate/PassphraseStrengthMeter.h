#pragma once

#include <QSlider>
#include <QString>

// How strong a new passphrase is, from 0 to 6 (KeyGenParameters::passwordStrength): a slider
// the user cannot move. Every dialog that asks for a new passphrase shows it, under its caption,
// and sets it as the passphrase is typed.
class PassphraseStrengthMeter : public QSlider
{
    Q_OBJECT

public:
    explicit PassphraseStrengthMeter(QWidget *parent);
    // Shows the strength of PASSPHRASE.
    void showStrengthOf(const QString &passphrase);

    // The caption shown beside the field, above the meter.
    static QString caption();
};
