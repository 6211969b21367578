#pragma once

#include <QMainWindow>

namespace GpgME {
class GpgContext;
}

// The program's one main window. It owns the crypto context; everything it shows is built on it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    GpgME::GpgContext *context() const { return mCtx; }

private:
    GpgME::GpgContext *mCtx;
};
