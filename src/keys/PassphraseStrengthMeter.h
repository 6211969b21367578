#pragma once

#include <QSlider>
#include <QString>

class QLineEdit;

// How strong a new passphrase is, from 0 to 6 (KeyGenParameters::passwordStrength): a slider
// the user cannot move, following the text of one field. Every dialog that asks for a new
// passphrase shows it, under its caption.
class PassphraseStrengthMeter : public QSlider
{
    Q_OBJECT

public:
    // Shows the strength of what is typed into FIELD.
    PassphraseStrengthMeter(QLineEdit *field, QWidget *parent);

    // The caption shown beside the field, above the meter.
    static QString caption();
};
