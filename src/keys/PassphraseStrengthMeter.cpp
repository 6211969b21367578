/*
 * Sets the disabled slider's value from the field's text at each change; the range's top, 6,
 * matches the highest strength.
 */
#include "keys/PassphraseStrengthMeter.h"

#include <QLineEdit>

#include "keys/KeyGenParameters.h"

PassphraseStrengthMeter::PassphraseStrengthMeter(QLineEdit *field, QWidget *parent) : QSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setMaximum(6);
    // Disabling blocks mouse and keyboard only, so setValue() still moves the slider.
    setDisabled(true);
    setToolTip(tr("Password Strength"));
    setTickPosition(QSlider::TicksBelow);
    connect(field, &QLineEdit::textChanged, this,
            [this](const QString &text) { setValue(KeyGenParameters::passwordStrength(text)); });
}

QString PassphraseStrengthMeter::caption() { return tr("Password: Strength\nWeak -> Strong"); }
