#pragma once

#include <QStringList>
#include <QWidget>

#include "keys/KeyMgmt.h"

// A window standing in for the main window: owns key managers and records each status text
// that one it listens to reports.
class StatusWindow : public QWidget
{
    Q_OBJECT
public:
    QStringList texts;
    KeyMgmt *keyManager(Crypto::GpgContext *ctx)
    {
        auto *km = new KeyMgmt(ctx, this);
        connect(km, &KeyMgmt::statusBarChanged, this, [this](const QString &text) { texts << text; });
        return km;
    }
};
