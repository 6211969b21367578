#pragma once

#include <QStringList>
#include <QWidget>

// A window with the status slot the key manager reports to, recording each text.
class StatusWindow : public QWidget
{
    Q_OBJECT
public:
    QStringList texts;
public slots:
    void setStatusBarText(QString text) { texts << text; }
};
